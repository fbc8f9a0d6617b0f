#!/usr/bin/env bash
# Runs an accessibility test on a session bus of its own (dbus-run-session), from
# which the test starts the accessibility bus as assistive tools do.
#   run_on_bus.sh test.py args...
set -u
here=$(cd "$(dirname "$0")" && pwd)
# A home of its own: nothing of the user's settings or bus is read.
export HOME=$(mktemp -d "${TMPDIR:-/tmp}/tinctra-atspi.XXXXXX")
unset XDG_RUNTIME_DIR NO_AT_BRIDGE
trap 'rm -rf "$HOME"' EXIT
PYTHONPATH="$here" dbus-run-session -- /usr/bin/python3 "$@"
