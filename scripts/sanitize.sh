#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (TINCTRA_SANITIZE) in build-sanitize/ (or $TINCTRA_SANITIZE_BUILD), run like
# scripts/test.sh. Any sanitizer report fails its test. Leaks are reported too, except
# those inside the system's X and font libraries listed in scripts/lsan.supp. Tests that
# trace the process with strace (ctest label "strace") and those of the installed tree
# and the Debian package (label "package": an instrumented build is not shipped) run in
# the normal build only.
# Extra arguments go to ctest (e.g. -R soak_); $TINCTRA_CMAKE_ARGS to CMake, as in
# scripts/build.sh. Prints how long build and run took.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TINCTRA_SANITIZE_BUILD:-$top/build-sanitize}
"$top/scripts/deps.sh"
start=$(date +%s)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINCTRA_SANITIZE=ON \
  ${TINCTRA_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
built=$(date +%s)
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp:print_suppressions=0
cd "$build"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY ctest --output-on-failure -LE "strace|package" \
  -j"${TINCTRA_TEST_JOBS:-$(nproc)}" "$@" || status=$?
done=$(date +%s)
echo "Sanitized build: $((built - start)) s; tests: $((done - built)) s."
exit $status
