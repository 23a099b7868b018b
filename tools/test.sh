#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
# Widget tests use the offscreen platform; a private Xvfb serves the tests that
# start the program as a user would. Each step is one function; main runs them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

VLQ_TEST_BUILD="${VLQ_TEST_BUILD:-$VLQ_ROOT/build}"

step_install() {
    vlq_install "${VLQ_BUILD_PACKAGES[@]}" "${VLQ_TEST_PACKAGES[@]}"
}

step_build() {
    vlq_configure "$VLQ_TEST_BUILD" -DVLQ_WERROR=ON
    vlq_build "$VLQ_TEST_BUILD"
}

# Starts a private Xvfb on a free display and exports it as VLQ_XVFB_DISPLAY.
step_start_xvfb() {
    local display="" n
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
    done
    [ -n "$display" ] || { echo "test.sh: no free X display number" >&2; exit 1; }
    # -noreset: without it the server resets each time its last client goes, and a
    # program started at that moment cannot connect.
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    VLQ_XVFB_PID=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
    export VLQ_XVFB_DISPLAY="$display"
}

step_ctest() {
    (cd "$VLQ_TEST_BUILD" && ctest --output-on-failure -j"$VLQ_JOBS")
}

cleanup() {
    if [ -n "${VLQ_XVFB_PID:-}" ]; then kill "$VLQ_XVFB_PID" 2>/dev/null || true; fi
}

main() {
    trap cleanup EXIT
    step_install
    step_build
    step_start_xvfb
    step_ctest
}

main "$@"
