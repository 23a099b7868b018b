#!/usr/bin/env bash
# Renders every window and screen on the default database to PNG files in one
# folder (gallery/ unless another is given), for review.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

folder="$(realpath -m "${1:-$VLQ_ROOT/gallery}")"
build="${VLQ_GALLERY_BUILD:-$VLQ_ROOT/build-gallery}"
vlq_install "${VLQ_BUILD_PACKAGES[@]}"
vlq_configure "$build" -DVLQ_GALLERY=ON
vlq_build "$build" vlq_gallery vlq_media
mkdir -p "$folder"
"$build/tools/vlq_gallery" "$folder" "$build/media"
