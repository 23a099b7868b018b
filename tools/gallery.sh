#!/usr/bin/env bash
# Renders every window and screen on the default database to PNG files in one
# folder (gallery/ unless another is given), for review. It runs on a private X
# server under the window manager of the tests, so that the frame has the size,
# title bar and edges a user sees.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

folder="$(realpath -m "${1:-$VLQ_ROOT/gallery}")"
build="${VLQ_GALLERY_BUILD:-$VLQ_ROOT/build-gallery}"
vlq_install "${VLQ_BUILD_PACKAGES[@]}" xvfb xauth x11-utils openbox
vlq_configure "$build" -DVLQ_GALLERY=ON
vlq_build "$build" vlq_gallery vlq_media
mkdir -p "$folder"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    status=0
    "$@" || status=$?
    kill "$wm" 2>/dev/null || true
    exit "$status"' gallery "$build/tools/vlq_gallery" "$folder" "$build/media"
