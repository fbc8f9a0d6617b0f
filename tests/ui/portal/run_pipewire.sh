#!/usr/bin/env bash
# Runs a test beside a private PipeWire and WirePlumber, on a session bus and in a
# runtime folder of its own: nothing of the user's sound or screen sharing is touched.
# The daemon's pid is in TINCTRA_TEST_PIPEWIRE_PID, for a test that kills it, and its
# socket in TINCTRA_TEST_PIPEWIRE_SOCKET, for a test that moves to a runtime folder of
# another's (tools/wlsession).
#   run_pipewire.sh test args...
set -u
export XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tinctra-pw.XXXXXX")
export HOME=$XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
exec dbus-run-session -- bash -c '
  pipewire >"$XDG_RUNTIME_DIR/pipewire.log" 2>&1 & pw=$!
  for i in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.05; done
  wireplumber >"$XDG_RUNTIME_DIR/wireplumber.log" 2>&1 & wp=$!
  TINCTRA_TEST_PIPEWIRE_PID=$pw TINCTRA_TEST_PIPEWIRE_SOCKET=$XDG_RUNTIME_DIR/pipewire-0 "$@"
  rc=$?
  kill $wp $pw 2>/dev/null; wait $wp $pw 2>/dev/null
  [ $rc -eq 0 ] || cat "$XDG_RUNTIME_DIR/pipewire.log" "$XDG_RUNTIME_DIR/wireplumber.log" >&2
  exit $rc' run_pipewire "$@"
