#!/usr/bin/env bash
# Runs a screen-reader test with Orca as a user would have it: on this private X
# server, a private session bus (from which Orca starts the accessibility bus), and a
# home and runtime folder of its own, so nothing of the user's settings, speech or
# buses is read. Orca refuses to start while another Orca of the same user runs
# (whatever HOME is): then the test is skipped, with its reason (exit 77).
#   run_orca.sh test.py args...
set -u
here=$(cd "$(dirname "$0")" && pwd)
if pgrep -u "$(id -u)" -x orca >/dev/null; then
  echo "SKIP: an Orca of this user is running already, and Orca runs once per user"
  exit 77
fi
HOME=$(mktemp -d "${TMPDIR:-/tmp}/tinctra-orca.XXXXXX")
export HOME
export XDG_RUNTIME_DIR=$HOME/run XDG_CONFIG_HOME=$HOME/config XDG_DATA_HOME=$HOME/data
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset NO_AT_BRIDGE AT_SPI_BUS_ADDRESS
# No speech server is started (its start can hang when it finds no sound): Orca speaks
# into its debug log only, where every utterance is written.
export SPEECHD_CMD=/bin/false
trap 'rm -rf "$HOME"' EXIT
PYTHONPATH="$here:$here/../atspi" dbus-run-session -- /usr/bin/python3 "$@"
