#!/usr/bin/env bash
# Builds the Debian package as a distribution does, with dpkg-buildpackage (debian/:
# debhelper over the CMake build, Debian's hardening flags, the tests that need no X
# server). It builds in a copy of the source tree, because dpkg-buildpackage builds
# inside the tree and writes its results beside it; the checkout stays as it was.
#
#   scripts/package.sh [--chroot ROOT] [OUTDIR]     default build/deb
#
# gives OUTDIR/tinctra_<version>_<arch>.deb, with the .changes, the .buildinfo and the
# debug symbols package (tinctra-dbgsym) beside it. With --chroot it builds inside the
# Debian system ROOT (root only), installing the build dependencies there first with
# apt-get build-dep, as on a fresh build machine (scripts/fresh-install.sh does so).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
chroot=""
if [ "${1:-}" = --chroot ]; then
  chroot=$(realpath "$2")
  shift 2
fi
out=$(realpath -m "${1:-$top/build/deb}")
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
rm -rf "$out"
mkdir -p "$out"
if [ -n "$chroot" ]; then
  work=$chroot/tmp/tinctra-package
  rm -rf "$work"
else
  work=$out
fi
src=$work/tinctra-$version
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

options="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}"
if [ -n "$chroot" ]; then
  # The sanitizer of the loader's test, among others, needs /proc.
  if ! mountpoint -q "$chroot/proc"; then
    mount -t proc proc "$chroot/proc"
    trap 'umount "$chroot/proc"' EXIT
  fi
  chroot "$chroot" env DEBIAN_FRONTEND=noninteractive DEB_BUILD_OPTIONS="$options" sh -ec '
    apt-get update -q
    apt-get build-dep -y -q --no-install-recommends "$1"
    cd "$1" && dpkg-buildpackage -us -uc -b' build "/tmp/tinctra-package/tinctra-$version"
  rm -rf "$src"
  mv "$work"/* "$out"/
  rmdir "$work"
else
  cd "$src"
  DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc -b
  cd "$out"
  rm -rf "$src"
fi
ls "$out"/tinctra_"$version"_*.deb
