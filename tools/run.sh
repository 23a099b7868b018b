#!/usr/bin/env bash
# Installs what is missing, builds the program and its sample media (nothing
# else), and starts Velquin in run/ beside the media.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

build="${VLQ_RUN_BUILD:-$VLQ_ROOT/build-run}"

vlq_require_display
vlq_install "${VLQ_BUILD_PACKAGES[@]}"
vlq_configure "$build" -DVLQ_WERROR=OFF
vlq_build "$build" velquin

work="$VLQ_ROOT/run"
mkdir -p "$work"
for f in "$build"/media/*; do
    [ -e "$work/$(basename "$f")" ] || cp "$f" "$work/"
done
cd "$work"
exec "$build/velquin" "$@"
