#!/usr/bin/env bash
# Makes the Debian package (build-package/velquin_VERSION_ARCH.deb): the program
# built with Debian's hardening flags, installed under /usr and packed by cpack,
# which reads the library dependencies from the binary. Prints the package's path.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

build="${VLQ_PACKAGE_BUILD:-$VLQ_ROOT/build-package}"
vlq_install "${VLQ_BUILD_PACKAGES[@]}" "${VLQ_PACKAGE_PACKAGES[@]}"

# The flags a package built by Debian's own tools gets.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
vlq_configure "$build" -DCMAKE_INSTALL_PREFIX=/usr -DVLQ_WERROR=OFF \
    -DBUILD_TESTING=OFF -DVLQ_BENCH=OFF -DVLQ_GALLERY=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
vlq_build "$build"
rm -f "$build"/velquin_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/velquin_*.deb
