#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
# Widget tests use the offscreen platform; a private Xvfb serves the tests that
# start the program as a user would. Each step is one function; main runs them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

VLQ_TEST_BUILD="${VLQ_TEST_BUILD:-$VLQ_ROOT/build}"
VLQ_SANITIZE_BUILD="${VLQ_SANITIZE_BUILD:-$VLQ_ROOT/build-sanitize}"
VLQ_FUZZ_BUILD="${VLQ_FUZZ_BUILD:-$VLQ_ROOT/build-fuzz}"
# Seconds each fuzz target runs here; longer runs are made by hand (README).
VLQ_FUZZ_SECONDS="${VLQ_FUZZ_SECONDS:-15}"
# A fixed seed makes a run here repeat itself; 0 lets libFuzzer pick one.
VLQ_FUZZ_SEED="${VLQ_FUZZ_SEED:-1}"

step_install() {
    vlq_install "${VLQ_BUILD_PACKAGES[@]}" "${VLQ_TEST_PACKAGES[@]}"
}

step_build() {
    vlq_configure "$VLQ_TEST_BUILD" -DVLQ_WERROR=ON -DBUILD_TESTING=ON -DVLQ_BENCH=ON -DVLQ_GALLERY=ON
    vlq_build "$VLQ_TEST_BUILD"
}

# How long the X server and the window manager are given to come up (seconds).
VLQ_X_START_SECONDS="${VLQ_X_START_SECONDS:-60}"

# wait_for PID COMMAND...: runs COMMAND until it succeeds; fails when the process PID
# ended first or VLQ_X_START_SECONDS passed.
wait_for() {
    local pid="$1" until=$((SECONDS + VLQ_X_START_SECONDS))
    shift
    while [ "$SECONDS" -le "$until" ]; do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# not_started WHAT PID LOG: says why WHAT is not there, with its output, and stops.
not_started() {
    if kill -0 "$2" 2>/dev/null; then
        echo "test.sh: $1 did not come up within ${VLQ_X_START_SECONDS} s; its output:" >&2
    else
        echo "test.sh: $1 ended before it came up; its output:" >&2
    fi
    cat "$3" >&2
    exit 1
}

xvfb_ready() { [[ "$(cat "$VLQ_X_DIR/display")" =~ ^[0-9]+$ ]]; }
wm_ready() { DISPLAY="$VLQ_XVFB_DISPLAY" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts a private Xvfb and exports its display as VLQ_XVFB_DISPLAY. The server
# chooses a free display number itself and reports it (-displayfd) once it takes
# connections, so two runs on one machine never share a display.
step_start_xvfb() {
    VLQ_X_DIR="$(mktemp -d)"
    # -noreset: without it the server resets each time its last client goes, and a
    # program started at that moment cannot connect.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$VLQ_X_DIR/display" >"$VLQ_X_DIR/xvfb.log" 2>&1 &
    VLQ_XVFB_PID=$!
    wait_for "$VLQ_XVFB_PID" xvfb_ready || not_started Xvfb "$VLQ_XVFB_PID" "$VLQ_X_DIR/xvfb.log"
    export VLQ_XVFB_DISPLAY=":$(cat "$VLQ_X_DIR/display")"
    echo "test.sh: Xvfb on display $VLQ_XVFB_DISPLAY"
}

# A window manager on the private display, so that the program's windows get frames,
# titles and close boxes as on a desktop. It is up once it names itself on the root window.
step_start_wm() {
    DISPLAY="$VLQ_XVFB_DISPLAY" openbox --sm-disable >"$VLQ_X_DIR/openbox.log" 2>&1 &
    VLQ_WM_PID=$!
    wait_for "$VLQ_WM_PID" wm_ready ||
        not_started "the window manager (openbox)" "$VLQ_WM_PID" "$VLQ_X_DIR/openbox.log"
}

step_ctest() {
    (cd "$VLQ_TEST_BUILD" && ctest --output-on-failure -j"$VLQ_JOBS")
}

# The tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
step_sanitize() {
    # The suites run as nobody too, who may not reach into a private clone: the
    # suppressions go where every user can read them.
    VLQ_LSAN_SUPP="$(mktemp /tmp/vlq-lsan.XXXXXX)"
    cp "$VLQ_ROOT/tools/lsan.supp" "$VLQ_LSAN_SUPP"
    chmod 0644 "$VLQ_LSAN_SUPP"
    # The benchmarks and the gallery run from the plain build only: not built here.
    vlq_configure "$VLQ_SANITIZE_BUILD" -DVLQ_SANITIZE=ON -DBUILD_TESTING=ON -DVLQ_BENCH=OFF -DVLQ_GALLERY=OFF
    vlq_build "$VLQ_SANITIZE_BUILD"
    chmod -R a+rX "$VLQ_SANITIZE_BUILD"
    (cd "$VLQ_SANITIZE_BUILD" &&
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1" \
        LSAN_OPTIONS="suppressions=$VLQ_LSAN_SUPP:print_suppressions=0" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ctest --output-on-failure -j"$VLQ_JOBS")
}

# Each fuzz target for a short, bounded run from its corpus (kept in the build folder).
step_fuzz() {
    CXX=clang++-14 CC=clang-14 vlq_configure "$VLQ_FUZZ_BUILD" -DVLQ_FUZZ=ON
    local targets=(fuzz_text_number fuzz_str fuzz_schedule fuzz_dbcheck fuzz_pack)
    vlq_build "$VLQ_FUZZ_BUILD" "${targets[@]}" fuzz_seeds
    local dir="$VLQ_FUZZ_BUILD/tests/fuzz"
    # A locale with a decimal comma, which the number rule must not heed.
    if [ ! -e "$dir/locale/de_DE.UTF-8" ]; then
        mkdir -p "$dir/locale"
        localedef -i de_DE -f UTF-8 "$dir/locale/de_DE.UTF-8" || true
    fi
    rm -rf "$dir/seeds" && "$dir/fuzz_seeds" "$dir/seeds"
    local t
    for t in "${targets[@]}"; do
        mkdir -p "$dir/corpus/$t"
        local seeds=()
        [ "$t" = fuzz_dbcheck ] && seeds=("$dir/seeds")
        echo "fuzz: $t for ${VLQ_FUZZ_SECONDS} s"
        LOCPATH="$dir/locale" "$dir/$t" -max_total_time="$VLQ_FUZZ_SECONDS" -seed="$VLQ_FUZZ_SEED" -max_len=32768 \
            -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$dir/" \
            "$dir/corpus/$t" "${seeds[@]}" 2>"$dir/$t.log" ||
            { tail -40 "$dir/$t.log" >&2; echo "test.sh: $t found a fault (input kept in $dir)" >&2; exit 1; }
        grep -E '^stat::number_of_executed_units' "$dir/$t.log" || true
    done
}

# The install into a staging folder (DESTDIR) and the Debian package, checked
# with Debian's validators: the menu entry, the software centre's description
# and lintian, which fails on any warning.
step_package() {
    local stage="$VLQ_TEST_BUILD/stage" f
    rm -rf "$stage"
    DESTDIR="$stage" cmake --install "$VLQ_TEST_BUILD" --prefix /usr >/dev/null
    for f in bin/velquin share/applications/velquin.desktop share/metainfo/velquin.metainfo.xml \
        share/icons/hicolor/scalable/apps/velquin.svg share/icons/hicolor/48x48/apps/velquin.png \
        share/icons/hicolor/256x256/apps/velquin.png share/man/man1/velquin.1.gz \
        share/velquin/media/Velquin.BMP share/velquin/media/U_θ.WAV; do
        [ -s "$stage/usr/$f" ] || { echo "test.sh: /usr/$f is not installed" >&2; exit 1; }
    done
    if find "$stage" -name 'tst_*' -o -name 'bench_*' -o -name 'fuzz_*' -o -name 'vlq_*' | grep -q .; then
        echo "test.sh: tests or tools are installed" >&2; exit 1
    fi
    "$stage/usr/bin/velquin" --help | grep -q -- '--data-folder'
    desktop-file-validate "$stage/usr/share/applications/velquin.desktop"
    # The one warning left: the id is not a reverse domain name, as the project
    # has no domain of its own to name it by.
    appstreamcli validate --no-net --pedantic --override=cid-desktopapp-is-not-rdns=info \
        "$stage/usr/share/metainfo/velquin.metainfo.xml"
    local deb
    deb="$(bash "$VLQ_ROOT/tools/package.sh" | tail -1)"
    lintian --fail-on error,warning --display-level '>=pedantic' "$deb"
}

cleanup() {
    if [ -n "${VLQ_WM_PID:-}" ]; then kill "$VLQ_WM_PID" 2>/dev/null || true; fi
    if [ -n "${VLQ_XVFB_PID:-}" ]; then kill "$VLQ_XVFB_PID" 2>/dev/null || true; fi
    if [ -n "${VLQ_X_DIR:-}" ]; then rm -rf "$VLQ_X_DIR"; fi
    if [ -n "${VLQ_LSAN_SUPP:-}" ]; then rm -f "$VLQ_LSAN_SUPP"; fi
}

# Runs the steps in order, saying how long each took.
run_steps() {
    local step start
    for step in "$@"; do
        start=$SECONDS
        "$step"
        echo "test.sh: ${step#step_} took $((SECONDS - start)) s"
    done
}

main() {
    trap cleanup EXIT
    run_steps step_install step_build step_start_xvfb step_start_wm step_ctest step_package step_sanitize step_fuzz
}

# The quick round used while landing work: the build and the tests, no sanitizers or fuzzing.
quick() {
    trap cleanup EXIT
    run_steps step_install step_build step_start_xvfb step_start_wm step_ctest
}

"${1:-main}"
