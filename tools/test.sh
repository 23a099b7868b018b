#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
# Widget tests use the offscreen platform; a private Xvfb serves the tests that
# start the program as a user would.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

vlq_install "${VLQ_BUILD_PACKAGES[@]}" xvfb xauth
vlq_build ON

display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export VLQ_XVFB_DISPLAY="$display"

cd "$VLQ_BUILD"
ctest --output-on-failure -j"$(nproc)"
