#!/usr/bin/env bash
# tinctra with no X display to open: one line on stderr and a non-zero exit, for an
# unset DISPLAY and for a display with no server behind it.
set -u
bin=$1
status=0
check() {  # check <what> <expected line> <env args...>
  local what=$1 want=$2
  shift 2
  local err rc
  err=$(timeout 20 env "$@" "$bin" 2>&1 >/dev/null)
  rc=$?
  if [ "$rc" -ne 1 ] || [ "$err" != "$want" ]; then
    echo "FAIL $what: exit $rc, stderr: $err (expected exit 1, stderr: $want)"
    status=1
  else
    echo "ok   $what"
  fi
}
check "DISPLAY unset" "tinctra: cannot open the X display (DISPLAY is not set)" -u DISPLAY
check "no server" "tinctra: cannot open the X display :59999" DISPLAY=:59999
exit $status
