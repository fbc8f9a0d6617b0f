// AT-SPI2 events from the window core's notifications: windows shown and hidden,
// focus, activation, states and texts. Texts are announced as toolkits do (the old
// text deleted, the new inserted); during a mouse capture (the probe) they are held
// back and the last of each is announced when the capture ends, as a polite live
// region would be.
#include "platform/atspi/bridge.h"
#include "platform/user/window.h"

namespace atspi {

namespace {

enum class Any { kNone, kInt, kString, kRef };

// One AT-SPI2 event: signature siiva{sv} (detail, detail1, detail2, any_data, properties).
void emit(HWND source, const char* iface, const char* member, const char* detail, int32_t d1,
          int32_t d2, Any kind = Any::kNone, const std::string& text = std::string(),
          HWND ref = nullptr) {
  if (!g_bus) return;
  DBusMessage* m = D->dbus_message_new_signal(path_of(source).c_str(), iface, member);
  if (!m) return;
  {
    Out out(m);
    out.s(detail);
    out.i(d1);
    out.i(d2);
    switch (kind) {
      case Any::kString: {
        Out v(out, DBUS_TYPE_VARIANT, "s");
        v.s(text);
        break;
      }
      case Any::kRef: {
        Out v(out, DBUS_TYPE_VARIANT, "(so)");
        v.ref(ref);
        break;
      }
      default: {
        Out v(out, DBUS_TYPE_VARIANT, "i");
        v.i(0);
        break;
      }
    }
    Out props(out, DBUS_TYPE_ARRAY, "{sv}");
  }
  send(m);
}

constexpr char kObjectEvent[] = "org.a11y.atspi.Event.Object";
constexpr char kWindowEvent[] = "org.a11y.atspi.Event.Window";
constexpr char kFocusEvent[] = "org.a11y.atspi.Event.Focus";

void state_changed(HWND h, const char* state, bool on) {
  emit(h, kObjectEvent, "StateChanged", state, on ? 1 : 0, 0);
}

// A text that changed is announced as AT-SPI2 toolkits do: the old text deleted, the
// new one inserted, each with its characters.
void announce_text(HWND h) {
  if (!exposed(h)) return;
  std::string now = well_formed(text_of(h));
  std::string& before = g->texts[h];
  if (now == before) return;
  if (!before.empty())
    emit(h, kObjectEvent, "TextChanged", "delete", 0, char_count(before), Any::kString, before);
  if (!now.empty())
    emit(h, kObjectEvent, "TextChanged", "insert", 0, char_count(now), Any::kString, now);
  before = now;
  uint32_t role = role_of(h);
  if (role == kRolePushButton || role == kRoleLabel)
    emit(h, kObjectEvent, "PropertyChange", "accessible-name", 0, 0, Any::kString, name_of(h));
}

void text_changed(HWND h) {
  const user::Window* w = user::window(h);
  if (!w) return;
  if (!w->is_child()) {
    if (exposed(h))
      emit(h, kObjectEvent, "PropertyChange", "accessible-name", 0, 0, Any::kString, w->text);
    return;
  }
  // During a drag (the probe) the readings change ten times a second: like a polite
  // live region, only the reading in place when the capture ends is announced.
  if (GetCapture()) {
    g->held.insert(h);
    return;
  }
  announce_text(h);
}

void release_held() {
  std::set<HWND> held;
  held.swap(g->held);
  for (HWND h : held)
    if (user::window(h)) announce_text(h);
}

void focus_changed(HWND h) {
  if (g->focus == h) return;
  if (g->focus && exposed(g->focus)) state_changed(g->focus, "focused", false);
  g->focus = h;
  if (h && exposed(h)) {
    state_changed(h, "focused", true);
    emit(h, kFocusEvent, "Focus", "", 0, 0);
  }
}

}  // namespace

void announce_present() {
  HWND active = GetActiveWindow();
  if (active && exposed(active)) {
    emit(active, kWindowEvent, "Activate", "", 0, 0);
    state_changed(active, "active", true);
  }
  HWND focus = g->focus;
  g->focus = nullptr;
  focus_changed(focus);
}

void observe(user::AccessChange change, HWND h) {
  using C = user::AccessChange;
  const user::Window* w = user::window(h);
  switch (change) {
    case C::kCreated:
      if (!w) return;
      g->texts[h] = well_formed(text_of(h));
      if (w->is_child() && exposed(w->parent))
        emit(w->parent, kObjectEvent, "ChildrenChanged", "add", index_in_parent(h), 0, Any::kRef,
             "", h);
      return;
    case C::kDestroying:
      if (w && w->is_child() && exposed(w->parent))
        emit(w->parent, kObjectEvent, "ChildrenChanged", "remove", index_in_parent(h), 0, Any::kRef,
             "", h);
      g->texts.erase(h);
      g->held.erase(h);
      if (g->focus == h) g->focus = nullptr;
      return;
    case C::kShown:
    case C::kHidden: {
      if (!w) return;
      const bool shown = change == C::kShown;
      if (!w->is_child()) {
        emit(nullptr, kObjectEvent, "ChildrenChanged", shown ? "add" : "remove",
             shown ? index_in_parent(h) : -1, 0, Any::kRef, "", h);
        emit(h, kWindowEvent, shown ? "Create" : "Destroy", "", 0, 0);
      } else if (exposed(w->parent)) {
        state_changed(h, "showing", shown);
        state_changed(h, "visible", shown);
      }
      return;
    }
    case C::kEnabled:
      if (w && exposed(h)) {
        state_changed(h, "enabled", w->enabled_bit());
        state_changed(h, "sensitive", w->enabled_bit());
      }
      return;
    case C::kText:
      text_changed(h);
      return;
    case C::kFocus:
      focus_changed(h);
      return;
    case C::kActivated:
    case C::kDeactivated:
      if (!exposed(h)) return;
      emit(h, kWindowEvent, change == C::kActivated ? "Activate" : "Deactivate", "", 0, 0);
      state_changed(h, "active", change == C::kActivated);
      return;
    case C::kCaptureEnded:
      release_held();
      return;
  }
}

}  // namespace atspi
