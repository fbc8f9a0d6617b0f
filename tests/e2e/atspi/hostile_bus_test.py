"""A hostile client on the accessibility bus: calls with wrong signatures, indices and
offsets out of every range, paths that name nothing, unknown interfaces and
properties, writes to what cannot be written, and a flood of calls sent without
waiting. Tinctra answers each with the right error (or a bounded answer), stays
responsive on the bus and on X, and never crashes (run under the sanitizers too).
  hostile_bus_test.py path/to/tinctra path/to/wintext"""
import subprocess
import sys
import time

from gi.repository import Gio, GLib

from atspi_support import check, finish, run, spin, wait_for

tinctra, wintext = sys.argv[1:3]
session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                            GLib.VariantType("(s)"), 0, 10000, None).unpack()[0]
bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)
ROOT = "/org/a11y/atspi/accessible/root"
ACC = "org.a11y.atspi.Accessible"
PROPS = "org.freedesktop.DBus.Properties"


def call(name, path, iface, member, args=None, timeout=5000):
    """The reply's values, or the D-Bus error's name."""
    try:
        r = bus.call_sync(name, path, iface, member, args, None, 0, timeout, None)
        return r.unpack()
    except GLib.Error as e:
        return Gio.DBusError.get_remote_error(e) or e.message


def find_tinctra():
    kids = call("org.a11y.atspi.Registry", ROOT, ACC, "GetChildren")
    if not isinstance(kids, tuple):
        return None
    for name, path in kids[0]:
        got = call(name, path, PROPS, "Get", GLib.Variant("(ss)", (ACC, "Name")), 2000)
        if isinstance(got, tuple) and got[0] == "tinctra":
            return name
    return None


program = subprocess.Popen([tinctra])
try:
    name = wait_for(find_tinctra, "Tinctra on the bus")
    if not name:
        finish()
    dialog = wait_for(lambda: call(name, ROOT, ACC, "GetChildAtIndex", GLib.Variant("(i)", (0,)))[0][1],
                      "the dialog")
    kids = call(name, dialog, ACC, "GetChildren")[0]
    by_id = {}
    for _, path in kids:
        by_id[int(call(name, path, PROPS, "Get", GLib.Variant("(ss)", (ACC, "AccessibleId")))[0])] = path
    edit, bar, ok = by_id[1000], by_id[1009], by_id[1]
    TEXT, COMP, ACT = "org.a11y.atspi.Text", "org.a11y.atspi.Component", "org.a11y.atspi.Action"
    BAD, NOOBJ, NOMETHOD = ("org.freedesktop.DBus.Error.InvalidArgs", "org.freedesktop.DBus.Error.UnknownObject",
                            "org.freedesktop.DBus.Error.UnknownMethod")
    NOPROP, RO = "org.freedesktop.DBus.Error.UnknownProperty", "org.freedesktop.DBus.Error.PropertyReadOnly"
    V = GLib.Variant
    nested = V("v", V("v", V("v", V("s", "x"))))
    cases = [  # path, interface, member, arguments, the answer expected
        (ROOT, ACC, "GetChildAtIndex", V("(i)", (-1,)), (("", "/org/a11y/atspi/null"),)),
        (ROOT, ACC, "GetChildAtIndex", V("(i)", (2**31 - 1,)), (("", "/org/a11y/atspi/null"),)),
        (ROOT, ACC, "GetChildAtIndex", V("(s)", ("0",)), BAD),
        (ROOT, ACC, "GetChildAtIndex", None, BAD),
        (ROOT, ACC, "GetChildAtIndex", V("(ii)", (0, 0)), BAD),
        (ROOT, ACC, "GetChildren", V("(ai)", (list(range(50000)),)), BAD),
        (edit, TEXT, "GetText", V("(ii)", (-2**31, 2**31 - 1)), None),
        (edit, TEXT, "GetText", V("(ii)", (5, 2)), ("",)),
        (edit, TEXT, "GetTextAtOffset", V("(iu)", (-99999, 0)), None),
        (edit, TEXT, "GetTextAtOffset", V("(iu)", (0, 2**32 - 1)), BAD),
        (edit, TEXT, "GetStringAtOffset", V("(iu)", (2**31 - 1, 1)), None),
        (edit, TEXT, "GetCharacterAtOffset", V("(i)", (2**31 - 1,)), (0,)),
        (edit, TEXT, "GetCharacterExtents", V("(iu)", (2**30, 0)), (0, 0, 0, 0)),
        (edit, TEXT, "GetCharacterExtents", V("(iu)", (0, 7)), BAD),
        (edit, TEXT, "GetRangeExtents", V("(iiu)", (-2**31, 2**31 - 1, 0)), None),
        (edit, TEXT, "GetOffsetAtPoint", V("(iiu)", (2**31 - 1, -2**31, 9)), (-1,)),
        (edit, TEXT, "GetSelection", V("(i)", (-7,)), (0, 0)),
        (edit, TEXT, "SetCaretOffset", V("(i)", (2**31 - 1,)), (True,)),
        (edit, COMP, "GetExtents", V("(u)", (99,)), BAD),
        (edit, COMP, "GetAccessibleAtPoint", V("(iiu)", (-2**31, 2**31 - 1, 0)), (("", "/org/a11y/atspi/null"),)),
        (dialog, COMP, "GetAccessibleAtPoint", V("(iiu)", (2**31 - 1, 2**31 - 1, 2)), (("", "/org/a11y/atspi/null"),)),
        (bar, TEXT, "GetText", V("(ii)", (0, -1)), NOMETHOD),  # a bar has no text
        (ok, ACT, "DoAction", V("(i)", (1,)), BAD),
        (ok, ACT, "DoAction", V("(i)", (-1,)), BAD),
        (ok, ACT, "GetName", V("(i)", (2**31 - 1,)), BAD),
        (ok, "org.example.Nothing", "Crash", None, NOMETHOD),
        (ok, ACC, "Crash", None, NOMETHOD),
        (ROOT, PROPS, "Get", V("(ss)", (ACC, "Nope")), NOPROP),
        (ROOT, PROPS, "Get", V("(ss)", ("", "")), NOPROP),
        (bar, PROPS, "Get", V("(ss)", (TEXT, "CharacterCount")), NOPROP),
        (ROOT, PROPS, "Set", V("(ssv)", ("org.a11y.atspi.Application", "Id", V("s", "7"))), RO),
        (ROOT, PROPS, "Set", V("(ssv)", (ACC, "Name", V("s", "evil"))), RO),
        (bar, PROPS, "Set", V("(ssv)", ("org.a11y.atspi.Value", "CurrentValue", V("d", 1e308))), RO),
        (ROOT, PROPS, "Set", V("(ssv)", ("a", "b", nested)), RO),
        (ROOT, PROPS, "GetAll", V("(s)", ("org.example.Nothing",)), ({},)),
        ("/org/a11y/atspi/accessible/999999999999999999999999", ACC, "GetRole", None, NOOBJ),
        ("/org/a11y/atspi/accessible/0", ACC, "GetRole", None, NOOBJ),
        ("/org/a11y/atspi/accessible/12abc", ACC, "GetRole", None, NOOBJ),
        ("/org/a11y/atspi/accessible", ACC, "GetRole", None, NOOBJ),
        ("/", ACC, "GetRole", None, NOOBJ),
        ("/org/a11y/atspi/cache", "org.a11y.atspi.Cache", "GetItems", V("(s)", ("x",)), BAD),
    ]
    # Objects that are parts of a window (menu items, the reading's notification) carry
    # the part above bit 41 of the path's number: parts that do not exist name nothing.
    number = int(dialog.rsplit("/", 1)[-1])
    for part in (1, 2, 0xFE, 0xFF, 0x1FF, 0x100):
        cases.append(("/org/a11y/atspi/accessible/%d" % (number | part << 41), ACC, "GetRole", None, NOOBJ))
    cases.append(("/org/a11y/atspi/accessible/%d" % (number | 1 << 40), ACC, "GetRole", None, NOOBJ))
    for path, iface, member, args, want in cases:
        got = call(name, path, iface, member, args)
        what = "%s %s.%s%s" % (path.rsplit("/", 1)[-1], iface.rsplit(".", 1)[-1], member,
                               args.get_type_string() if args else "()")
        if want is None:
            check(isinstance(got, tuple), "%s answers (%r)" % (what, got))
        else:
            check(got == want, "%s: %r (want %r)" % (what, got, want))

    # A signal addressed to Tinctra is ignored.
    bus.emit_signal(name, ROOT, "org.a11y.atspi.Event.Object", "StateChanged",
                    V("(siiva{sv})", ("focused", 1, 0, V("i", 0), {})))

    # A flood of calls sent without waiting: each answered, and the pump still serves X.
    pending = {"n": 0, "errors": 0}

    def done(source, result, _):
        try:
            source.call_finish(result)
        except GLib.Error:
            pending["errors"] += 1
        pending["n"] -= 1

    flood = 3000
    start = time.monotonic()
    for i in range(flood):
        pending["n"] += 1
        bus.call(name, edit if i % 2 else ROOT, TEXT if i % 2 else ACC, "GetText" if i % 2 else "GetChildren",
                 V("(ii)", (0, -1)) if i % 2 else None, None, 0, 60000, None, done, None)
    while pending["n"] > 0 and time.monotonic() - start < 60:
        spin(0.05)
    check(pending["n"] == 0 and pending["errors"] == 0,
          "%d calls in a flood all answered (%d left, %d errors) in %.1f s" %
          (flood, pending["n"], pending["errors"], time.monotonic() - start))
    check(program.poll() is None, "Tinctra still runs")
    check(call(name, ROOT, ACC, "GetRole") == (75,), "and answers on the bus")
    run("xdotool", "key", "Tab")
    check(wait_for(lambda: call(name, by_id[1002], ACC, "GetState")[0][0] & (1 << 12), "Tab handled") != None,
          "and on X")
    # Ended by OK's action, so that the sanitizers' exit checks (leaks) run too.
    call(name, ok, ACT, "DoAction", V("(i)", (0,)))
    check(program.wait(timeout=30) == 0, "OK's action ends Tinctra")
finally:
    if program.poll() is None:
        program.terminate()
        program.wait()
finish()
