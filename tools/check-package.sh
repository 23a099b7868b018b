#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 and starts it there as a
# desktop user would: a minimal bookworm made by debootstrap (kept as a pristine
# copy in VLQ_CHECK_DIR and copied anew for every run), `apt-get install
# ./velquin_*.deb` and nothing else, then `velquin --data-folder` as a normal
# user on a private Xvfb of this machine. It answers the creation question,
# checks the database and the sample media in that user's data folder, waits for
# the sample message's picture and keeps a screenshot, and starts the program a
# second time, which must ask nothing. Needs root and the network, so CI does not
# run it.
#
#   bash tools/check-package.sh [velquin_VERSION_ARCH.deb]    (default: tools/package.sh makes it)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

check_dir="${VLQ_CHECK_DIR:-/var/tmp/velquin-check}"
mirror="${VLQ_CHECK_MIRROR:-http://deb.debian.org/debian}"
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
vlq_install debootstrap xvfb xauth x11-utils xdotool openbox imagemagick desktop-file-utils appstream lintian

deb="${1:-}"
[ -n "$deb" ] || deb="$(bash "$VLQ_ROOT/tools/package.sh" | tail -1)"
deb="$(realpath "$deb")"

say() { echo "check-package: $*"; }
fail() { echo "check-package: FAILED: $*" >&2; exit 1; }

# The pristine system, made once.
base="$check_dir/base"
if [ ! -x "$base/usr/bin/apt-get" ]; then
    say "making a minimal Debian 12 in $base"
    rm -rf "$base.tmp"
    mkdir -p "$check_dir"
    debootstrap --variant=minbase bookworm "$base.tmp" "$mirror" >"$check_dir/debootstrap.log" 2>&1 ||
        { tail -20 "$check_dir/debootstrap.log" >&2; fail "debootstrap"; }
    mv "$base.tmp" "$base"
fi

root="$check_dir/root"
mounts=()
xvfb_pid=""
wm_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true; done
}
trap cleanup EXIT

say "copying the pristine system to $root"
if [ -e "$root" ]; then
    grep -q " $root/" /proc/mounts && fail "something is still mounted under $root"
    rm -rf "$root"
fi
cp -a "$base" "$root"
for m in proc sys dev dev/pts; do
    mount --bind "/$m" "$root/$m"
    mounts+=("$root/$m")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"

say "apt-get install ./$(basename "$deb")"
chroot "$root" /usr/bin/env DEBIAN_FRONTEND=noninteractive apt-get update -qq
chroot "$root" /bin/sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$(basename "$deb")" \
    >"$check_dir/apt-install.log" 2>&1 || { tail -30 "$check_dir/apt-install.log" >&2; fail "apt-get install"; }
grep -E '^[0-9]+ upgraded, ' "$check_dir/apt-install.log" || true
chroot "$root" dpkg-query -W -f='${Package} ${Version} ${Status}\n' velquin

# The validators of this machine on what the package installed there, and on the package.
desktop-file-validate "$root/usr/share/applications/velquin.desktop" || fail "desktop-file-validate"
# Shown as it is, then checked with the one warning left (the id is not a reverse
# domain name: the project has no domain of its own) taken as a note.
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/velquin.metainfo.xml" || true
appstreamcli validate --no-net --pedantic --override=cid-desktopapp-is-not-rdns=info \
    "$root/usr/share/metainfo/velquin.metainfo.xml" >/dev/null || fail "appstreamcli validate"
lintian --fail-on error,warning --display-level '>=pedantic' "$deb" || fail "lintian"

# A private X server of this machine; its socket is the one thing the chroot borrows.
display=""
for n in $(seq 150 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display number"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mounts+=("$root/tmp/.X11-unix")

user=desk
chroot "$root" useradd --create-home --shell /bin/bash "$user"
home="/home/$user"
folder="$root$home/.local/share/Velquin"

# Starts velquin --data-folder as the user in their home folder, as a menu would.
start_program() {
    chroot --userspec="$user:$user" "$root" /usr/bin/env -i HOME="$home" USER="$user" \
        LANG=C.UTF-8 DISPLAY="$display" XDG_RUNTIME_DIR="/tmp/runtime-$user" PATH=/usr/bin:/bin \
        /bin/sh -c "mkdir -p -m 700 /tmp/runtime-$user; cd; exec velquin --data-folder" \
        >>"$check_dir/velquin.log" 2>&1 &
    program_pid=$!
}

# Waits for a visible window of the program whose name matches; prints its id.
wait_window() {
    local pattern="$1" w
    for _ in $(seq 300); do
        w="$(xdotool search --all --onlyvisible --pid "$program_pid" --name "$pattern" 2>/dev/null | head -1 || true)"
        [ -n "$w" ] && { echo "$w"; return 0; }
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Pixels of the sample picture's own background colour in a screenshot.
picture_pixels() {
    convert "$1" -format %c histogram:info:- | awk '/ \(0,0,40\) / { sub(":", "", $1); n = $1 } END { print n + 0 }'
}

: >"$check_dir/velquin.log"
say "first start: velquin --data-folder as $user"
start_program
box="$(wait_window '^Velquin$')" || fail "no creation question; $(cat "$check_dir/velquin.log")"
import -window root "$check_dir/question.png"
[ ! -e "$folder/Velquin.MDB" ] || fail "the database was there before the answer"
xdotool windowactivate --sync "$box" key --clearmodifiers Return
display_window="$(wait_window '^Velquin_')" || fail "no display window; $(cat "$check_dir/velquin.log")"
say "display window: $(xdotool getwindowname "$display_window")"

for f in Velquin.MDB U_θ.WAV U_α.WAV D_δ.WAV D_θ.WAV Velquin.BMP; do
    [ -s "$folder/$f" ] || fail "$f is missing in the data folder"
done
chroot "$root" ls -l "$home/.local/share/Velquin"
[ "$(chroot "$root" stat -c %U "$home/.local/share/Velquin/Velquin.MDB")" = "$user" ] ||
    fail "the database does not belong to $user"
[ "$(stat -c %a "$folder")" = 700 ] || fail "the data folder is open to others"
[ ! -e "$root$home/Velquin.MDB" ] || fail "a database landed in the home folder"
cmp -s "$folder/Velquin.BMP" "$root/usr/share/velquin/media/Velquin.BMP" || fail "the picture is not the installed one"

# The sample message shows its picture for a tenth of a second in each round of its items.
shown=""
shot="$check_dir/first-start.png"
for _ in $(seq 600); do
    rm -f "$shot"
    import -window "$display_window" "$shot" 2>/dev/null || true
    if [ -s "$shot" ] && [ "$(picture_pixels "$shot")" -gt 20000 ]; then
        shown=yes
        break
    fi
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended; $(cat "$check_dir/velquin.log")"
done
[ -n "$shown" ] || fail "the sample picture never appeared"
say "the picture is shown: $shot"

xdotool windowactivate --sync "$display_window" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
wait "$program_pid" || fail "the first start did not end cleanly (exit $?)"
program_pid=""

say "second start"
start_program
if ! display_window="$(wait_window '^Velquin')"; then fail "no window at the second start"; fi
name="$(xdotool getwindowname "$display_window")"
[ "$name" != Velquin ] || fail "the second start asked something"
import -window root "$check_dir/second-start.png"
say "second start shows $name, no question"
xdotool windowactivate --sync "$display_window" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
wait "$program_pid" || fail "the second start did not end cleanly (exit $?)"
program_pid=""
say "passed; screenshots in $check_dir"
