#!/usr/bin/env bash
# Runs a command as an unprivileged user, so that tests of file permissions
# really run where the test command runs as root: as root through setpriv to
# nobody, as anyone else unchanged.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
if ! "${as_nobody[@]}" test -x "$1"; then
    echo "unprivileged.sh: nobody cannot run $1; the build folder must be readable by all" >&2
    exit 1
fi
home="$(mktemp -d)"
chmod 0777 "$home"
trap 'rm -rf "$home"' EXIT
# Not exec: the trap removes the home afterwards.
HOME="$home" TMPDIR="$home" XDG_RUNTIME_DIR="$home" "${as_nobody[@]}" "$@"
