"""Keys go to the registry before the dialog, against a registry of our own on a
private bus: every press and release reaches NotifyListenersSync in order with its
keysym and name; a key the registry consumes never reaches the dialog; a registry that
never answers, or answers too late, holds no key for good (it goes through unconsumed)
and keys keep their order behind one held.
    key_registry_test.py path/to/tinctra path/to/wintext"""
import os
import subprocess
import sys
import time

from gi.repository import Gio, GLib

from atspi_support import check, finish, run, spin, wait_for

tinctra, wintext = sys.argv[1:3]

daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                          stdout=subprocess.PIPE, text=True)
address = daemon.stdout.readline().strip()
bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", ("org.a11y.atspi.Registry", 4)), None, 0, 5000, None)

NODE = Gio.DBusNodeInfo.new_for_xml("""<node>
  <interface name="org.a11y.atspi.Socket">
    <method name="Embed"><arg direction="in" type="(so)"/><arg direction="out" type="(so)"/></method>
  </interface>
  <interface name="org.a11y.atspi.DeviceEventController">
    <method name="NotifyListenersSync"><arg direction="in" type="(uinnisb)"/><arg direction="out" type="b"/></method>
  </interface>
</node>""")
mode = {"answer": "pass"}  # pass, consume, silent, late
heard = []  # (pressed, keysym, name)


def on_call(conn, sender, path, iface, member, params, invocation):
    if member == "Embed":
        invocation.return_value(GLib.Variant("((so))", ((bus.get_unique_name(), "/org/a11y/atspi/accessible/root"),)))
        return
    kind, keysym, _code, _mods, _time, name, _text = params.unpack()[0]
    heard.append((kind == 0, keysym, name))
    answer = mode["answer"]
    if answer == "silent":
        return  # never answered: the caller's deadline must free the key
    if answer == "late":  # "consumed", but long after the deadline
        GLib.timeout_add(800, lambda: invocation.return_value(GLib.Variant("(b)", (True,))) and False)
        return
    invocation.return_value(GLib.Variant("(b)", (answer == "consume",)))


bus.register_object("/org/a11y/atspi/accessible/root", NODE.interfaces[0], on_call, None, None)
bus.register_object("/org/a11y/atspi/registry/deviceeventcontroller", NODE.interfaces[1], on_call, None, None)

env = dict(os.environ, AT_SPI_BUS_ADDRESS=address)
env.pop("DBUS_SESSION_BUS_ADDRESS", None)
program = subprocess.Popen([tinctra], env=env)


def message_box_shown():
    return '"tinctra": (' in run("xwininfo", "-root", "-tree")  # its caption


def keys_heard(*names):
    """The registry heard each key's press and release, in this order."""
    want = [(p, n) for n in names for p in (True, False)]
    return [(p, n) for p, _, n in heard[-len(want):]] == want


try:
    wait_for(lambda: run(wintext, "dialog"), "the dialog")
    wait_for(lambda: heard or (run("xdotool", "key", "shift") and False), "keys forwarded once registered")
    heard.clear()

    # Every press and release, in order, with its keysym and name.
    run("xdotool", "key", "Tab", "shift+Tab")
    wait_for(lambda: len(heard) >= 6, "six key events")
    check([(p, k, n) for p, k, n in heard[:6]] ==
          [(True, 0xFF09, "Tab"), (False, 0xFF09, "Tab"), (True, 0xFFE1, "Shift_L"),
           (True, 0xFE20, "ISO_Left_Tab"), (False, 0xFFE1, "Shift_L"), (False, 0xFF09, "Tab")],
          "the registry hears each press and release, in order: %s" % heard[:6])

    # Consumed: Escape never reaches the dialog. F1 after it (passed) opens the message
    # box, so the dialog was still there: keys reach it in order.
    mode["answer"] = "consume"
    heard.clear()
    run("xdotool", "key", "Escape")
    wait_for(lambda: keys_heard("Escape"), "Escape heard")
    mode["answer"] = "pass"
    run("xdotool", "key", "F1")
    check(wait_for(message_box_shown, "the message box after F1") and program.poll() is None,
          "a consumed Escape never reaches the dialog")
    run("xdotool", "key", "Return")
    wait_for(lambda: not message_box_shown(), "the message box closed")

    # A registry that never answers: keys go through after the deadline, in order. Tab
    # moves the focus to the read-only position text, where space does nothing; were
    # space to overtake Tab, it would press OK and end the dialog.
    mode["answer"] = "silent"
    heard.clear()
    run("xdotool", "key", "--delay", "20", "Tab", "space", "F1")
    check(wait_for(message_box_shown, "F1 through a silent registry") and program.poll() is None,
          "keys go through a silent registry, in order")
    mode["answer"] = "pass"
    run("xdotool", "key", "Return")
    wait_for(lambda: not message_box_shown(), "the message box closed")

    # An answer "consumed" that comes after the deadline: the key has gone through.
    mode["answer"] = "late"
    run("xdotool", "key", "Escape")
    check(wait_for(lambda: program.poll() is not None, "Escape through a late registry"),
          "a key answered too late has gone through: Escape ended the dialog")
finally:
    if program.poll() is None:
        program.terminate()
    program.wait()
    spin(1.0)  # the late answers go out to a program that has gone
    daemon.terminate()
    daemon.wait()
finish()
