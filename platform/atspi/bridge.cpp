// The accessibility bridge's connection: finds the accessibility bus, registers the
// application with the registry and serves the bus's socket as one more source of the
// message pump, over libdbus-1 (loaded only when there is a bus). calls.cpp answers
// the calls, events.cpp turns the window core's notifications into events. A client
// is never waited on: the number of messages served per wake-up is capped, so that X
// events are not starved, and calls of our own wait at most two seconds.
#include "platform/atspi/bridge.h"

#include <cstdlib>
#include <cstring>

#include "platform/user/pump.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace atspi {

const DbusLibrary* D = nullptr;
DBusConnection* g_bus = nullptr;
BridgeState* g = nullptr;

std::string path_of(HWND h) {
  return h ? kPathPrefix + std::to_string(reinterpret_cast<uintptr_t>(h)) : kRootPath;
}

// The window a path names: false for anything but the root and the decimal handle of
// one of our live windows.
bool window_of_path(const char* path, HWND* out) {
  if (std::strcmp(path, kRootPath) == 0) {
    *out = nullptr;
    return true;
  }
  const size_t n = std::strlen(kPathPrefix);
  if (std::strncmp(path, kPathPrefix, n) != 0) return false;
  const char* digits = path + n;
  const size_t len = std::strlen(digits);
  if (len == 0 || len > 15) return false;
  uintptr_t v = 0;
  for (const char* p = digits; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<uintptr_t>(*p - '0');
  }
  HWND h = reinterpret_cast<HWND>(v);
  int part = 0;
  HWND w = window_of(h, &part);
  if (!w || !user::window(w) || part_handle(w, part) != h) return false;
  *out = h;
  return true;
}

namespace {

unsigned g_source = 0;  // our socket in the pump
constexpr int kCallTimeoutMs = 2000;
constexpr int kMessagesPerWake = 64;

void shut_down() {
  user::set_access_observer(nullptr);
  user::set_win_event_observer(nullptr);
  if (g_source) user::pump_remove_source(g_source);
  g_source = 0;
  if (g_bus) {
    D->dbus_connection_close(g_bus);
    D->dbus_connection_unref(g_bus);
  }
  g_bus = nullptr;
}

void serve() {
  if (!g_bus) return;
  if (!D->dbus_connection_read_write(g_bus, 0) || !D->dbus_connection_get_is_connected(g_bus)) {
    shut_down();
    return;
  }
  for (int n = 0; n < kMessagesPerWake; ++n) {
    DBusMessage* m = D->dbus_connection_pop_message(g_bus);
    if (!m) break;
    if (D->dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) handle_call(m);
    D->dbus_message_unref(m);
    if (!g_bus) return;
  }
  D->dbus_connection_flush(g_bus);
}

bool buffered() {
  return g_bus && D->dbus_connection_get_dispatch_status(g_bus) == DBUS_DISPATCH_DATA_REMAINS;
}

// A call that waits at most kCallTimeoutMs; the reply (to unref) or NULL.
DBusMessage* call(DBusConnection* c, DBusMessage* m) {
  if (!m) return nullptr;
  DBusError e;
  D->dbus_error_init(&e);
  DBusMessage* r = D->dbus_connection_send_with_reply_and_block(c, m, kCallTimeoutMs, &e);
  D->dbus_message_unref(m);
  D->dbus_error_free(&e);
  return r;
}

// The first string of a reply whose signature starts with one ("s" or "(so)").
std::string reply_string(DBusMessage* r, const char* signature, std::string* second = nullptr) {
  std::string s;
  if (!r) return s;
  const char* sig = D->dbus_message_get_signature(r);
  if (sig && std::strcmp(sig, signature) == 0) {
    DBusMessageIter it, st;
    D->dbus_message_iter_init(r, &it);
    const char* p = nullptr;
    if (signature[0] == '(') {
      D->dbus_message_iter_recurse(&it, &st);
      D->dbus_message_iter_get_basic(&st, &p);
      s = p ? p : "";
      D->dbus_message_iter_next(&st);
      D->dbus_message_iter_get_basic(&st, &p);
      if (second) *second = p ? p : "";
    } else {
      D->dbus_message_iter_get_basic(&it, &p);
      s = p ? p : "";
    }
  }
  D->dbus_message_unref(r);
  return s;
}

// Opens a private connection and says Hello with a bounded wait (dbus_bus_register
// would wait 25 s on a bus that does not answer).
DBusConnection* open_bus(const std::string& address, std::string* unique) {
  DBusError e;
  D->dbus_error_init(&e);
  DBusConnection* c = D->dbus_connection_open_private(address.c_str(), &e);
  D->dbus_error_free(&e);
  if (!c) return nullptr;
  D->dbus_connection_set_exit_on_disconnect(c, FALSE);
  D->dbus_connection_set_max_received_size(c, 1 << 20);
  *unique = reply_string(call(c, D->dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                                 DBUS_INTERFACE_DBUS, "Hello")),
                         "s");
  if (unique->empty() || unique->size() > 255 || (*unique)[0] != ':') {
    D->dbus_connection_close(c);
    D->dbus_connection_unref(c);
    return nullptr;
  }
  return c;
}

// The accessibility bus's address from its launcher on the session bus.
std::string ask_session_bus(const char* session) {
  std::string unique;
  DBusConnection* c = open_bus(session, &unique);
  if (!c) return std::string();
  std::string a =
      reply_string(call(c, D->dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                           "org.a11y.Bus", "GetAddress")),
                   "s");
  D->dbus_connection_close(c);
  D->dbus_connection_unref(c);
  return a.size() <= 1024 ? a : std::string();
}

}  // namespace

}  // namespace atspi

namespace user {

// Looks for an accessibility bus, as assistive-technology clients do: AT_SPI_BUS_ADDRESS,
// then the root window's AT_SPI_BUS, then the bus launcher on the session bus.
// NO_AT_BRIDGE=1 keeps the program off the bus, as it does toolkits.
void accessibility_start() {
  using namespace atspi;
  const char* off = std::getenv("NO_AT_BRIDGE");
  if (off && std::strcmp(off, "1") == 0) return;
  std::string address;
  if (const char* e = std::getenv("AT_SPI_BUS_ADDRESS"); e && *e) address = e;
  if (address.empty()) address = x11::accessibility_bus_address();
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address.empty() && !(session && *session)) return;  // no bus: nothing at all
  if (!(D = dbus_library())) return;
  if (address.empty()) address = ask_session_bus(session);
  if (address.empty()) return;
  if (!g) g = new BridgeState;
  g_bus = open_bus(address, &g->unique);
  if (!g_bus) return;
  DBusMessage* m = D->dbus_message_new_method_call("org.a11y.atspi.Registry", kRootPath,
                                                   "org.a11y.atspi.Socket", "Embed");
  if (m) {
    Out out(m);
    out.ref(nullptr);
  }
  std::string path;
  std::string name = reply_string(call(g_bus, m), "(so)", &path);
  if (!name.empty() && !path.empty()) g->desktop_name = name, g->desktop_path = path;
  int fd = -1;
  if (!D->dbus_connection_get_unix_fd(g_bus, &fd) || fd < 0) {
    shut_down();
    return;
  }
  // Messages already read from the socket (during the calls above, or past the cap of
  // one wake-up) do not wake poll(): they are a deadline due at once.
  user::PumpSource s;
  s.fd = fd;
  s.on_readable = serve;
  s.deadline_in = [] {
    // Events sent since the last wake-up that the socket did not take at once go out
    // before the pump sleeps.
    if (g_bus && D->dbus_connection_has_messages_to_send(g_bus)) D->dbus_connection_flush(g_bus);
    return buffered() ? int64_t{0} : int64_t{-1};
  };
  s.on_deadline = serve;
  g_source = user::pump_add_source(std::move(s));
  user::set_access_observer(observe);
  user::set_win_event_observer(observe_win_event);
}

}  // namespace user
