#!/usr/bin/env bash
# An idle Tinctra (dialog up, focus on OK, no probe) makes no system calls at all: it
# sleeps in poll() until the X server or a timer has something for it. Traced with
# strace -c -f for a few seconds; strace's own attach shows as one restart_syscall,
# which is not counted.   idle_test.sh path/to/tinctra path/to/wintext
set -u
tinctra=$1 wintext=$2
seconds=${SOAK_IDLE_SECONDS:-3}
"$tinctra" &
pid=$!
trap 'kill $pid 2>/dev/null; wait 2>/dev/null' EXIT
for _ in $(seq 200); do "$wintext" dialog >/dev/null 2>&1 && break; sleep 0.05; done
"$wintext" dialog >/dev/null || { echo "FAIL: the dialog did not appear"; exit 1; }
sleep 1  # let the first paint and the window manager's traffic settle
out=$(mktemp)
timeout -s INT "$seconds" strace -c -f -p "$pid" -o "$out" 2>/dev/null
calls=$(awk '$1 ~ /^[0-9.]+$/ && $NF != "total" && $NF != "restart_syscall" {n += $4} END {print n + 0}' "$out")
cat "$out"
rm -f "$out"
kill -0 "$pid" 2>/dev/null || { echo "FAIL: Tinctra ended while idle"; exit 1; }
if [ "$calls" -ne 0 ]; then
  echo "FAIL: $calls system calls in $seconds s of idling"
  exit 1
fi
echo "PASS: no system calls in $seconds s of idling"
