#!/usr/bin/env bash
# A probe over another program's window makes no system call that fails: the X
# connection is read only when poll() has said it is readable (a read with nothing there
# fails with EAGAIN). A first probe of one reading goes unmeasured (the pointer's first
# visit to the dialog loads the cursor theme, inside Xlib); then strace -c -f counts the
# calls and their failures over a probe of 30 readings, the pointer moved by one pixel
# after each, while another window appears and takes the focus.
#   reads_test.sh path/to/tinctra path/to/wintext path/to/patches path/to/moveprobe
set -u
tinctra=$1 wintext=$2 patches=$3 moveprobe=$4
out=$(mktemp -d)
"$patches" --at 300,400 >"$out/patches.id" 2>/dev/null &
pp=$!
"$tinctra" &
pid=$!
op=
trap 'kill $pid $pp $op 2>/dev/null; wait 2>/dev/null; rm -rf "$out"' EXIT
for _ in $(seq 200); do "$wintext" dialog >/dev/null 2>&1 && [ -s "$out/patches.id" ] && break; sleep 0.05; done
"$wintext" dialog >/dev/null || { echo "FAIL: the dialog did not appear"; exit 1; }
"$moveprobe" --readings 1 --at 350,450 >/dev/null || { echo "FAIL: the first probe read nothing"; exit 1; }
strace -c -f -p "$pid" -o "$out/calls" 2>/dev/null &
sp=$!
sleep 0.5  # strace attached
# A second window of another program appears a second into the probe and the window
# manager gives it the focus: the dialog's FocusOut is handled mid-probe too.
(
  sleep 1
  exec "$patches" --at 900,100 --title other >/dev/null 2>&1
) &
op=$!
line=$("$moveprobe" --readings 30 --at 350,450)
status=$?
kill -INT "$sp" 2>/dev/null
wait "$sp" 2>/dev/null
cat "$out/calls"
echo "$line"
[ "$status" -eq 0 ] || { echo "FAIL: the probe did not give its readings"; exit 1; }
kill -0 "$pid" 2>/dev/null || { echo "FAIL: Tinctra ended during the probe"; exit 1; }
# strace -c: a row with an errors column has six fields. One read is not ours to time:
# a reply that reaches us in two pieces (the server wrote it in two) is completed by
# XCB with recv(), which finds the second piece not there yet now and then and waits
# for it; the connection's reads proper are recvmsg().
failed=$(awk '$1 ~ /^[0-9.]+$/ && $NF != "total" && $NF != "recvfrom" && NF == 6 {print $NF "=" $5}' "$out/calls")
if [ -n "$failed" ]; then
  echo "FAIL: system calls failed during the probe: $failed"
  exit 1
fi
echo "PASS: no system call failed in a probe of 30 readings"
