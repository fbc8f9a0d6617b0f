#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, and runs every test (unit, ui,
# end-to-end). Each test that needs X runs on a private headless X server with openbox
# of its own (tools/xsession), never on the user's display.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TINCTRA_BUILD:-$top/build}
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
cd "$build"
env -u DISPLAY -u WAYLAND_DISPLAY ctest --output-on-failure -j"${TINCTRA_TEST_JOBS:-$(nproc)}" "$@"
