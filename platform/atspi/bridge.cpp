// The accessibility bridge: finds the accessibility bus, registers the application
// with the registry and serves AT-SPI2 for our windows, over libdbus-1 (loaded only
// when there is a bus). The bus's socket is one more source of the message pump;
// the window core's notifications (platform/user/accessibility.h) become AT-SPI2
// events. Everything a client sends is checked: the signature of every call must be
// the method's exactly, every index and offset is bounded, and the number of
// messages served per wake-up is capped so that X events are never starved.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/atspi/dbus_library.h"
#include "platform/atspi/text_offsets.h"
#include "platform/atspi/tree.h"
#include "platform/user/accessibility.h"
#include "platform/user/pump.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace atspi {

namespace {

const DbusLibrary* D = nullptr;
DBusConnection* g_bus = nullptr;
unsigned g_source = 0;  // our socket in the pump
std::string g_unique;   // our name on the bus
std::string g_desktop_name = "org.a11y.atspi.Registry",
            g_desktop_path = "/org/a11y/atspi/accessible/root";
int32_t g_app_id = 0;
HWND g_focus = nullptr;                         // the focus last announced
std::unordered_map<HWND, std::string> g_texts;  // the texts last announced
std::set<HWND> g_held;                          // texts changed during a mouse capture

constexpr int kCallTimeoutMs = 2000;
constexpr int kMessagesPerWake = 64;
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";
constexpr char kPathPrefix[] = "/org/a11y/atspi/accessible/";
constexpr char kNullPath[] = "/org/a11y/atspi/null";
constexpr char kCachePath[] = "/org/a11y/atspi/cache";
constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kComponentIface[] = "org.a11y.atspi.Component";
constexpr char kTextIface[] = "org.a11y.atspi.Text";
constexpr char kValueIface[] = "org.a11y.atspi.Value";
constexpr char kActionIface[] = "org.a11y.atspi.Action";
constexpr char kApplicationIface[] = "org.a11y.atspi.Application";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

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
  if (!h || !user::window(h)) return false;
  *out = h;
  return true;
}

// ---------------------------------------------------------------- writing messages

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
  void ref(HWND h) { ref(g_unique, path_of(h)); }
  void null_ref() { ref(std::string(), kNullPath); }
  void parent_ref(HWND h) {
    if (h) {
      ref(parent_of(h));
    } else {
      ref(g_desktop_name, g_desktop_path);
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

void send(DBusMessage* m) {
  if (!m) return;
  D->dbus_connection_send(g_bus, m, nullptr);
  D->dbus_message_unref(m);
}

// ---------------------------------------------------------------- events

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
  std::string& before = g_texts[h];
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
    g_held.insert(h);
    return;
  }
  announce_text(h);
}

void release_held() {
  std::set<HWND> held;
  held.swap(g_held);
  for (HWND h : held)
    if (user::window(h)) announce_text(h);
}

void focus_changed(HWND h) {
  if (g_focus == h) return;
  if (g_focus && exposed(g_focus)) state_changed(g_focus, "focused", false);
  g_focus = h;
  if (h && exposed(h)) {
    state_changed(h, "focused", true);
    emit(h, kFocusEvent, "Focus", "", 0, 0);
  }
}

void observe(user::AccessChange change, HWND h) {
  using C = user::AccessChange;
  const user::Window* w = user::window(h);
  switch (change) {
    case C::kCreated:
      if (!w) return;
      g_texts[h] = well_formed(text_of(h));
      if (w->is_child() && exposed(w->parent))
        emit(w->parent, kObjectEvent, "ChildrenChanged", "add", index_in_parent(h), 0, Any::kRef,
             "", h);
      return;
    case C::kDestroying:
      if (w && w->is_child() && exposed(w->parent))
        emit(w->parent, kObjectEvent, "ChildrenChanged", "remove", index_in_parent(h), 0, Any::kRef,
             "", h);
      g_texts.erase(h);
      g_held.erase(h);
      if (g_focus == h) g_focus = nullptr;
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

// ---------------------------------------------------------------- properties

struct Property {
  unsigned iface;  // 0: Accessible
  const char* name;
  const char* signature;
};
constexpr unsigned kAccessibleBit = 0x100;
const Property kPropertyTable[] = {
    {kAccessibleBit, "Name", "s"},      {kAccessibleBit, "Description", "s"},
    {kAccessibleBit, "Parent", "(so)"}, {kAccessibleBit, "ChildCount", "i"},
    {kAccessibleBit, "Locale", "s"},    {kAccessibleBit, "AccessibleId", "s"},
    {kAccessibleBit, "HelpText", "s"},  {kApplication, "ToolkitName", "s"},
    {kApplication, "Version", "s"},     {kApplication, "AtspiVersion", "s"},
    {kApplication, "Id", "i"},          {kText, "CharacterCount", "i"},
    {kText, "CaretOffset", "i"},        {kValue, "MinimumValue", "d"},
    {kValue, "MaximumValue", "d"},      {kValue, "MinimumIncrement", "d"},
    {kValue, "CurrentValue", "d"},      {kValue, "Text", "s"},
    {kAction, "NActions", "i"},
};

unsigned iface_bit(const std::string& name) {
  if (name == kAccessible) return kAccessibleBit;
  if (name == kComponentIface) return kComponent;
  if (name == kTextIface) return kText;
  if (name == kValueIface) return kValue;
  if (name == kActionIface) return kAction;
  if (name == kApplicationIface) return kApplication;
  return 0;
}

bool offers(HWND h, unsigned bit) { return bit == kAccessibleBit || (interfaces_of(h) & bit); }

int32_t caret_of(HWND h, int32_t* sel_start = nullptr) {
  if (role_of(h) != kRoleText) return 0;
  DWORD start = 0, end = 0;
  SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const int32_t count = char_count(text_of(h));
  if (sel_start) *sel_start = std::min<int32_t>(static_cast<int32_t>(start), count);
  return std::min<int32_t>(static_cast<int32_t>(end), count);
}

void bar_range(HWND h, int* low, int* high, int* pos) {
  int pair[2] = {0, 100};
  SendMessage(h, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(pair));
  *low = pair[0], *high = pair[1];
  *pos = static_cast<int>(SendMessage(h, PBM_GETPOS, 0, 0));
}

void write_value(Out& v, HWND h, const Property& p) {
  const std::string n = p.name;
  if (n == "Name") return v.s(name_of(h));
  if (n == "Description") return v.s(description_of(h));
  if (n == "Parent") return v.parent_ref(h);
  if (n == "ChildCount") return v.i(static_cast<int32_t>(children_of(h).size()));
  if (n == "Locale") return v.s("ja_JP");
  if (n == "AccessibleId") {
    const user::Window* w = user::window(h);
    return v.s(w && w->is_child() ? std::to_string(w->id) : std::string());
  }
  if (n == "HelpText") return v.s("");
  if (n == "ToolkitName") return v.s("tinctra");
  if (n == "Version") return v.s(TINCTRA_VERSION);
  if (n == "AtspiVersion") return v.s("2.1");
  if (n == "Id") return v.i(g_app_id);
  if (n == "CharacterCount") return v.i(char_count(text_of(h)));
  if (n == "CaretOffset") return v.i(caret_of(h));
  int low, high, pos;
  bar_range(h, &low, &high, &pos);
  if (n == "MinimumValue") return v.d(low);
  if (n == "MaximumValue") return v.d(high);
  if (n == "MinimumIncrement") return v.d(1);
  if (n == "CurrentValue") return v.d(pos);
  if (n == "Text") return v.s(std::to_string(pos));
  if (n == "NActions") return v.i(1);
}

const Property* find_property(HWND h, unsigned bit, const std::string& name) {
  for (const Property& p : kPropertyTable)
    if (p.iface == bit && name == p.name && offers(h, bit)) return &p;
  return nullptr;
}

// ---------------------------------------------------------------- calls

struct Call {
  DBusMessage* msg = nullptr;
  HWND target = nullptr;
  std::string member, signature;
  DBusMessage* reply = nullptr;
  const char* error = nullptr;  // an error name instead of a reply

  bool is(const char* name, const char* sig) {
    if (member != name) return false;
    if (signature != sig) {
      error = DBUS_ERROR_INVALID_ARGS;
      return false;
    }
    return true;
  }
  Out& out() {
    if (!reply) {
      reply = D->dbus_message_new_method_return(msg);
      out_.reset(reply ? new Out(reply) : nullptr);
    }
    return *out_;
  }
  std::unique_ptr<Out> out_;
};

constexpr uint32_t kScreen = 0, kWindowCoords = 1, kParentCoords = 2;

RECT in_coords(HWND h, uint32_t coords) {
  RECT r = extents_on_root(h);
  HWND base = coords == kWindowCoords   ? user::top_level_of(h)
              : coords == kParentCoords ? parent_of(h)
                                        : nullptr;
  if (base && coords != kScreen) {
    RECT b = extents_on_root(base);
    r.left -= b.left, r.right -= b.left, r.top -= b.top, r.bottom -= b.top;
  }
  return r;
}

bool contains(const RECT& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

HWND deepest_at(HWND h, int32_t x, int32_t y, uint32_t coords) {
  for (HWND c : children_of(h)) {
    const user::Window* w = user::window(c);
    if (w && w->visible_bit() && contains(in_coords(c, coords), x, y))
      return deepest_at(c, x, y, coords);
  }
  return h;
}

bool accessible_call(Call& c) {
  HWND h = c.target;
  if (c.is("GetChildAtIndex", "i")) {
    int32_t i = In(c.msg).i();
    std::vector<HWND> kids = children_of(h);
    if (i >= 0 && static_cast<size_t>(i) < kids.size()) {
      c.out().ref(kids[static_cast<size_t>(i)]);
    } else {
      c.out().null_ref();
    }
  } else if (c.is("GetChildren", "")) {
    Out a(c.out(), DBUS_TYPE_ARRAY, "(so)");
    for (HWND k : children_of(h)) a.ref(k);
  } else if (c.is("GetIndexInParent", "")) {
    c.out().i(index_in_parent(h));
  } else if (c.is("GetRelationSet", "")) {
    Out a(c.out(), DBUS_TYPE_ARRAY, "(ua(so))");
    for (const Relation& r : relations_of(h)) {
      Out st(a, DBUS_TYPE_STRUCT, nullptr);
      st.u(r.type);
      Out targets(st, DBUS_TYPE_ARRAY, "(so)");
      for (HWND t : r.targets) targets.ref(t);
    }
  } else if (c.is("GetRole", "")) {
    c.out().u(role_of(h));
  } else if (c.is("GetRoleName", "") || c.is("GetLocalizedRoleName", "")) {
    c.out().s(role_name(role_of(h)));
  } else if (c.is("GetState", "")) {
    uint32_t words[2];
    states_of(h, words);
    Out a(c.out(), DBUS_TYPE_ARRAY, "u");
    a.u(words[0]);
    a.u(words[1]);
  } else if (c.is("GetAttributes", "")) {
    c.out().empty_dict();
  } else if (c.is("GetApplication", "")) {
    c.out().ref(nullptr);
  } else if (c.is("GetInterfaces", "")) {
    Out a(c.out(), DBUS_TYPE_ARRAY, "s");
    a.s(kAccessible);
    unsigned f = interfaces_of(h);
    if (f & kApplication) a.s(kApplicationIface);
    if (f & kComponent) a.s(kComponentIface);
    if (f & kText) a.s(kTextIface);
    if (f & kValue) a.s(kValueIface);
    if (f & kAction) a.s(kActionIface);
  } else {
    return false;
  }
  return true;
}

bool component_call(Call& c) {
  HWND h = c.target;
  auto coords_ok = [&](uint32_t t) {
    if (t <= kParentCoords) return true;
    c.error = DBUS_ERROR_INVALID_ARGS;
    return false;
  };
  if (c.is("Contains", "iiu")) {
    In in(c.msg);
    int32_t x = in.i(), y = in.i();
    uint32_t t = in.u();
    if (coords_ok(t)) c.out().b(contains(in_coords(h, t), x, y));
  } else if (c.is("GetAccessibleAtPoint", "iiu")) {
    In in(c.msg);
    int32_t x = in.i(), y = in.i();
    uint32_t t = in.u();
    if (!coords_ok(t)) return true;
    if (contains(in_coords(h, t), x, y)) {
      HWND at = deepest_at(h, x, y, t);
      if (at == h) {
        c.out().null_ref();
      } else {
        c.out().ref(at);
      }
    } else {
      c.out().null_ref();
    }
  } else if (c.is("GetExtents", "u")) {
    uint32_t t = In(c.msg).u();
    if (!coords_ok(t)) return true;
    Out st(c.out(), DBUS_TYPE_STRUCT, nullptr);
    st.rect(in_coords(h, t));
  } else if (c.is("GetPosition", "u")) {
    uint32_t t = In(c.msg).u();
    if (!coords_ok(t)) return true;
    RECT r = in_coords(h, t);
    c.out().i(r.left);
    c.out().i(r.top);
  } else if (c.is("GetSize", "")) {
    RECT r = extents_on_root(h);
    c.out().i(r.right - r.left);
    c.out().i(r.bottom - r.top);
  } else if (c.is("GetLayer", "")) {
    c.out().u(parent_of(h) ? 3 : 7);  // widget, window
  } else if (c.is("GetMDIZOrder", "")) {
    c.out().n(-1);
  } else if (c.is("GrabFocus", "")) {
    uint32_t words[2];
    states_of(h, words);
    const bool focusable = words[0] & (1u << kStateFocusable);
    if (focusable) SetFocus(h);
    c.out().b(focusable && GetFocus() == h);
  } else if (c.is("GetAlpha", "")) {
    c.out().d(1.0);
  } else if (c.is("SetExtents", "iiiiu") || c.is("SetPosition", "iiu") || c.is("SetSize", "ii") ||
             c.is("ScrollTo", "u") || c.is("ScrollToPoint", "uii")) {
    c.out().b(false);  // our controls are placed by their dialog
  } else {
    return false;
  }
  return true;
}

// Boundary types of the Text interface's GetText*Offset calls, and granularities of
// GetStringAtOffset.
bool unit_of_boundary(uint32_t boundary, Unit* unit) {
  if (boundary > 6) return false;
  *unit = boundary == 0 ? Unit::kChar : boundary <= 2 ? Unit::kWord : Unit::kLine;
  return true;
}
bool unit_of_granularity(uint32_t g, Unit* unit) {
  if (g > 4) return false;
  *unit = g == 0 ? Unit::kChar : g == 1 ? Unit::kWord : Unit::kLine;
  return true;
}

// Where a character lies: the control's width shared out among its characters (the
// texts are short, one line, and centred or left-aligned: a reader's magnifier only
// needs the neighbourhood).
RECT char_box(HWND h, int32_t start, int32_t end, uint32_t coords) {
  RECT r = in_coords(h, coords);
  const int32_t n = std::max(1, char_count(text_of(h)));
  const long w = r.right - r.left;
  start = std::max(0, std::min(start, n)), end = std::max(start, std::min(end, n));
  return RECT{r.left + w * start / n, r.top, r.left + w * end / n, r.bottom};
}

bool text_call(Call& c) {
  HWND h = c.target;
  const std::string text = well_formed(text_of(h));
  const int32_t count = char_count(text);
  auto reply_unit = [&](int32_t offset, Unit u, int which) {
    int32_t a, b;
    unit_at(text, offset, u, which, &a, &b);
    c.out().s(char_range(text, a, b));
    c.out().i(a);
    c.out().i(b);
  };
  Unit unit;
  if (c.is("GetText", "ii")) {
    In in(c.msg);
    int32_t a = in.i(), b = in.i();
    c.out().s(char_range(text, a, b));
  } else if (c.is("SetCaretOffset", "i")) {
    int32_t at = std::max(0, std::min(In(c.msg).i(), count));
    if (role_of(h) == kRoleText) SendMessage(h, EM_SETSEL, static_cast<WPARAM>(at), at);
    c.out().b(role_of(h) == kRoleText);
  } else if (c.is("GetTextBeforeOffset", "iu") || c.is("GetTextAtOffset", "iu") ||
             c.is("GetTextAfterOffset", "iu")) {
    In in(c.msg);
    int32_t offset = in.i();
    if (!unit_of_boundary(in.u(), &unit)) {
      c.error = DBUS_ERROR_INVALID_ARGS;
      return true;
    }
    reply_unit(offset, unit,
               c.member == "GetTextBeforeOffset"  ? -1
               : c.member == "GetTextAfterOffset" ? 1
                                                  : 0);
  } else if (c.is("GetStringAtOffset", "iu")) {
    In in(c.msg);
    int32_t offset = in.i();
    if (!unit_of_granularity(in.u(), &unit)) {
      c.error = DBUS_ERROR_INVALID_ARGS;
      return true;
    }
    reply_unit(offset, unit, 0);
  } else if (c.is("GetCharacterAtOffset", "i")) {
    c.out().i(static_cast<int32_t>(char_at(text, In(c.msg).i())));
  } else if (c.is("GetAttributeValue", "is")) {
    c.out().s("");
  } else if (c.is("GetAttributes", "i") || c.is("GetAttributeRun", "ib")) {
    c.out().empty_dict();
    c.out().i(0);
    c.out().i(count);
  } else if (c.is("GetDefaultAttributes", "") || c.is("GetDefaultAttributeSet", "")) {
    c.out().empty_dict();
  } else if (c.is("GetCharacterExtents", "iu")) {
    In in(c.msg);
    int32_t at = in.i();
    uint32_t t = in.u();
    if (t > kParentCoords) {
      c.error = DBUS_ERROR_INVALID_ARGS;
      return true;
    }
    c.out().rect(at >= 0 && at < count ? char_box(h, at, at + 1, t) : RECT{});
  } else if (c.is("GetRangeExtents", "iiu")) {
    In in(c.msg);
    int32_t a = in.i(), b = in.i();
    uint32_t t = in.u();
    if (t > kParentCoords) {
      c.error = DBUS_ERROR_INVALID_ARGS;
      return true;
    }
    c.out().rect(char_box(h, std::min(a, b), std::max(a, b), t));
  } else if (c.is("GetOffsetAtPoint", "iiu")) {
    In in(c.msg);
    int32_t x = in.i(), y = in.i();
    uint32_t t = in.u();
    RECT r = in_coords(h, t > kParentCoords ? kScreen : t);
    int32_t at = -1;
    if (contains(r, x, y) && count > 0)
      at = static_cast<int32_t>(static_cast<long>(x - r.left) * count /
                                std::max(1L, static_cast<long>(r.right - r.left)));
    c.out().i(at);
  } else if (c.is("GetNSelections", "")) {
    int32_t a = 0, b = caret_of(h, &a);
    c.out().i(a != b ? 1 : 0);
  } else if (c.is("GetSelection", "i")) {
    int32_t which = In(c.msg).i();
    int32_t a = 0, b = caret_of(h, &a);
    if (which != 0 || a == b) a = b = 0;
    c.out().i(std::min(a, b));
    c.out().i(std::max(a, b));
  } else if (c.is("AddSelection", "ii") || c.is("RemoveSelection", "i") ||
             c.is("SetSelection", "iii")) {
    c.out().b(false);
  } else if (c.is("GetBoundedRanges", "iiiiuuu")) {
    Out a(c.out(), DBUS_TYPE_ARRAY, "(iisv)");
  } else {
    return false;
  }
  return true;
}

bool action_call(Call& c) {
  HWND h = c.target;
  auto index_ok = [&](int32_t i) {
    if (i == 0) return true;
    c.error = DBUS_ERROR_INVALID_ARGS;
    return false;
  };
  if (c.is("GetDescription", "i")) {
    if (index_ok(In(c.msg).i())) c.out().s("");
  } else if (c.is("GetName", "i") || c.is("GetLocalizedName", "i")) {
    if (index_ok(In(c.msg).i())) c.out().s("press");
  } else if (c.is("GetKeyBinding", "i")) {
    if (index_ok(In(c.msg).i())) c.out().s("");
  } else if (c.is("GetActions", "")) {
    Out a(c.out(), DBUS_TYPE_ARRAY, "(sss)");
    Out st(a, DBUS_TYPE_STRUCT, nullptr);
    st.s("press");
    st.s("");
    st.s("");
  } else if (c.is("DoAction", "i")) {
    if (!index_ok(In(c.msg).i())) return true;
    // The click comes through the queue, as the user's would: its handler may open a
    // modal dialog, which must not run inside the bus's handling.
    const bool ok = IsWindowEnabled(h) && PostMessage(h, BM_CLICK, 0, 0);
    c.out().b(ok);
  } else {
    return false;
  }
  return true;
}

bool application_call(Call& c) {
  if (c.is("GetLocale", "u")) {
    c.out().s("ja_JP");
  } else if (c.is("GetApplicationBusAddress", "")) {
    c.out().s("");
  } else {
    return false;
  }
  return true;
}

bool properties_call(Call& c) {
  HWND h = c.target;
  if (c.is("Get", "ss")) {
    In in(c.msg);
    std::string iface = in.s(), name = in.s();
    const Property* p = find_property(h, iface_bit(iface), name);
    if (!p) {
      c.error = DBUS_ERROR_UNKNOWN_PROPERTY;
      return true;
    }
    Out v(c.out(), DBUS_TYPE_VARIANT, p->signature);
    write_value(v, h, *p);
  } else if (c.is("GetAll", "s")) {
    unsigned bit = iface_bit(In(c.msg).s());
    Out a(c.out(), DBUS_TYPE_ARRAY, "{sv}");
    if (bit && offers(h, bit)) {
      for (const Property& p : kPropertyTable) {
        if (p.iface != bit) continue;
        Out e(a, DBUS_TYPE_DICT_ENTRY, nullptr);
        e.s(p.name);
        Out v(e, DBUS_TYPE_VARIANT, p.signature);
        write_value(v, h, p);
      }
    }
  } else if (c.is("Set", "ssv")) {
    In in(c.msg);
    std::string iface = in.s(), name = in.s();
    int32_t id = 0;
    // Only the registry's id for the application can be set; anything else is ours.
    if (!h && iface == kApplicationIface && name == "Id" && in.variant_i(&id)) {
      g_app_id = id;
      c.out();
    } else {
      c.error = DBUS_ERROR_PROPERTY_READ_ONLY;
    }
  } else {
    return false;
  }
  return true;
}

std::string introspection(HWND h) {
  std::string x = "<node>";
  auto iface = [&](const char* n) { x += std::string("<interface name=\"") + n + "\"/>"; };
  iface(kAccessible);
  unsigned f = interfaces_of(h);
  if (f & kApplication) iface(kApplicationIface);
  if (f & kComponent) iface(kComponentIface);
  if (f & kText) iface(kTextIface);
  if (f & kValue) iface(kValueIface);
  if (f & kAction) iface(kActionIface);
  iface(kProperties);
  return x + "</node>";
}

void handle_call(DBusMessage* m) {
  const char* path = D->dbus_message_get_path(m);
  const char* iface = D->dbus_message_get_interface(m);
  const char* member = D->dbus_message_get_member(m);
  const char* sig = D->dbus_message_get_signature(m);
  Call c;
  c.msg = m;
  c.member = member ? member : "";
  c.signature = sig ? sig : "";
  HWND h = nullptr;
  std::string i = iface ? iface : "";
  if (path && std::strcmp(path, kCachePath) == 0) {
    // Objects are fetched one by one, always fresh: the bulk cache is empty.
    if (i == "org.a11y.atspi.Cache" && c.is("GetItems", "")) {
      Out a(c.out(), DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)");
    } else if (!c.error) {
      c.error = DBUS_ERROR_UNKNOWN_METHOD;
    }
  } else if (!path || !window_of_path(path, &h) || !exposed(h)) {
    c.error = DBUS_ERROR_UNKNOWN_OBJECT;
  } else {
    c.target = h;
    bool known = false;
    if (i == kProperties) {
      known = properties_call(c);
    } else if (i == "org.freedesktop.DBus.Introspectable") {
      if ((known = c.is("Introspect", ""))) c.out().s(introspection(h));
    } else if (i == "org.freedesktop.DBus.Peer") {
      if ((known = c.is("Ping", ""))) c.out();
    } else if (unsigned bit = iface_bit(i); bit && offers(h, bit)) {
      switch (bit) {
        case kAccessibleBit:
          known = accessible_call(c);
          break;
        case kComponent:
          known = component_call(c);
          break;
        case kText:
          known = text_call(c);
          break;
        case kAction:
          known = action_call(c);
          break;
        case kApplication:
          known = application_call(c);
          break;
        default:
          break;  // Value has properties only
      }
    }
    if (!known && !c.error) c.error = DBUS_ERROR_UNKNOWN_METHOD;
  }
  c.out_.reset();  // every container was closed in its scope
  if (D->dbus_message_get_no_reply(m) || c.error) {
    if (c.reply) D->dbus_message_unref(c.reply);
    c.reply = nullptr;
  }
  if (D->dbus_message_get_no_reply(m)) return;
  if (c.error) {
    send(D->dbus_message_new_error(m, c.error, nullptr));
    return;
  }
  send(c.reply ? c.reply : D->dbus_message_new_method_return(m));
}

// ---------------------------------------------------------------- the connection

void shut_down() {
  user::set_access_observer(nullptr);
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
  g_bus = open_bus(address, &g_unique);
  if (!g_bus) return;
  DBusMessage* m = D->dbus_message_new_method_call("org.a11y.atspi.Registry", kRootPath,
                                                   "org.a11y.atspi.Socket", "Embed");
  if (m) {
    Out out(m);
    out.ref(nullptr);
  }
  std::string path;
  std::string name = reply_string(call(g_bus, m), "(so)", &path);
  if (!name.empty() && !path.empty()) g_desktop_name = name, g_desktop_path = path;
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
  s.deadline_in = [] { return buffered() ? int64_t{0} : int64_t{-1}; };
  s.on_deadline = serve;
  g_source = user::pump_add_source(std::move(s));
  user::set_access_observer(observe);
}

}  // namespace user
