// The accessibility bridge's start: finds the accessibility bus, connects to it and
// registers the application with the registry, over libdbus-1 (loaded only when there
// is a bus) and a link that the message pump serves (bus_link.h). calls.cpp answers the
// calls, events.cpp turns the window core's notifications into events. No bus is ever
// waited on: the set-up runs through the pump while the dialog comes up, calls of our
// own are answered by a deadline, and a bus that stalls or stops reading is dropped
// (accessibility is then gone for the run; the program goes on).
#include "platform/atspi/bridge.h"

#include <cstdlib>
#include <cstring>

#include "platform/dbus/bus_link.h"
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

using bus::BusLink;

constexpr int kCallTimeoutMs = 2000;

void stop_observing() {
  user::set_access_observer(nullptr);
  user::set_win_event_observer(nullptr);
}
BusLink* g_link = nullptr;     // the accessibility bus, from its connection on
BusLink* g_session = nullptr;  // the session bus, while its bus launcher is asked

// The first string of a reply whose signature is `signature` ("s" or "(so)").
std::string reply_string(DBusMessage* r, const char* signature, std::string* second = nullptr) {
  std::string s;
  if (!r || D->dbus_message_get_type(r) != DBUS_MESSAGE_TYPE_METHOD_RETURN) return s;
  const char* sig = D->dbus_message_get_signature(r);
  if (!sig || std::strcmp(sig, signature) != 0) return s;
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
  return s;
}

// Off the accessibility bus for the rest of the run: the program goes on without.
void lost() {
  stop_observing();
  g_bus = nullptr;
  g_link = nullptr;
}

// The registry's answer to Embed (or none): from now on events go out.
void registered(DBusMessage* r) {
  if (!g_link) return;
  std::string path;
  std::string name = reply_string(r, "(so)", &path);
  if (!name.empty() && !path.empty() && name.size() <= 255 && path.size() <= 255)
    g->desktop_name = name, g->desktop_path = path;
  g_bus = g_link->connection();
  announce_present();
}

void on_bus() {
  g->unique = g_link->unique();
  DBusMessage* m = D->dbus_message_new_method_call("org.a11y.atspi.Registry", kRootPath,
                                                   "org.a11y.atspi.Socket", "Embed");
  if (m) {
    Out out(m);
    out.ref(nullptr);
  }
  if (!g_link->call(m, kCallTimeoutMs, registered)) {
    BusLink* link = g_link;
    lost();
    link->close();
  }
}

void join(const std::string& address) {
  g_link = BusLink::open(address, BusLink::Handlers{on_bus, lost, handle_call, nullptr});
  if (!g_link) stop_observing();
}

// The accessibility bus's address from its launcher on the session bus.
void ask_launcher() {
  DBusMessage* m = D->dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                   "GetAddress");
  const bool asked = g_session->call(m, kCallTimeoutMs, [](DBusMessage* r) {
    std::string address = reply_string(r, "s");
    if (g_session) g_session->close();
    g_session = nullptr;
    if (!address.empty()) {
      join(address);
    } else {
      stop_observing();
    }
  });
  if (!asked) {
    g_session->close();
    g_session = nullptr;
    stop_observing();
  }
}

}  // namespace

void send(DBusMessage* m) {
  if (!m) return;
  if (g_link) {
    g_link->send(m);
  } else {
    D->dbus_message_unref(m);
  }
}

bool call(DBusMessage* m, int timeout_ms, std::function<void(DBusMessage*)> done) {
  if (!g_link) {
    if (m) D->dbus_message_unref(m);
    return false;
  }
  return g_link->call(m, timeout_ms, std::move(done));
}

}  // namespace atspi

namespace user {

// Looks for an accessibility bus, as assistive-technology clients do: AT_SPI_BUS_ADDRESS,
// then the root window's AT_SPI_BUS, then the bus launcher on the session bus.
// NO_AT_BRIDGE=1 keeps the program off the bus, as it does toolkits. Nothing here waits
// for a bus: connecting, authenticating, Hello and registering go on through the pump
// while the dialog comes up, and the window core's news is kept meanwhile (events go out
// once registered).
void accessibility_start() {
  using namespace atspi;
  const char* off = std::getenv("NO_AT_BRIDGE");
  if (off && std::strcmp(off, "1") == 0) return;
  std::string address;
  if (const char* e = std::getenv("AT_SPI_BUS_ADDRESS"); e && *e) address = e;
  if (address.empty()) address = x11::accessibility_bus_address();
  const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::string session = env ? env : "";
  if (address.empty() && session.empty()) return;  // no bus: nothing at all
  if (!(D = dbus_library())) return;
  if (!g) g = new BridgeState;
  user::set_access_observer(observe);
  user::set_win_event_observer(observe_win_event);
  hear_keys();
  // The connection is opened once the pump first waits, after the dialog has been made
  // and shown: even its connect() is not on the way to the first paint.
  static unsigned start = 0;
  user::PumpSource s;
  s.deadline_in = [] { return int64_t{0}; };
  s.on_deadline = [address, session] {
    user::pump_remove_source(start);
    if (!address.empty()) return join(address);
    g_session = BusLink::open(session, BusLink::Handlers{ask_launcher,
                                                         [] {
                                                           g_session = nullptr;
                                                           stop_observing();
                                                         },
                                                         nullptr, nullptr});
    if (!g_session) stop_observing();
  };
  start = user::pump_add_source(std::move(s));
}

}  // namespace user
