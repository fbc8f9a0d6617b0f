// Startup notification, the platform's part in the desktop's launch feedback: a launcher
// that sets DESKTOP_STARTUP_ID shows a busy pointer or a "starting" entry until the
// program says it is up. We take the id when the display is opened (and unset the
// variable, so that nothing we might start inherits it), put it on the first managed
// top-level window we map (_NET_STARTUP_ID, which window managers match to the
// launch) and send the launch's "remove" message once that window is mapped. Without
// the variable none of this happens.
#include "platform/x11/x11_startup.h"

#include <X11/Xatom.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/startup_message.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_io.h"

namespace x11 {

namespace {

std::string g_id;            // the launch still to complete; empty when none
std::vector<Xid> g_managed;  // our managed top-level windows, kept only while g_id is set

}  // namespace

void take_startup_id() {
  const char* value = std::getenv("DESKTOP_STARTUP_ID");
  if (!value) return;
  const std::string id = value;
  unsetenv("DESKTOP_STARTUP_ID");
  // An id we cannot send back unchanged is left alone: the launcher times it out.
  if (startup::acceptable_id(id)) g_id = id;
}

void startup_window_created(Xid w) {
  if (!g_id.empty()) g_managed.push_back(w);
}

void startup_window_destroyed(Xid w) {
  for (auto it = g_managed.begin(); it != g_managed.end();)
    it = *it == w ? g_managed.erase(it) : std::next(it);
}

bool startup_before_map(Xid w) {
  Display* d = display();
  if (!d || g_id.empty()) return false;
  bool managed = false;
  for (Xid m : g_managed) managed = managed || m == w;
  if (!managed) return false;
  Atom utf8 = atoms().utf8_string;
  XChangeProperty(d, w, XInternAtom(d, "_NET_STARTUP_ID", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(g_id.data()),
                  static_cast<int>(g_id.size()));
  count_round_trip();  // the atom
  return true;
}

void startup_after_map() {
  Display* d = display();
  if (!d || g_id.empty()) return;
  const char* names[] = {"_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO"};
  Atom types[2];
  XInternAtoms(d, const_cast<char**>(names), 2, False, types);
  count_round_trip();
  // The pieces of one message share a window id of their own, which receivers use to
  // tell messages apart; it may be destroyed as soon as they are sent.
  Window messenger =
      XCreateWindow(d, root(), -100, -100, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
  bool first = true;
  for (const auto& piece : startup::pieces(startup::remove_message(g_id))) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = messenger;
    ev.xclient.message_type = types[first ? 0 : 1];
    ev.xclient.format = 8;
    for (size_t k = 0; k < piece.size(); ++k) ev.xclient.data.b[k] = piece[k];
    XSendEvent(d, root(), False, PropertyChangeMask, &ev);
    first = false;
  }
  XDestroyWindow(d, messenger);
  send_buffered(d);
  g_id.clear();
  g_managed.clear();
}

}  // namespace x11
