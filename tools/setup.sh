#!/usr/bin/env bash
# Shared steps of run.sh and test.sh: install what is missing, configure, build.
# Each script has its own build folder, so running one never rebuilds the other's.
set -euo pipefail

VLQ_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VLQ_JOBS="${VLQ_JOBS:-$(nproc)}"

# What the program needs to build and to run (qtbase_ja.qm gives the standard
# buttons their Japanese texts).
VLQ_BUILD_PACKAGES=(g++ cmake make pkg-config qt6-base-dev qt6-multimedia-dev libqt6sql6-sqlite
    libsqlite3-dev libgl-dev libxcb1-dev libxcb-shape0-dev fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n)

# What the tests need besides: a private X server, the X tools that read the
# program's windows from outside, and setpriv for the runs as an unprivileged user.
VLQ_TEST_PACKAGES=(xvfb xauth x11-utils xdotool util-linux)
# A system tray host for the tray icon's tests (the suite starts it), and a
# compositor for the overlay's see-through screenshot.
VLQ_TEST_PACKAGES+=(trayer xcompmgr)
# The window manager of the end-to-end tests, the screenshots they check, and the
# locale definitions from which a test makes a locale with a decimal comma.
VLQ_TEST_PACKAGES+=(openbox imagemagick locales)
# The fuzz targets: clang with libFuzzer and the sanitizer runtimes.
VLQ_TEST_PACKAGES+=(clang-14 libclang-rt-14-dev)
# The check of the include graph between the folders (tools/include_graph.py).
VLQ_TEST_PACKAGES+=(python3)

# What tools/package.sh needs besides the build's: Debian's build flags and
# dpkg-shlibdeps, and file, with which cpack finds the binaries.
VLQ_PACKAGE_PACKAGES=(dpkg-dev file)
# The test command makes the package too and checks it, its menu entry and its
# software centre description with Debian's validators.
VLQ_TEST_PACKAGES+=("${VLQ_PACKAGE_PACKAGES[@]}" desktop-file-utils appstream lintian)

vlq_install() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "velquin: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# vlq_configure FOLDER [CMAKE OPTION ...]
vlq_configure() {
    local folder="$1"
    shift
    cmake -S "$VLQ_ROOT" -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# vlq_build FOLDER [TARGET ...]; without targets, everything.
vlq_build() {
    local folder="$1"
    shift
    local targets=()
    local t
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$folder" -j"$VLQ_JOBS" "${targets[@]}"
}

# A display the program can use; says so in one line when there is none.
vlq_require_display() {
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "velquin: no display found (DISPLAY is not set); run this on a desktop or under Xvfb" >&2
        exit 2
    fi
}
