#!/usr/bin/env bash
# Shared steps of run.sh and test.sh: install what is missing, then build.
set -euo pipefail

VLQ_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VLQ_BUILD="${VLQ_BUILD:-$VLQ_ROOT/build}"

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

VLQ_BUILD_PACKAGES=(g++ cmake make pkg-config qt6-base-dev qt6-multimedia-dev libqt6sql6-sqlite
    libsqlite3-dev libgl-dev fonts-ipafont-gothic fonts-ipafont-mincho)

vlq_build() {
    local werror="${1:-OFF}"
    cmake -S "$VLQ_ROOT" -B "$VLQ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLQ_WERROR="$werror" >/dev/null
    cmake --build "$VLQ_BUILD" -j"$(nproc)"
}
