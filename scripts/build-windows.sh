#!/usr/bin/env bash
# Builds Tinctra as a 32-bit Windows GUI executable, build-windows/tinctra.exe, with
# Debian's mingw-w64 cross compilers and warnings as errors. tools/icongen runs on this
# machine, so it is built natively first (build-windows/host). Installs what is missing
# on Debian (as root, or through sudo). $TINCTRA_WINDOWS_BUILD names another build
# directory.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TINCTRA_WINDOWS_BUILD:-$top/build-windows}

packages="cmake make g++ pkg-config libpng-dev g++-mingw-w64-i686 binutils-mingw-w64-i686
  mingw-w64-i686-dev cpp"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
  $sudo "${apt[@]}" update -q
  $sudo "${apt[@]}" install -y -q --no-install-recommends $missing
fi

jobs=$(nproc)
cmake -S "$top/cmake/host" -B "$build/host" ${TINCTRA_HOST_CMAKE_ARGS:-} >/dev/null
cmake --build "$build/host" --target icongen -j"$jobs"
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINCTRA_WERROR=ON \
  -DTINCTRA_HOST_ICONGEN="$build/host/icongen/icongen" >/dev/null
cmake --build "$build" -j"$jobs"
