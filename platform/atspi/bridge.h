// The parts of the accessibility bridge shared by its files: the state kept while on
// a bus, the object paths of our windows, and the writers and readers of D-Bus
// messages (every string written is made well-formed UTF-8 first: libdbus ends the
// program on anything else). Internal to platform/atspi.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/atspi/text_offsets.h"
#include "platform/atspi/tree.h"
#include "platform/dbus/dbus_library.h"
#include "platform/user/accessibility.h"

namespace atspi {

// The shared bus machinery (platform/dbus), by the names the bridge has always used.
using bus::dbus_library;
using bus::DbusLibrary;

extern const DbusLibrary* D;   // the library, once loaded
extern DBusConnection* g_bus;  // NULL until registered with the registry, and once off the bus
// What the bridge keeps while it is on a bus; made only then, so that a program that
// finds no bus runs no constructor of it at start-up.
struct BridgeState {
  std::string unique;  // our name on the bus
  std::string desktop_name = "org.a11y.atspi.Registry";
  std::string desktop_path = "/org/a11y/atspi/accessible/root";
  int32_t app_id = 0;
  HWND focus = nullptr;                         // the focus last announced
  HWND active = nullptr;                        // the active window last announced
  std::unordered_map<HWND, std::string> texts;  // the texts last announced
  std::set<HWND> held;                          // texts changed during a mouse capture
  std::set<HWND> held_values, held_carets;      // bars and carets moved during one
  HWND menu_focus = nullptr;                    // the open menu or its item last announced
};
extern BridgeState* g;  // made when a bus is found

inline constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";
inline constexpr char kPathPrefix[] = "/org/a11y/atspi/accessible/";
inline constexpr char kNullPath[] = "/org/a11y/atspi/null";
inline constexpr char kCachePath[] = "/org/a11y/atspi/cache";
inline constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
inline constexpr char kComponentIface[] = "org.a11y.atspi.Component";
inline constexpr char kTextIface[] = "org.a11y.atspi.Text";
inline constexpr char kValueIface[] = "org.a11y.atspi.Value";
inline constexpr char kActionIface[] = "org.a11y.atspi.Action";
inline constexpr char kApplicationIface[] = "org.a11y.atspi.Application";
inline constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// The object path of one of our windows (NULL: the application), and back: false for
// anything but the root and the decimal handle of one of our live windows.
std::string path_of(HWND h);
bool window_of_path(const char* path, HWND* out);

class Out {
 public:
  explicit Out(DBusMessage* m) { D->dbus_message_iter_init_append(m, &it_); }
  Out(Out& parent, int type, const char* signature) : parent_(&parent.it_) {
    D->dbus_message_iter_open_container(parent_, type, signature, &it_);
  }
  ~Out() {
    if (parent_) D->dbus_message_iter_close_container(parent_, &it_);
  }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  void s(const std::string& v) {
    std::string t = well_formed(v);
    const char* p = t.c_str();
    D->dbus_message_iter_append_basic(&it_, DBUS_TYPE_STRING, &p);
  }
  void o(const std::string& path) {
    const char* p = path.c_str();
    D->dbus_message_iter_append_basic(&it_, DBUS_TYPE_OBJECT_PATH, &p);
  }
  void i(int32_t v) { D->dbus_message_iter_append_basic(&it_, DBUS_TYPE_INT32, &v); }
  void u(uint32_t v) { D->dbus_message_iter_append_basic(&it_, DBUS_TYPE_UINT32, &v); }
  void n(int16_t v) { D->dbus_message_iter_append_basic(&it_, DBUS_TYPE_INT16, &v); }
  void b(bool v) {
    dbus_bool_t t = v ? TRUE : FALSE;
    D->dbus_message_iter_append_basic(&it_, DBUS_TYPE_BOOLEAN, &t);
  }
  void d(double v) { D->dbus_message_iter_append_basic(&it_, DBUS_TYPE_DOUBLE, &v); }
  void ref(const std::string& name, const std::string& path) {
    Out st(*this, DBUS_TYPE_STRUCT, nullptr);
    st.s(name);
    st.o(path);
  }
  void ref(HWND h) { ref(g->unique, path_of(h)); }
  void null_ref() { ref(std::string(), kNullPath); }
  void parent_ref(HWND h) {
    if (h) {
      ref(parent_of(h));
    } else {
      ref(g->desktop_name, g->desktop_path);
    }
  }
  void empty_dict() { Out a(*this, DBUS_TYPE_ARRAY, "{ss}"); }
  void rect(const RECT& r) { i(r.left), i(r.top), i(r.right - r.left), i(r.bottom - r.top); }

 private:
  DBusMessageIter it_;
  DBusMessageIter* parent_ = nullptr;
};

// Arguments of a call whose signature has been checked already.
class In {
 public:
  explicit In(DBusMessage* m) { ok_ = D->dbus_message_iter_init(m, &it_); }
  int32_t i() { return basic<int32_t>(DBUS_TYPE_INT32); }
  uint32_t u() { return basic<uint32_t>(DBUS_TYPE_UINT32); }
  bool b() { return basic<dbus_bool_t>(DBUS_TYPE_BOOLEAN) != 0; }
  std::string s() {
    const char* p = nullptr;
    if (ok_ && D->dbus_message_iter_get_arg_type(&it_) == DBUS_TYPE_STRING) {
      D->dbus_message_iter_get_basic(&it_, &p);
      D->dbus_message_iter_next(&it_);
    }
    return p ? p : "";
  }
  // A variant holding an int32; false for any other content.
  bool variant_i(int32_t* out) {
    if (!ok_ || D->dbus_message_iter_get_arg_type(&it_) != DBUS_TYPE_VARIANT) return false;
    DBusMessageIter v;
    D->dbus_message_iter_recurse(&it_, &v);
    if (D->dbus_message_iter_get_arg_type(&v) != DBUS_TYPE_INT32) return false;
    D->dbus_message_iter_get_basic(&v, out);
    return true;
  }

 private:
  template <typename T>
  T basic(int type) {
    T v{};
    if (ok_ && D->dbus_message_iter_get_arg_type(&it_) == type) {
      D->dbus_message_iter_get_basic(&it_, &v);
      D->dbus_message_iter_next(&it_);
    }
    return v;
  }
  DBusMessageIter it_;
  bool ok_ = false;
};

// Queues a message (taken) on the accessibility bus; dropped when off it.
void send(DBusMessage* m);
// A method call (taken) on the accessibility bus, answered through the pump within
// timeout_ms (see ReplyHandler, bus_link.h); false, and `done` never called, when off
// the bus.
bool call(DBusMessage* m, int timeout_ms, std::function<void(DBusMessage* reply)> done);

void handle_call(DBusMessage* m);                 // calls.cpp: answers one method call
void observe(user::AccessChange change, HWND h);  // events.cpp: the window core's news
void observe_win_event(DWORD event, HWND h, LONG id_object, LONG id_child);  // and the controls'
// events.cpp: once registered, what a tool that has just found us needs (the active
// window and the focus, which may have come before).
void announce_present();
// keys.cpp: from now on every key goes to the registry's listeners first.
void hear_keys();

}  // namespace atspi
