"""Shared by the accessibility tests: a Tinctra process and what an assistive tool sees
of it through pyatspi, with waits that end on what they wait for (or a deadline)."""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = float(os.environ.get("ATSPI_TEST_TIMEOUT", "30"))
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def finish():
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("PASS")


def spin(seconds=0.0):
    """Runs the GLib loop (event delivery) for up to `seconds`."""
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while ctx.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def wait_for(predicate, what, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        spin()
        try:
            value = predicate()
        except Exception:  # an object going away while we look
            value = None
        if value:
            return value
        time.sleep(0.02)
    check(False, "waited for " + what)
    return None


def application(name="tinctra"):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def dialogs(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def run(*argv, **kw):
    return subprocess.run(argv, check=True, capture_output=True, text=True, **kw).stdout.rstrip("\n")


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def text(acc):
    t = acc.queryText()
    return t.getText(0, -1)


class Events:
    """Collects the AT-SPI2 events of some types: (type, source name, role, detail1, any_data,
    detail2)."""

    def __init__(self, *types):
        self.seen = []
        self.types = types
        for t in types:
            pyatspi.Registry.registerEventListener(self._on, t)

    def _on(self, event):
        try:
            name, role = event.source.name, event.source.getRoleName()
        except Exception:
            name, role = None, None
        self.seen.append((event.type, name, role, event.detail1, event.any_data, event.detail2))

    def clear(self):
        spin()
        self.seen = []

    def close(self):
        for t in self.types:
            pyatspi.Registry.deregisterEventListener(self._on, t)
