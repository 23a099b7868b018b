#!/usr/bin/env bash
# Runs one benchmark on a private Xvfb with the openbox window manager, as the
# display benchmarks want a real screen:
#
#     bash bench/on_xvfb.sh build/bench/bench_pictures
#     bash bench/on_xvfb.sh build/bench/bench_drawing 10
#
# The server picks a free display number itself; both are stopped afterwards.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BENCHMARK [ARG ...]" >&2; exit 2; }

dir="$(mktemp -d)"
xvfb=""
wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" \
    >"$dir/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 600); do
    [[ "$(cat "$dir/display")" =~ ^[0-9]+$ ]] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$dir/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
export DISPLAY=":$(cat "$dir/display")"
openbox --sm-disable >"$dir/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
"$@"
