#!/usr/bin/env bash
# While probing, the first probe of the process included, no system call fails but a
# read of the X connection that does not wait and finds nothing there (Xlib reads its
# own events; asked whether events have come, it reads, and with nothing there the read
# fails with EAGAIN). What the first probe would otherwise look up and not find (the
# resource files, the cursor theme's files) is looked up at start-up. strace -f follows
# Tinctra from before its first probe: 5 readings, then 30 with the pointer moved by
# one pixel after each, while another window appears and takes the focus.
#   reads_test.sh path/to/tinctra path/to/wintext path/to/patches path/to/moveprobe
set -u
tinctra=$1 wintext=$2 patches=$3 moveprobe=$4
out=$(mktemp -d)
"$patches" --at 300,400 >"$out/patches.id" 2>/dev/null &
pp=$!
"$tinctra" &
pid=$!
op=
sp=
trap 'kill $pid $pp $op $sp 2>/dev/null; wait 2>/dev/null; rm -rf "$out"' EXIT
for _ in $(seq 200); do "$wintext" dialog >/dev/null 2>&1 && [ -s "$out/patches.id" ] && break; sleep 0.05; done
"$wintext" dialog >/dev/null || { echo "FAIL: the dialog did not appear"; exit 1; }
# The X connection: the socket Tinctra writes its requests to (with writev, as XCB
# does), found from the trace itself below.
strace -f -qq -o "$out/trace" -p "$pid" 2>/dev/null &
sp=$!
for _ in $(seq 100); do grep -q '^TracerPid:[[:space:]]*[1-9]' "/proc/$pid/status" 2>/dev/null && break; sleep 0.05; done
"$moveprobe" --readings 5 --at 350,450 >/dev/null || { echo "FAIL: the first probe read nothing"; exit 1; }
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
sp=
echo "$line"
[ "$status" -eq 0 ] || { echo "FAIL: the probe did not give its readings"; exit 1; }
kill -0 "$pid" 2>/dev/null || { echo "FAIL: Tinctra ended during the probe"; exit 1; }
# One row per call: "pid name(fd, ...) = -1 ERRNO (text)". Calls cut in two by another
# thread's call (<unfinished ...> and <... name resumed>) are joined first.
x=$(sed -nE 's/^[0-9]+ +writev\(([0-9]+),.*= [0-9]+$/\1/p' "$out/trace" | sort | uniq -c | sort -rn | awk 'NR == 1 {print $2}')
[ -n "$x" ] || { echo "FAIL: no request written to the X server during the probe"; exit 1; }
awk -v x="$x" '
  / <unfinished \.\.\.>$/ { sub(/ <unfinished \.\.\.>$/, ""); held[$1] = $0; next }
  /<\.\.\. [a-z0-9_]+ resumed>/ { line = $0; sub(/^[0-9]+ +<\.\.\. [a-z0-9_]+ resumed>/, "", line); $0 = held[$1] line }
  / = -1 E[A-Z]+/ {
    calls++
    name = $2; sub(/\(.*/, "", name)
    fd = $2; sub(/^[a-z0-9_]+\(/, "", fd); sub(/[,)].*/, "", fd)
    errno = $0; sub(/.* = -1 /, "", errno); sub(/ .*/, "", errno)
    if ((name == "recvmsg" || name == "recvfrom" || name == "read") && fd == x && errno == "EAGAIN") {
      empty++
      next
    }
    print "FAILED: " $0
    bad++
  }
  END {
    printf "empty non-blocking reads of the X connection (fd %s): %d\n", x, empty
    exit bad > 0
  }' "$out/trace" || { echo "FAIL: system calls failed during the probe"; exit 1; }
echo "PASS: no system call failed in the first probe and a probe of 30 readings but empty reads of the X connection"
