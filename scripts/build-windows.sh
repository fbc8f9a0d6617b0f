#!/usr/bin/env bash
# Builds Tinctra as a 32-bit Windows GUI executable, build-windows/tinctra.exe, with
# Debian's mingw-w64 cross compilers and warnings as errors, and the download
# build-windows/tinctra-<version>-win32.zip: the stripped executable, the licence and a
# short text (dist/windows/README.txt.in). tools/icongen runs on this machine, so it is
# built natively first (build-windows/host). Installs what is missing on Debian (as
# root, or through sudo). $TINCTRA_WINDOWS_BUILD names another build directory.
#
#   scripts/build-windows.sh [TARGET...]     CMake targets; default all (the tests'
#                                            programs too); the zip is made in any case
#
# The zip is the same byte for byte from every build of the same sources, wherever they
# are built: its members in a fixed order, with fixed modes, without the extra fields of
# Unix times and owners, dated by $SOURCE_DATE_EPOCH (default: the time of the checkout's
# last commit, else that of the latest entry of debian/changelog); the executable has no
# time stamp and no paths of the build machine.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TINCTRA_WINDOWS_BUILD:-$top/build-windows}

"$top/scripts/deps.sh" --only cmake make g++ pkg-config libpng-dev g++-mingw-w64-i686 \
  binutils-mingw-w64-i686 mingw-w64-i686-dev cpp zip

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" = "$top" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct)
  else
    SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p' "$top/debian/changelog" | head -1)" +%s)
  fi
fi

jobs=$(nproc)
cmake -S "$top/cmake/host" -B "$build/host" ${TINCTRA_HOST_CMAKE_ARGS:-} >/dev/null
cmake --build "$build/host" --target icongen -j"$jobs"
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINCTRA_WERROR=ON \
  -DTINCTRA_HOST_ICONGEN="$build/host/icongen/icongen" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
# The linker would write $SOURCE_DATE_EPOCH into the PE header as its time stamp: the
# build has none.
env -u SOURCE_DATE_EPOCH cmake --build "$build" -j"$jobs" "${targets[@]}"

# The download. Text files with Windows line ends.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip=$build/tinctra-$version-win32.zip
stage=$build/zip
rm -rf "$stage" "$zip"
mkdir -p "$stage"
# strip writes a new time stamp into the PE header, the current time or
# $SOURCE_DATE_EPOCH: 0 keeps the linker's none.
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip --strip-all -o "$stage/tinctra.exe" "$build/tinctra.exe"
sed 's/$/\r/' "$top/LICENSE" >"$stage/LICENSE.txt"
sed "s/@VERSION@/$version/; s/\$/\r/" "$top/dist/windows/README.txt.in" >"$stage/README.txt"
chmod 0755 "$stage/tinctra.exe"
chmod 0644 "$stage/LICENSE.txt" "$stage/README.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
# zip writes a member's time as local time: in UTC it is the same everywhere. It takes
# options from the environment too: none here.
(cd "$stage" && env -u ZIPOPT -u ZIP TZ=UTC zip -q -X -9 "$zip" tinctra.exe README.txt LICENSE.txt)
echo "build-windows: $zip"
