#!/usr/bin/env bash
# Builds the Debian package as a distribution does, with dpkg-buildpackage (debian/:
# debhelper over the CMake build, Debian's hardening flags, the tests that need no X
# server). It builds in a copy of the source tree, because dpkg-buildpackage builds
# inside the tree and writes its results beside it; the checkout stays as it was.
#
#   scripts/package.sh [OUTDIR]     default build/deb
#
# gives OUTDIR/tinctra_<version>_<arch>.deb, with the .changes, the .buildinfo and the
# debug symbols package (tinctra-dbgsym) beside it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$top/build/deb}")
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
src=$out/tinctra-$version
rm -rf "$out"
mkdir -p "$src"

# The sources: in a git checkout, the files git tracks and the new ones it does not
# ignore (so uncommitted work is built too); otherwise the tree without build folders.
if [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" = "$top" ]; then
  (cd "$top" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    xargs -0 cp -a --parents -t "$src")
else
  tar -C "$top" --exclude='./build*' --exclude=./.git --exclude='./obj-*' -cf - . |
    tar -C "$src" -xf -
fi

cd "$src"
DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b
cd "$out"
rm -rf "$src"
ls "$out"/tinctra_"$version"_*.deb
