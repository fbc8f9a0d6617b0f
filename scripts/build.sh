#!/usr/bin/env bash
# Configures and builds Tinctra and its tests in build/ (or $TINCTRA_BUILD), with
# $TINCTRA_CMAKE_ARGS as more CMake arguments (.ci/run gives -DTINCTRA_WERROR=ON).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TINCTRA_BUILD:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TINCTRA_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
