#!/usr/bin/env bash
# What accessibility costs. With no accessibility bus (no AT_SPI_BUS on the root, no
# session bus) Tinctra attempts no D-Bus connection and loads no D-Bus library (nor
# PipeWire's): its only connection is the X server's (strace of its connect and open
# calls). With one, an idle Tinctra registered on the bus still makes no system calls.
#   costs_test.sh path/to/tinctra path/to/wintext
set -u
tinctra=$1 wintext=$2
here=$(cd "$(dirname "$0")" && pwd)
fail=0
out=$(mktemp -d)
trap 'kill $pid 2>/dev/null; wait 2>/dev/null; rm -rf "$out"' EXIT

wait_dialog() {
  for _ in $(seq 200); do "$wintext" dialog >/dev/null 2>&1 && return 0; sleep 0.05; done
  echo "FAIL: the dialog did not appear"
  exit 1
}

# ---------------------------------------------------------------- no bus
env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS \
  strace -f -e trace=connect,open,openat -o "$out/trace" "$tinctra" &
pid=$!
wait_dialog
sleep 0.5  # past the first paint: anything start-up does has been done
kill "$(pgrep -P $pid)"  # Tinctra, strace's child; strace ends with it
wait $pid 2>/dev/null
grep -E 'connect\(' "$out/trace" | grep -v '/tmp/.X11-unix/X' >"$out/connects"
if [ -s "$out/connects" ]; then
  echo "FAIL: connections other than the X server's:"
  cat "$out/connects"
  fail=1
fi
if grep -q 'libdbus' "$out/trace"; then
  echo "FAIL: the D-Bus library was opened without a bus:"
  grep libdbus "$out/trace"
  fail=1
fi
# PipeWire comes only with a screen-cast grant, never at start-up.
if grep -q 'libpipewire' "$out/trace"; then
  echo "FAIL: the PipeWire library was opened at start-up:"
  grep libpipewire "$out/trace"
  fail=1
fi
[ $fail -eq 0 ] && echo "PASS: no bus, no D-Bus connection, no D-Bus or PipeWire library"

# ---------------------------------------------------------------- idle on the bus
# A session bus of its own, the accessibility bus started through it.
export HOME=$out
unset XDG_RUNTIME_DIR NO_AT_BRIDGE
dbus-run-session -- bash -c '
  tinctra=$1 wintext=$2 out=$3
  gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress >/dev/null || exit 1
  "$tinctra" & pid=$!
  trap "kill $pid 2>/dev/null; wait 2>/dev/null" EXIT
  for _ in $(seq 200); do "$wintext" dialog >/dev/null 2>&1 && break; sleep 0.05; done
  # Registered once the registry knows it: the socket it serves is then in the trace.
  for _ in $(seq 200); do
    gdbus call --address "$(gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress | sed "s/^(.\(.*\).,)$/\1/")" \
      -d org.a11y.atspi.Registry -o /org/a11y/atspi/accessible/root -m org.a11y.atspi.Accessible.GetChildren 2>/dev/null |
      grep -q ":1\." && break
    sleep 0.05
  done
  sleep 1  # the first paint, the registry'"'"'s questions
  timeout -s INT 3 strace -c -f -p $pid -o "$out/idle" 2>/dev/null
  cat "$out/idle"
  calls=$(awk '"'"'$1 ~ /^[0-9.]+$/ && $NF != "total" && $NF != "restart_syscall" {n += $4} END {print n + 0}'"'"' "$out/idle")
  kill -0 $pid 2>/dev/null || { echo "FAIL: Tinctra ended while idle"; exit 1; }
  [ "$calls" -eq 0 ] || { echo "FAIL: $calls system calls in 3 s of idling on the bus"; exit 1; }
  echo "PASS: idle on the accessibility bus, no system calls"
' _ "$tinctra" "$wintext" "$out" || fail=1
exit $fail
