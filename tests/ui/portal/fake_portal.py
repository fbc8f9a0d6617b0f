"""A screen-cast portal of our own on the test's private session bus, for the consent
flow: it takes org.freedesktop.portal.Desktop, answers ScreenCast's CreateSession,
SelectSources, Start and OpenPipeWireRemote as the real portal does (each of the first
three through a Response signal on the request object), and says on stdout what it was
asked. The user's answer to the dialog is the mode:
  grant    the monitors are shared: one stream, node 42 at 0,0 1280x720
  refuse   the user cancels the dialog (response 1)
  spoof    another peer sends Tinctra a Response that grants everything before the
           portal's own answer, a refusal: the spoof must be ignored
  garbage  the portal's Start answers with streams of the wrong type
  pipewire the monitors are shared for real: one stream, the PipeWire node NODE of the
           PipeWire at SOCKET, the monitor at 0,0 WIDTHxHEIGHT
  fake_portal.py MODE [NODE WIDTH HEIGHT SOCKET]"""
import os
import socket
import sys

from gi.repository import Gio, GLib

mode = sys.argv[1]
PATH = "/org/freedesktop/portal/desktop"
XML = """<node><interface name="org.freedesktop.portal.ScreenCast">
<method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
<method name="SelectSources"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
<method name="Start"><arg type="o" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
<method name="OpenPipeWireRemote"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="h" direction="out"/></method>
<property name="version" type="u" access="read"/>
</interface>
<interface name="org.freedesktop.portal.Session"><method name="Close"/></interface></node>"""
node = Gio.DBusNodeInfo.new_for_xml(XML)
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
loop = GLib.MainLoop()


def say(line):
    print(line, flush=True)


def request_path(sender, options):
    token = options.get("handle_token", "t")
    return "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)


def respond(sender, path, code, results, delay_ms=50):
    def emit():
        bus.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                        GLib.Variant("(ua{sv})", (code, results)))
        return False
    GLib.timeout_add(delay_ms, emit)


def on_call(conn, sender, path, iface, method, params, invocation):
    args = params.unpack()
    if iface == "org.freedesktop.portal.Session":
        say("Close %s" % path)
        invocation.return_value(None)
        return
    if method == "CreateSession":
        options = args[0]
        req = request_path(sender, options)
        say("CreateSession")
        invocation.return_value(GLib.Variant("(o)", (req,)))
        session = "/org/freedesktop/portal/desktop/session/%s/%s" % (
            sender[1:].replace(".", "_"), options.get("session_handle_token", "s"))
        respond(sender, req, 0, {"session_handle": GLib.Variant("s", session)})
    elif method == "SelectSources":
        session, options = args
        req = request_path(sender, options)
        say("SelectSources types=%s multiple=%s cursor_mode=%s persist_mode=%s restore_token=%s" % (
            options.get("types"), options.get("multiple"), options.get("cursor_mode"),
            options.get("persist_mode"), "restore_token" in options))
        invocation.return_value(GLib.Variant("(o)", (req,)))
        respond(sender, req, 0, {})
    elif method == "Start":
        session, parent, options = args
        req = request_path(sender, options)
        say("Start parent=%s" % parent)
        invocation.return_value(GLib.Variant("(o)", (req,)))
        node, size = 42, (1280, 720)
        if mode == "pipewire":
            node, size = int(sys.argv[2]), (int(sys.argv[3]), int(sys.argv[4]))
        streams = GLib.Variant("a(ua{sv})", [(node, {"position": GLib.Variant("(ii)", (0, 0)),
                                                     "size": GLib.Variant("(ii)", size),
                                                     "source_type": GLib.Variant("u", 1)})])
        if mode in ("grant", "pipewire"):
            respond(sender, req, 0, {"streams": streams}, 200)
        elif mode == "refuse":
            respond(sender, req, 1, {}, 200)
        elif mode == "garbage":
            respond(sender, req, 0, {"streams": GLib.Variant("s", "all of them")}, 200)
        elif mode == "spoof":
            other = Gio.DBusConnection.new_for_address_sync(
                os.environ["DBUS_SESSION_BUS_ADDRESS"],
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
            other.emit_signal(sender, req, "org.freedesktop.portal.Request", "Response",
                              GLib.Variant("(ua{sv})", (0, {"streams": streams})))
            other.flush_sync(None)
            say("spoofed")
            respond(sender, req, 1, {}, 300)
    elif method == "OpenPipeWireRemote":
        say("OpenPipeWireRemote")
        if mode == "pipewire":
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.connect(sys.argv[5])
            fd = s.detach()
        else:
            fd, w = os.pipe()
            os.close(w)
        fds = Gio.UnixFDList.new_from_array([fd])
        invocation.return_value_with_unix_fd_list(GLib.Variant("(h)", (0,)), fds)  # owns fd


for iface in node.interfaces:
    bus.register_object(PATH, iface, on_call, None, None)


def acquired(*_):
    say("ready")


Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", 0, acquired, None)
loop.run()
