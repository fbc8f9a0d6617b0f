// AT-SPI2 events from the window core's notifications: windows shown and hidden,
// focus, activation, states, texts, values, carets and menus. A new text is announced
// as an insertion and the old one's deletion; during a mouse capture (the probe) they are held
// back and the last of each is announced when the capture ends, as a polite live
// region would be, and told as a notification too.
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

// A text that changed is announced as two changes, each with its characters.
void announce_text(HWND h) {
  if (!exposed(h)) return;
  std::string now = well_formed(text_of(h));
  std::string& before = g->texts[h];
  if (now == before) return;
  // Only what offers a Text interface tells of its text (a button's is its name). The
  // new text goes in before the old goes out: a reader that remembers the selection
  // (the whole text, in a focused edit) takes the deletion of just that text for the
  // user's deleting it ("selection deleted"), but learns from the insertion that no
  // text is selected any more.
  if (interfaces_of(h) & kText) {
    const int32_t n = char_count(now);
    if (!now.empty()) emit(h, kObjectEvent, "TextChanged", "insert", 0, n, Any::kString, now);
    if (!before.empty())
      emit(h, kObjectEvent, "TextChanged", "delete", n, char_count(before), Any::kString, before);
  }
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

void value_changed(HWND h) {
  if (!exposed(h)) return;
  emit(h, kObjectEvent, "PropertyChange", "accessible-value", 0, 0);
}

void caret_moved(HWND h) {
  if (!exposed(h) || role_of(h) != kRoleText) return;
  DWORD start = 0, end = 0;
  SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  emit(h, kObjectEvent, "TextCaretMoved", "", static_cast<int32_t>(end), 0);
}

// The words of the reading a capture ended on: each labelled edit whose text it
// changed, by its label, in the dialog's order ("RGB(10)  18 :  52 :  86, 絶対座標 ...").
std::string reading_words(HWND top, const std::set<HWND>& changed) {
  std::string words;
  for (HWND c : children_of(top)) {
    if (!changed.count(c) || role_of(c) != kRoleText) continue;
    const std::string label = name_of(c), text = text_of(c);
    if (label.empty() || text.empty()) continue;
    if (!words.empty()) words += ", ";
    words += label + " " + text;
  }
  return well_formed(words);
}

// A screen reader speaks no text that changed without the user's doing, so the
// reading a probe ended on is also told as a notification, shown once per probe.
void notify_reading(HWND top, const std::set<HWND>& changed) {
  if (!exposed(top)) return;
  const std::string words = reading_words(top, changed);
  if (words.empty()) return;
  const HWND notice = part_handle(top, kNoticePart);
  const bool existed = exposed(notice);
  if (existed) state_changed(notice, "showing", false);
  set_notice(top, words);
  if (!existed)
    emit(top, kObjectEvent, "ChildrenChanged", "add", index_in_parent(notice), 0, Any::kRef, "",
         notice);
  emit(notice, kObjectEvent, "PropertyChange", "accessible-name", 0, 0, Any::kString, words);
  state_changed(notice, "showing", true);
}

void release_held() {
  std::set<HWND> held, values, carets;
  held.swap(g->held);
  values.swap(g->held_values);
  carets.swap(g->held_carets);
  for (HWND h : held)
    if (user::window(h)) announce_text(h);
  for (HWND h : carets)
    if (user::window(h)) caret_moved(h);
  for (HWND h : values)
    if (user::window(h)) value_changed(h);
  std::set<HWND> tops;
  for (HWND h : held)
    if (user::window(h)) tops.insert(user::top_level_of(h));
  for (HWND top : tops) notify_reading(top, held);
}

// The open menu's focus: the menu itself, then the item highlighted.
void menu_focus(HWND h) {
  if (g->menu_focus == h) return;
  if (g->menu_focus && exposed(g->menu_focus)) {
    int part = 0;
    window_of(g->menu_focus, &part);
    if (part) state_changed(g->menu_focus, "selected", false);
    state_changed(g->menu_focus, "focused", false);
  }
  g->menu_focus = h;
  if (!h || !exposed(h)) return;
  int part = 0;
  window_of(h, &part);
  if (part) state_changed(h, "selected", true);
  state_changed(h, "focused", true);
  emit(h, kFocusEvent, "Focus", "", 0, 0);
}

void activation(HWND h, bool active) {
  if (active == (g->active == h)) return;  // told already
  if (active) {
    g->active = h;
  } else if (g->active == h) {
    g->active = nullptr;
  }
  if (!exposed(h)) return;
  emit(h, kWindowEvent, active ? "Activate" : "Deactivate", "", 0, 0);
  state_changed(h, "active", active);
}

void focus_changed(HWND h) {
  if (g->focus == h) return;
  if (g->focus && exposed(g->focus)) state_changed(g->focus, "focused", false);
  g->focus = h;
  // The window core gives a dialog its focus before it tells of the dialog's
  // activation: a reader hears of the window first, then of the focus in it.
  if (HWND top = h ? user::top_level_of(h) : nullptr; top && top != h && GetActiveWindow() == top)
    activation(top, true);
  if (h && exposed(h)) {
    state_changed(h, "focused", true);
    emit(h, kFocusEvent, "Focus", "", 0, 0);
  }
}

}  // namespace

void announce_present() {
  g->active = nullptr;
  if (HWND active = GetActiveWindow()) activation(active, true);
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
      if (w && !w->is_child()) drop_notice(h);
      if (g->menu_focus && window_of(g->menu_focus) == h) g->menu_focus = nullptr;
      if (w && w->is_child() && exposed(w->parent))
        emit(w->parent, kObjectEvent, "ChildrenChanged", "remove", index_in_parent(h), 0, Any::kRef,
             "", h);
      g->texts.erase(h);
      g->held.erase(h);
      g->held_values.erase(h);
      g->held_carets.erase(h);
      if (g->focus == h) g->focus = nullptr;
      if (g->active == h) g->active = nullptr;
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
      activation(h, change == C::kActivated);
      return;
    case C::kCaptureEnded:
      release_held();
      return;
  }
}

void observe_win_event(DWORD event, HWND h, LONG id_object, LONG id_child) {
  if (!g_bus || !user::window(h)) return;
  if (event == EVENT_OBJECT_LOCATIONCHANGE || event == EVENT_OBJECT_TEXTSELECTIONCHANGED) {
    // An edit without the focus shows no caret and no selection: nothing to follow (the
    // dialog manager selects an edit's text just before giving it the focus).
    const user::Window* w = user::window(h);
    if (GetFocus() != h && !(w->style & ES_NOHIDESEL)) return;
    // The edit taking the focus tells of its caret and selection before the window core
    // tells of the focus: the focus is announced first, so that a reader presents the
    // edit as newly focused rather than as a selection within the old focus.
    if (GetFocus() == h && g->focus != h) focus_changed(h);
  }
  switch (event) {
    case EVENT_OBJECT_VALUECHANGE:
      if (GetCapture()) {
        g->held_values.insert(h);
      } else {
        value_changed(h);
      }
      return;
    case EVENT_OBJECT_LOCATIONCHANGE:
      if (id_object != OBJID_CARET) return;
      if (GetCapture()) {
        g->held_carets.insert(h);
      } else {
        caret_moved(h);
      }
      return;
    case EVENT_OBJECT_TEXTSELECTIONCHANGED:
      if (!GetCapture() && exposed(h)) emit(h, kObjectEvent, "TextSelectionChanged", "", 0, 0);
      return;
    case EVENT_SYSTEM_MENUPOPUPSTART:
      menu_focus(h);
      return;
    case EVENT_OBJECT_FOCUS:
      if (id_object == OBJID_CLIENT && id_child > 0 && id_child < kNoticePart)
        menu_focus(part_handle(h, static_cast<int>(id_child)));
      return;
    case EVENT_SYSTEM_MENUPOPUPEND: {
      menu_focus(nullptr);
      // The focus the menu had the keyboard from is the focus again.
      const HWND back = g->focus;
      if (back && exposed(back)) {
        state_changed(back, "focused", true);
        emit(back, kFocusEvent, "Focus", "", 0, 0);
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace atspi
