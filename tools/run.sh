#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velquin in run/ beside its sample media.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

vlq_install "${VLQ_BUILD_PACKAGES[@]}"
vlq_build OFF

work="$VLQ_ROOT/run"
mkdir -p "$work"
for f in "$VLQ_BUILD"/media/*; do
    [ -e "$work/$(basename "$f")" ] || cp "$f" "$work/"
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "velquin: no display found (DISPLAY is not set); run this on a desktop or under Xvfb" >&2
    exit 2
fi
cd "$work"
exec "$VLQ_BUILD/velquin"
