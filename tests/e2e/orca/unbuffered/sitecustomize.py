"""Loaded by the Python of the Orca under test (it is first on its PYTHONPATH): the
file named by TINCTRA_ORCA_LOG, Orca's debug log, is written line by line, so that
the test reads each utterance as soon as Orca speaks it rather than when Orca's
output buffer happens to fill."""
import builtins
import os

_open = builtins.open
_log = os.environ.get("TINCTRA_ORCA_LOG")


def _line_buffered_open(file, mode="r", buffering=-1, *args, **kwargs):
    if _log and file == _log and "w" in mode and "b" not in mode:
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)


builtins.open = _line_buffered_open
