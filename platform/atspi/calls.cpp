// The methods and properties of the interfaces our objects offer: Accessible,
// Component, Text, Value, Action, Application, with Properties, Introspectable and
// Peer. A call is answered only when its signature is the method's exactly; every
// index, offset and coordinate type it carries is bounded here, so that no value a
// client sends reaches the window core unchecked.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/atspi/bridge.h"
#include "platform/atspi/text_boxes.h"
#include "platform/user/geometry.h"
#include "platform/user/monitors.h"
#include "platform/user/window.h"

namespace atspi {

namespace {

// One row per readable property. The iface field holds an interface bit as iface_bit() returns it,
// and signature is the D-Bus type of the value inside its variant.
struct Property {
  unsigned iface;  // 0: Accessible
  const char* name;
  const char* signature;
};
// A value of its own, because iface_bit() returns 0 for an unknown name and offers() grants this
// bit without asking interfaces_of().
constexpr unsigned kAccessibleBit = 0x100;
// The variant is opened with the signature given here and filled by write_value(), so a new row
// needs a branch there that appends just that type. GetAll replies in table order.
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

// Returns 0 for an interface name it does not know. No table row carries 0, so find_property()
// then finds nothing, and the other callers test for it before going on.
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

// Takes the end of the selection as the caret and cuts both ends to the text's length: a selection
// of 3 to 9 in a text of 5 characters gives 3 and 5. For other roles it returns 0 and leaves
// *sel_start untouched, so callers set that variable to 0 first.
int32_t caret_of(HWND h, int32_t* sel_start = nullptr) {
  if (role_of(h) != kRoleText) return 0;
  DWORD start = 0, end = 0;
  SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const int32_t count = char_count(text_of(h));
  if (sel_start) *sel_start = std::min<int32_t>(static_cast<int32_t>(start), count);
  return std::min<int32_t>(static_cast<int32_t>(end), count);
}

// The selection as drawn: an edit without the focus shows none (unless it keeps it,
// ES_NOHIDESEL), so it reports none; *start == the end for none.
int32_t selection_of(HWND h, int32_t* start) {
  const int32_t end = caret_of(h, start);
  const user::Window* w = user::window(h);
  // Moving start onto end is what makes the callers' comparison of the two say that nothing is
  // selected; the caret itself is still returned. A handle without a window counts as not keeping
  // its selection.
  if (GetFocus() != h && !(w && (w->style & ES_NOHIDESEL))) *start = end;
  return end;
}

// The pair is laid out as low, then high, as the message fills it; 0 and 100 stand if the window
// does not write to it.
void bar_range(HWND h, int* low, int* high, int* pos) {
  int pair[2] = {0, 100};
  SendMessage(h, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(pair));
  *low = pair[0], *high = pair[1];
  *pos = static_cast<int>(SendMessage(h, PBM_GETPOS, 0, 0));
}

// Appends a single value to a variant the caller has already opened. The names are tested in turn,
// and the progress bar is asked only once the names above it have been ruled out.
void write_value(Out& v, HWND h, const Property& p) {
  const std::string n = p.name;
  if (n == "Name") return v.s(name_of(h));
  if (n == "Description") return v.s(description_of(h));
  if (n == "Parent") return v.parent_ref(h);
  // Counted from the same list GetChildAtIndex picks from, so valid indexes run from 0 to this
  // number less one.
  if (n == "ChildCount") return v.i(static_cast<int32_t>(children_of(h).size()));
  if (n == "Locale") return v.s("ja_JP");
  if (n == "AccessibleId") {
    const user::Window* w = user::window(h);
    // Only a child window has a control id to give; a top-level window, or an object with no
    // window behind it, gets an empty string.
    return v.s(w && w->is_child() ? std::to_string(w->id) : std::string());
  }
  if (n == "HelpText") return v.s("");
  if (n == "ToolkitName") return v.s("tinctra");
  if (n == "Version") return v.s(TINCTRA_VERSION);
  if (n == "AtspiVersion") return v.s("2.1");
  if (n == "Id") return v.i(g->app_id);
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

// Interface, name and the object's own offer must all agree. The pointer returned points into the
// constant table, so callers may keep it; null means no such property on this object.
const Property* find_property(HWND h, unsigned bit, const std::string& name) {
  for (const Property& p : kPropertyTable)
    if (p.iface == bit && name == p.name && offers(h, bit)) return &p;
  return nullptr;
}

// The state of one call while it is answered. A handler either writes results through out() or
// sets error, and handle_call() lets the error win, throwing away whatever was written.
struct Call {
  DBusMessage* msg = nullptr;
  HWND target = nullptr;
  std::string member, signature;
  DBusMessage* reply = nullptr;
  const char* error = nullptr;  // an error name instead of a reply

  // A right name with a wrong signature records an error and still returns false, so the handler's
  // chain runs on to its last branch and reports the call as unknown. handle_call() then keeps the
  // recorded error: GetChildAtIndex sent with "u" ends as invalid arguments, not as an unknown
  // method.
  bool is(const char* name, const char* sig) {
    if (member != name) return false;
    if (signature != sig) {
      error = DBUS_ERROR_INVALID_ARGS;
      return false;
    }
    return true;
  }
  // The reply is made at first use, so a handler that refuses its arguments beforehand leaves none
  // behind. Later calls go on writing to the same message: their order is the order of the reply's
  // arguments.
  Out& out() {
    if (!reply) {
      reply = D->dbus_message_new_method_return(msg);
      out_.reset(reply ? new Out(reply) : nullptr);
    }
    return *out_;
  }
  std::unique_ptr<Out> out_;
};

// The values are consecutive from 0, so for an unsigned type the single comparison with
// kParentCoords is the whole range check.
constexpr uint32_t kScreen = 0, kWindowCoords = 1, kParentCoords = 2;

// WINDOW coordinates start at the top-level window's client area (where its
// controls are placed), PARENT ones at the parent object's extents.
RECT in_coords(HWND h, uint32_t coords) {
  RECT r = extents_on_root(h);
  // The base stays zero for screen coordinates, and also where no top-level window or no parent is
  // found; the answer is then in root coordinates.
  POINT base{0, 0};
  if (coords == kWindowCoords) {
    if (const user::Window* top = user::window(user::top_level_of(window_of(h)))) {
      // The client origin is on the screen while the extents are on the root, so the root offset
      // is added before subtracting. With extents starting at 130, a client origin of 100 and an
      // offset of 20, the base is 120 and the result 10.
      const POINT o = user::client_origin_on_screen(top), off = user::root_offset();
      base = {o.x + off.x, o.y + off.y};
    }
  } else if (coords == kParentCoords && parent_of(h)) {
    const RECT b = extents_on_root(parent_of(h));
    base = {b.left, b.top};
  }
  r.left -= base.x, r.right -= base.x, r.top -= base.y, r.bottom -= base.y;
  return r;
}

// The right and bottom edges lie outside: a rectangle from 10 to 20 holds 10 to 19. Neighbours
// sharing an edge never both claim a point, and an empty rectangle holds none.
bool contains(const RECT& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Goes down into the first visible child that holds the point and does not come back to try its
// siblings, so the order of children_of() decides between overlapping ones. A hidden child is
// passed over with everything below it. With no child hit, h itself is returned.
HWND deepest_at(HWND h, int32_t x, int32_t y, uint32_t coords) {
  for (HWND c : children_of(h)) {
    const user::Window* w = user::window(c);
    if (w && w->visible_bit() && contains(in_coords(c, coords), x, y))
      return deepest_at(c, x, y, coords);
  }
  return h;
}

// Returns true when the method was recognised, even if it ended in an error, and false to have
// handle_call() report an unknown method. The other handlers keep to the same contract.
bool accessible_call(Call& c) {
  HWND h = c.target;
  if (c.is("GetChildAtIndex", "i")) {
    int32_t i = In(c.msg).i();
    std::vector<HWND> kids = children_of(h);
    // The sign is tested before the cast, which would turn a negative index into a huge one. An
    // index outside the list is no error: with three children, both -1 and 3 get the null
    // reference.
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
      // Declared after the struct it belongs to, so it is destroyed, and its array closed, before
      // the struct is. Nested containers have to close from the inside out.
      Out targets(st, DBUS_TYPE_ARRAY, "(so)");
      for (HWND t : r.targets) targets.ref(t);
    }
  } else if (c.is("GetRole", "")) {
    c.out().u(role_of(h));
  } else if (c.is("GetRoleName", "") || c.is("GetLocalizedRoleName", "")) {
    c.out().s(role_name(role_of(h)));
  } else if (c.is("GetState", "")) {
    uint32_t words[2];
    // The states are a bit set in two 32-bit words, and both are sent even when zero. A state
    // numbered below 32 is a bit of the first word, as GrabFocus relies on.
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

// The coordinate type is checked before anything is written, so a refused call leaves no
// half-filled reply.
bool component_call(Call& c) {
  HWND h = c.target;
  auto coords_ok = [&](uint32_t t) {
    if (t <= kParentCoords) return true;
    c.error = DBUS_ERROR_INVALID_ARGS;
    return false;
  };
  if (c.is("Contains", "iiu")) {
    In in(c.msg);
    // Each declarator is finished before the next begins, so x is read before y. Reading both
    // inside one function call's argument list would leave the order open.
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
      // The object is not reported as its own descendant: a point on it but on none of its visible
      // children gets the null reference, the same as a point outside.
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
    // The focus is read back afterwards, since focus handlers may move it on; the reply is true
    // only if it is on this object at that moment.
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
  // 0 gives characters, 1 and 2 words, 3 to 6 lines. A larger value is refused with *unit left
  // unset, so the caller must not use it then.
  if (boundary > 6) return false;
  *unit = boundary == 0 ? Unit::kChar : boundary <= 2 ? Unit::kWord : Unit::kLine;
  return true;
}
bool unit_of_granularity(uint32_t g, Unit* unit) {
  // Numbered differently from the boundaries: here 2 already means a line, where as a boundary it
  // means a word.
  if (g > 4) return false;
  *unit = g == 0 ? Unit::kChar : g == 1 ? Unit::kWord : Unit::kLine;
  return true;
}

// Character rectangles in the coordinates asked for.
std::vector<RECT> boxes_in(HWND h, uint32_t coords) {
  std::vector<RECT> boxes = char_boxes(h);
  // char_boxes() measures from the object's own corner, so the corner is added: with the object at
  // 40, a box from 5 to 12 becomes 45 to 52.
  const RECT origin = in_coords(h, coords);
  for (RECT& b : boxes) {
    // A character without a box keeps its empty rectangle, so that positions in the list go on
    // matching character offsets.
    if (b.right <= b.left) continue;
    b.left += origin.left, b.right += origin.left, b.top += origin.top, b.bottom += origin.top;
  }
  return boxes;
}

// The smallest rectangle holding characters [start, end); empty for none.
RECT range_box(const std::vector<RECT>& boxes, int32_t start, int32_t end) {
  RECT u{};
  const int32_t n = static_cast<int32_t>(boxes.size());
  // Both ends are cut to the list, so any pair of offsets may be passed; a start at or past the
  // end gives the empty rectangle.
  for (int32_t i = std::max(0, start); i < std::min(end, n); ++i) {
    const RECT& b = boxes[static_cast<size_t>(i)];
    if (b.right <= b.left) continue;
    // The first real box is taken whole. Merging it with the initial zero rectangle would stretch
    // the result to the origin: boxes 10 to 18 and 18 to 26 must give 10 to 26, not 0 to 26.
    if (u.right <= u.left) {
      u = b;
    } else {
      u = RECT{std::min(u.left, b.left), std::min(u.top, b.top), std::max(u.right, b.right),
               std::max(u.bottom, b.bottom)};
    }
  }
  return u;
}

// The text is fetched once per call, so the count, the offsets and the characters returned in a
// reply all refer to the same string.
bool text_call(Call& c) {
  HWND h = c.target;
  const std::string text = well_formed(text_of(h));
  const int32_t count = char_count(text);
  // The last argument chooses the unit before (-1), at (0) or after (1) the offset. The reply is
  // the unit's text followed by its start and end.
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
    // With five characters, 9 becomes 5 and -2 becomes 0. This also keeps -1, which EM_SETSEL
    // treats specially, out of the message; equal ends place the caret without selecting.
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
    // The whole text is one run without attributes, so the range is 0 to count whatever offset was
    // asked for.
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
    // The offset is known to be below count before 1 is added, so the sum cannot overflow. Outside
    // the text the rectangle is all zeros.
    c.out().rect(at >= 0 && at < count ? range_box(boxes_in(h, t), at, at + 1) : RECT{});
  } else if (c.is("GetRangeExtents", "iiu")) {
    In in(c.msg);
    int32_t a = in.i(), b = in.i();
    uint32_t t = in.u();
    if (t > kParentCoords) {
      c.error = DBUS_ERROR_INVALID_ARGS;
      return true;
    }
    // Offsets in reverse order are accepted: 7 and 3 ask for the same characters as 3 and 7.
    c.out().rect(range_box(boxes_in(h, t), std::min(a, b), std::max(a, b)));
  } else if (c.is("GetOffsetAtPoint", "iiu")) {
    In in(c.msg);
    int32_t x = in.i(), y = in.i();
    uint32_t t = in.u();
    // An unknown coordinate type finds no character.
    const std::vector<RECT> boxes = t > kParentCoords ? std::vector<RECT>() : boxes_in(h, t);
    // Doubles as the loop's stop condition and the answer: the first box hit ends the search, and
    // -1 remains if none is. Empty boxes cannot match.
    int32_t at = -1;
    for (size_t i = 0; i < boxes.size() && at < 0; ++i)
      if (contains(boxes[i], x, y)) at = static_cast<int32_t>(i);
    c.out().i(at);
  } else if (c.is("GetNSelections", "")) {
    int32_t a = 0, b = selection_of(h, &a);
    c.out().i(a != b ? 1 : 0);
  } else if (c.is("GetSelection", "i")) {
    int32_t which = In(c.msg).i();
    int32_t a = 0, b = selection_of(h, &a);
    // Any index but 0, or a caret without a selection, answers 0 and 0 rather than an error; a
    // bare caret at 4 does not come back as 4 and 4.
    if (which != 0 || a == b) a = b = 0;
    c.out().i(std::min(a, b));
    c.out().i(std::max(a, b));
  } else if (c.is("AddSelection", "ii") || c.is("RemoveSelection", "i") ||
             c.is("SetSelection", "iii")) {
    c.out().b(false);
  } else if (c.is("GetBoundedRanges", "iiiiuuu")) {
    // Opening the array and letting it close at once still writes an empty array of the right
    // type, which the reply's signature needs.
    Out a(c.out(), DBUS_TYPE_ARRAY, "(iisv)");
  } else {
    return false;
  }
  return true;
}

bool action_call(Call& c) {
  HWND h = c.target;
  // Index 0 is the only action, in step with the NActions property, which answers 1.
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
    // True means that the window was enabled and the click was queued, not that its handler has
    // run.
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
    // An unknown interface, one this object does not offer and an unknown name all come back as
    // null and share one error.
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
    // Unlike Get, an interface the object lacks is no error here: the reply is an empty
    // dictionary.
    if (bit && offers(h, bit)) {
      for (const Property& p : kPropertyTable) {
        if (p.iface != bit) continue;
        // The entry and its variant live for one turn of the loop; the variant closes first, then
        // the entry, before the next one opens.
        Out e(a, DBUS_TYPE_DICT_ENTRY, nullptr);
        e.s(p.name);
        Out v(e, DBUS_TYPE_VARIANT, p.signature);
        write_value(v, h, p);
      }
    }
  } else if (c.is("Set", "ssv")) {
    // The variant is read only after the target and both names have matched. A null target stands
    // for the application; a value variant_i() does not accept ends as read-only too.
    In in(c.msg);
    std::string iface = in.s(), name = in.s();
    int32_t id = 0;
    // Only the registry's id for the application can be set; anything else is ours.
    if (!h && iface == kApplicationIface && name == "Id" && in.variant_i(&id)) {
      g->app_id = id;
      c.out();
    } else {
      c.error = DBUS_ERROR_PROPERTY_READ_ONLY;
    }
  } else {
    return false;
  }
  return true;
}

// Names the interfaces without their methods, from the same bits that handle_call() dispatches on,
// so a new interface has to be added in both places and in GetInterfaces.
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

}  // namespace

// Chooses a handler by path, then by interface, and lets it fill in the Call; the sending is left
// to the end, where one message goes out, or none if the caller wants no reply.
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
  // The interface may be missing from a message, and a string must not be built from null. Such a
  // call is not matched by its member alone and ends as an unknown method.
  std::string i = iface ? iface : "";
  if (path && std::strcmp(path, kCachePath) == 0) {
    // Objects are fetched one by one, always fresh: the bulk cache is empty.
    if (i == "org.a11y.atspi.Cache" && c.is("GetItems", "")) {
      Out a(c.out(), DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)");
    } else if (!c.error) {
      c.error = DBUS_ERROR_UNKNOWN_METHOD;
    }
  } else if (!path || !window_of_path(path, &h) || !exposed(h)) {
    // Covers a missing path, one that names no object and an object not exposed, so the handlers
    // below run only on targets that passed these checks.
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
      // The bit has been checked against the object's offer, so a handler need not ask whether its
      // interface applies. A known interface that the object lacks falls through to the unknown
      // method.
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
    // An error already set, such as a wrong signature found by is(), is more exact and is kept.
    if (!known && !c.error) c.error = DBUS_ERROR_UNKNOWN_METHOD;
  }
  // The writer works on the reply, so it has to go before the reply is released or sent.
  c.out_.reset();  // every container was closed in its scope
  // A reply that will not be sent, perhaps partly written, is released here because send() will
  // not receive it.
  if (D->dbus_message_get_no_reply(m) || c.error) {
    if (c.reply) D->dbus_message_unref(c.reply);
    c.reply = nullptr;
  }
  // Tested only after the handler has run: a caller wanting no answer still gets the effect, such
  // as DoAction's click.
  if (D->dbus_message_get_no_reply(m)) return;
  if (c.error) {
    send(D->dbus_message_new_error(m, c.error, nullptr));
    return;
  }
  // A recognised call that wrote nothing is still answered, with an empty return, so that its
  // caller does not wait. The message is handed over to send() and not released here.
  send(c.reply ? c.reply : D->dbus_message_new_method_return(m));
}

}  // namespace atspi
