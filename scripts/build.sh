#!/usr/bin/env bash
# Configures and builds Tinctra and its tests in build/ (or $TINCTRA_BUILD), with
# $TINCTRA_CMAKE_ARGS as more CMake arguments (.ci/run gives -DTINCTRA_WERROR=ON).
#
#   scripts/build.sh [TARGET...]      only those CMake targets (and what they need)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TINCTRA_BUILD:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TINCTRA_CMAKE_ARGS:-} >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
