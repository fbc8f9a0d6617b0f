#!/usr/bin/env bash
# Installs what building and running need (scripts/deps.sh --run), builds Tinctra and
# starts it on the user's X display. Where no display can be opened, runs it on a
# private headless X server (Xvfb at 96 dpi with openbox) instead, drives the
# demonstration in tools/demo there and saves screenshots under the build folder.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TINCTRA_BUILD:-$top/build}
"$top/scripts/deps.sh" --run
# The program and the demonstration's two helpers only: the tests and benchmarks are
# the test command's (scripts/test.sh builds everything).
"$top/scripts/build.sh" tinctra tinctra_patches tinctra_wintext_cli
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$build/tinctra"
fi
echo "No X display could be opened: running Tinctra on a private headless X server."
mkdir -p "$build/screenshots"
"$top/tools/xsession" -- "$top/tools/demo" "$build/tinctra" "$build/screenshots"
