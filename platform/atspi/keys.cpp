// Keys heard by a screen reader before the program: every press and release goes to
// the registry's device event controller (NotifyListenersSync), which hands it to the
// keystroke listeners (Orca's), and a key a listener consumed (a command of the
// reader's own) never reaches the dialog. The key is held, not the pump: ticks, pings
// and paints go on, later keys wait behind it in order, and a key without an answer
// after kKeyWaitMs goes through unconsumed.
#include <deque>

#include "platform/atspi/bridge.h"
#include "platform/user/accessibility.h"
#include "platform/user/pump.h"

namespace atspi {

namespace {

constexpr int kKeyWaitMs = 200;
// Keys held at most at once: past it the oldest goes through at once (a registry that
// answers nothing meets a user who holds a key down).
constexpr size_t kMaxHeld = 64;

struct Held {
  x11::KeyInput key;
  uint64_t due = 0;
  bool answered = false;
  bool consumed = false;
};

struct Keys {
  std::deque<Held> held;
  uint64_t front_serial = 0;  // the serial of held.front(); a key's serial is its place
  unsigned timer = 0;         // a pump source while keys are held
};
Keys* g_keys = nullptr;

void release_ready(bool force_front = false) {
  Keys& k = *g_keys;
  const uint64_t now = user::now_ms();
  while (!k.held.empty() && (k.held.front().answered || now >= k.held.front().due || force_front)) {
    Held h = std::move(k.held.front());
    k.held.pop_front();
    ++k.front_serial;
    force_front = false;
    if (!h.consumed) user::deliver_key(h.key);
  }
  if (k.held.empty() && k.timer) {
    user::pump_remove_source(k.timer);
    k.timer = 0;
  }
}

void answered(uint64_t serial, DBusMessage* reply) {
  Keys& k = *g_keys;
  if (serial < k.front_serial || serial - k.front_serial >= k.held.size()) return;  // gone by
  Held& h = k.held[static_cast<size_t>(serial - k.front_serial)];
  h.answered = true;
  const char* sig = reply ? D->dbus_message_get_signature(reply) : nullptr;
  if (reply && D->dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN && sig &&
      std::string(sig) == "b") {
    dbus_bool_t consumed = FALSE;
    DBusMessageIter it;
    D->dbus_message_iter_init(reply, &it);
    D->dbus_message_iter_get_basic(&it, &consumed);
    h.consumed = consumed != FALSE;
  }
  release_ready();
}

// The key as the registry's listeners take it: its keysym, keycode, modifier state and
// time, and its text (what it types, else its keysym's name).
DBusMessage* key_message(const x11::KeyInput& key) {
  DBusMessage* m = D->dbus_message_new_method_call(
      g->desktop_name.c_str(), "/org/a11y/atspi/registry/deviceeventcontroller",
      "org.a11y.atspi.DeviceEventController", "NotifyListenersSync");
  if (!m) return nullptr;
  const bool typed =
      !key.text.empty() && static_cast<unsigned char>(key.text[0]) >= 0x20 && key.text[0] != 0x7F;
  Out out(m);
  Out st(out, DBUS_TYPE_STRUCT, nullptr);
  st.u(key.down ? 0 : 1);  // pressed, released
  st.i(static_cast<int32_t>(key.keysym));
  // The registry takes the keycode and the modifiers as 16-bit values (uinnisb), whatever
  // its introspection says.
  st.n(static_cast<int16_t>(key.scan));
  st.n(static_cast<int16_t>(key.state & 0xFFFF));
  st.i(static_cast<int32_t>(key.time));
  st.s(typed ? key.text : key.key_name);
  st.b(typed);
  return m;
}

bool key_filter(const x11::KeyInput& key) {
  if (!g_keys) g_keys = new Keys;
  Keys& k = *g_keys;
  if (!g_bus && k.held.empty()) return false;
  if (k.held.size() >= kMaxHeld) release_ready(true);
  Held h;
  h.key = key;
  h.due = user::now_ms() + kKeyWaitMs;
  const uint64_t serial = k.front_serial + k.held.size();
  k.held.push_back(std::move(h));
  DBusMessage* m = g_bus ? key_message(key) : nullptr;
  if (!m || !call(m, kKeyWaitMs, [serial](DBusMessage* r) { answered(serial, r); })) {
    k.held.back().answered = true;  // off the bus: in turn, unconsumed
  }
  if (!k.timer) {
    user::PumpSource s;
    s.deadline_in = [] {
      if (!g_keys || g_keys->held.empty()) return int64_t{-1};
      const int64_t left =
          static_cast<int64_t>(g_keys->held.front().due) - static_cast<int64_t>(user::now_ms());
      return left > 0 ? left : int64_t{0};
    };
    s.on_deadline = [] { release_ready(); };
    k.timer = user::pump_add_source(std::move(s));
  }
  release_ready();
  return true;
}

}  // namespace

void hear_keys() { user::set_key_filter(key_filter); }

}  // namespace atspi
