#!/usr/bin/env bash
# Runs a command as an unprivileged user, so that tests of file permissions
# really run where the test command runs as root: as root through setpriv to
# nobody, as anyone else unchanged.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
home="$(mktemp -d)"
chmod 0777 "$home"
trap 'rm -rf "$home"' EXIT
# A clone inside a private folder (mktemp -d is 0700) is out of nobody's reach:
# run a copy of the test program from the shared home instead.
if ! "${as_nobody[@]}" test -x "$1"; then
    cp "$1" "$home/"
    chmod 0755 "$home/$(basename "$1")"
    set -- "$home/$(basename "$1")" "${@:2}"
fi
# The sample media of the build folder, likewise.
if [ -n "${VLQ_MEDIA_DIR:-}" ] && ! "${as_nobody[@]}" test -r "$VLQ_MEDIA_DIR"; then
    cp -r "$VLQ_MEDIA_DIR" "$home/media"
    chmod -R a+rX "$home/media"
    export VLQ_MEDIA_DIR="$home/media"
fi
# Not exec: the trap removes the home afterwards.
# Qt wants a runtime folder that the user owns.
install -d -o nobody -m 0700 "$home/runtime"
HOME="$home" TMPDIR="$home" XDG_RUNTIME_DIR="$home/runtime" "${as_nobody[@]}" "$@"
