// The window core's facts turned into the tree of tree.h. Controls are named the way
// a sighted user reads the dialog: a button or a caption by its own text, an edit or
// a bar by the caption or button just left of it on the same row.
#include "platform/atspi/tree.h"

#include <errno.h>
#include <strings.h>

#include <algorithm>
#include <unordered_map>

#include "platform/atspi/text_offsets.h"
#include "platform/user/geometry.h"
#include "platform/user/menu_popup.h"
#include "platform/user/monitors.h"
#include "platform/user/window.h"

namespace atspi {

namespace {

// The probe icon (an icon that answers the mouse) has no text of its own.
constexpr char kProbeIconName[] = "ドラッグして色を取得";
constexpr char kProbeIconDescription[] =
    "ボタンを押したままマウスを動かすと、ポインタの下の色を表示します";

enum class Kind { kNone, kTop, kButton, kEdit, kStatic, kProgress, kOther };

// A window that is no child is kTop whatever its class, so the class names are compared for
// children only. The comparison ignores case.
Kind kind_of(const user::Window* w) {
  if (!w) return Kind::kNone;
  if (!w->is_child()) return Kind::kTop;
  const char* c = w->cls ? w->cls->name.c_str() : "";
  if (strcasecmp(c, "Button") == 0) return Kind::kButton;
  if (strcasecmp(c, "Edit") == 0) return Kind::kEdit;
  if (strcasecmp(c, "Static") == 0) return Kind::kStatic;
  if (strcasecmp(c, "msctls_progress32") == 0) return Kind::kProgress;
  return Kind::kOther;
}

bool is_icon(const user::Window* w) { return (w->style & SS_TYPEMASK) == SS_ICON; }

// Turns a handle into its window, or NULL for the null handle, so callers need only one test.
const user::Window* win(HWND h) { return h ? user::window(h) : nullptr; }

// Parts live in bits 41 to 48 of a handle: above our own handles (small numbers) and
// the tag of other programs' windows, and short enough for an object path.
constexpr int kPartShift = 41;
constexpr uintptr_t kPartMask = uintptr_t(0xFF) << kPartShift;
// Part 255 is the notice, which leaves 1 to 254 for menu items.
constexpr int kMaxMenuParts = kNoticePart - 1;

// The map is allocated once and never deleted, so no destructor runs on it at program exit.
std::unordered_map<HWND, std::string>& notices() {
  static auto* n = new std::unordered_map<HWND, std::string>;
  return *n;
}

bool is_menu_popup(const user::Window* w) {
  return w && !w->is_child() && w->cls && w->cls->name == "#32768";
}

// The menu item a part handle names, or NULL.
const user::MenuItem* item_of(HWND owner, int part) {
  int hot = -1;
  const std::vector<user::MenuItem>* items = user::popup_items(owner, &hot);
  // Parts count from 1, since part 0 marks a plain window. An owner without an open popup and a
  // part past the last item both end here.
  if (!items || part < 1 || part > kMaxMenuParts || static_cast<size_t>(part) > items->size())
    return nullptr;
  return &(*items)[static_cast<size_t>(part - 1)];
}

// `hot` counts from 0 and parts from 1. Call it with a real part only: part 0 would match a `hot`
// of -1, which means that no item is highlighted.
bool is_hot(HWND owner, int part) {
  int hot = -1;
  return user::popup_items(owner, &hot) && hot == part - 1;
}

// A part handle can outlive what it names, so this looks the part up again at every call: the
// notice in the map, an item in the popup's present list.
bool live_part(HWND owner, int part) {
  if (part == kNoticePart) return notices().count(owner) != 0;
  return item_of(owner, part) != nullptr;
}

// The caption or button whose rectangle ends at `w`'s left edge and shares most of
// its height: the label a reader sees for an edit or a bar.
const user::Window* label_window_of(const user::Window* w) {
  const Kind own = kind_of(w);
  if (own != Kind::kEdit && own != Kind::kProgress) return nullptr;
  const user::Window* parent = win(w->parent);
  if (!parent) return nullptr;
  const user::Window* best = nullptr;
  for (HWND h : parent->children) {
    const user::Window* c = win(h);
    if (!c || c == w || !c->visible_bit()) continue;
    Kind k = kind_of(c);
    if (!((k == Kind::kStatic && !is_icon(c)) || k == Kind::kButton)) continue;
    // The overlap is negative when the two are on different rows, which the next test then
    // rejects.
    const int overlap =
        std::min(c->rect.bottom, w->rect.bottom) - std::max(c->rect.top, w->rect.top);
    // For an edit from 100 to 120, a caption from 104 to 118 overlaps by 14, and 28 is not below
    // the height of 20, so it counts as the same row. Its right edge may reach up to 2 pixels into
    // the edit.
    if (overlap * 2 < w->height() || c->rect.right > w->rect.left + 2) continue;
    // The nearest candidate to the left wins; of two that end at the same x, the earlier child
    // stays.
    if (!best || c->rect.right > best->rect.right) best = c;
  }
  return best;
}

std::string label_left_of(const user::Window* w) {
  const user::Window* label = label_window_of(w);
  return label ? without_mnemonics(label->text) : std::string();
}

}  // namespace

// The part is OR-ed in, so `window` must be a plain window handle: a part already in it would mix
// with the new one.
HWND part_handle(HWND window, int part) {
  return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) |
                                (static_cast<uintptr_t>(part & 0xFF) << kPartShift));
}

// The reverse of part_handle. A plain window handle comes back unchanged with part 0, which is how
// the functions below tell windows from parts.
HWND window_of(HWND h, int* part) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (part) *part = static_cast<int>((v & kPartMask) >> kPartShift);
  return reinterpret_cast<HWND>(v & ~kPartMask);
}

void set_notice(HWND top_level, const std::string& words) { notices()[top_level] = words; }
void drop_notice(HWND top_level) { notices().erase(top_level); }

const char* role_name(uint32_t role) {
  switch (role) {
    case kRoleAlert:
      return "alert";
    case kRoleCheckBox:
      return "check box";
    case kRoleDialog:
      return "dialog";
    case kRoleFrame:
      return "frame";
    case kRoleIcon:
      return "icon";
    case kRoleLabel:
      return "label";
    case kRoleMenu:
      return "menu";
    case kRoleMenuItem:
      return "menu item";
    case kRoleNotification:
      return "notification";
    case kRoleSeparator:
      return "separator";
    case kRolePanel:
      return "panel";
    case kRolePopupMenu:
      return "popup menu";
    case kRoleProgressBar:
      return "progress bar";
    case kRolePushButton:
      return "push button";
    case kRoleRadioButton:
      return "radio button";
    case kRoleText:
      return "text";
    case kRoleApplication:
      return "application";
    default:
      return "unknown";
  }
}

// Walks up to the top-level window, whose visible bit decides. A part must also still be live, and
// a window being destroyed hides everything below it. A hidden child stays exposed; states_of
// tells that it is not visible.
bool exposed(HWND h) {
  if (!h) return true;
  int part = 0;
  // The condition tests `part` after window_of has filled it in; the same form is used in the
  // functions below.
  if (HWND owner = window_of(h, &part); part) return live_part(owner, part) && exposed(owner);
  const user::Window* w = win(h);
  if (!w || w->destroying) return false;
  if (w->is_child()) return exposed(w->parent);
  return w->visible_bit();
}

uint32_t role_of(HWND h) {
  int part = 0;
  if (HWND owner = window_of(h, &part); part) {
    if (part == kNoticePart) return kRoleNotification;
    // An item that is gone by now still answers as a menu item, so the role needs no live popup.
    const user::MenuItem* item = item_of(owner, part);
    return item && item->separator() ? kRoleSeparator : kRoleMenuItem;
  }
  const user::Window* w = win(h);
  if (!h) return kRoleApplication;
  switch (kind_of(w)) {
    case Kind::kTop: {
      const char* c = w->cls ? w->cls->name.c_str() : "";
      // The order matters: a menu is recognised before the alert flag is looked at, and the flag
      // wins over the dialog class and style.
      if (std::string(c) == "#32768") return kRoleMenu;
      if (w->alert) return kRoleAlert;
      if (std::string(c) == "#32770" || (w->style & DS_MODALFRAME)) return kRoleDialog;
      return kRoleFrame;
    }
    case Kind::kButton:
      // The button types are values of a masked field, not single bits, so they are compared after
      // masking.
      switch (w->style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case 5:  // BS_3STATE
        case 6:  // BS_AUTO3STATE
          return kRoleCheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
          return kRoleRadioButton;
        case BS_GROUPBOX:
          return kRolePanel;
        default:
          return kRolePushButton;
      }
    case Kind::kEdit:
      return kRoleText;
    case Kind::kStatic:
      return is_icon(w) ? kRoleIcon : kRoleLabel;
    case Kind::kProgress:
      return kRoleProgressBar;
    default:
      return kRoleUnknown;
  }
}

std::string name_of(HWND h) {
  int part = 0;
  if (HWND owner = window_of(h, &part); part) {
    if (part == kNoticePart) {
      auto it = notices().find(owner);
      return it == notices().end() ? std::string() : it->second;
    }
    const user::MenuItem* item = item_of(owner, part);
    if (!item || item->separator()) return std::string();
    std::string label, shortcut;
    // Only the label becomes the name; the shortcut split off the item's text is dropped.
    user::split_item_text(item->text, &label, &shortcut);
    return without_mnemonics(label);
  }
  const user::Window* w = win(h);
  if (!h) return program_invocation_short_name;
  switch (kind_of(w)) {
    case Kind::kTop:
      return is_menu_popup(w) ? std::string() : w->text;  // the items speak for themselves
    case Kind::kButton:
      return without_mnemonics(w->text);
    case Kind::kStatic:
      // Only an icon with SS_NOTIFY, one that answers the mouse, gets a name. Other icons stay
      // nameless, as they do in description_of.
      if (is_icon(w)) return (w->style & SS_NOTIFY) ? kProbeIconName : std::string();
      return without_mnemonics(w->text);
    case Kind::kEdit:
    case Kind::kProgress:
      return label_left_of(w);
    default:
      return std::string();
  }
}

std::string description_of(HWND h) {
  const user::Window* w = win(h);
  if (w && kind_of(w) == Kind::kStatic && is_icon(w) && (w->style & SS_NOTIFY))
    return kProbeIconDescription;
  return std::string();
}

// These bits must agree with role_of and text_of: a control given kText here is one whose text can
// be read there. Icons are statics but offer no text.
unsigned interfaces_of(HWND h) {
  int part = 0;
  if (window_of(h, &part), part) return kComponent;
  const user::Window* w = win(h);
  if (!h) return kApplication;
  switch (kind_of(w)) {
    case Kind::kButton:
      return kComponent | kAction;
    case Kind::kEdit:
      return kComponent | kText;
    case Kind::kStatic:
      return is_icon(w) ? kComponent : kComponent | kText;
    case Kind::kProgress:
      return kComponent | kValue;
    case Kind::kNone:
      return 0;
    default:
      return kComponent;
  }
}

void states_of(HWND h, uint32_t words[2]) {
  words[0] = words[1] = 0;
  // State numbers run across both words: kStateSelectableText, 38, is bit 6 of words[1], and
  // kStateEnabled, 8, is bit 8 of words[0].
  auto set = [&](uint32_t s) { words[s / 32] |= 1u << (s % 32); };
  if (!h) return;
  int part = 0;
  if (HWND owner = window_of(h, &part); part) {
    const user::Window* ow = win(owner);
    // A part whose window or item is gone is defunct and nothing else. Past this test item_of
    // cannot return NULL for a menu part, so the item is used below unchecked.
    if (!ow || !live_part(owner, part)) {
      set(kStateDefunct);
      return;
    }
    set(kStateVisible), set(kStateShowing);
    if (part == kNoticePart) {
      set(kStateEnabled), set(kStateSensitive);
      return;
    }
    const user::MenuItem* item = item_of(owner, part);
    // A separator is visible and showing, but is never enabled, focusable or selectable.
    if (item->separator()) return;
    if (item->enabled()) set(kStateEnabled), set(kStateSensitive);
    set(kStateFocusable), set(kStateSelectable);
    if (is_hot(owner, part)) set(kStateFocused), set(kStateSelected), set(kStateArmed);
    return;
  }
  const user::Window* w = win(h);
  if (!w) {
    set(kStateDefunct);
    return;
  }
  if (user::is_enabled_chain(w)) set(kStateEnabled), set(kStateSensitive);
  // Visible is the window's own bit. Showing, below, asks more: user::is_visible must agree and
  // the top-level window must not be minimised.
  if (w->visible_bit()) set(kStateVisible);
  const user::Window* top = win(user::top_level_of(h));
  if (user::is_visible(w) && top && !top->iconic) set(kStateShowing);
  const Kind k = kind_of(w);
  if (k == Kind::kTop) {
    if (GetActiveWindow() == h) set(kStateActive);
    if (w->iconic) set(kStateIconified);
    if (w->style & WS_THICKFRAME) set(kStateResizable);
    // A window counts as modal while its owner is disabled, so this state can change without any
    // change to the window itself.
    if (w->owner && !IsWindowEnabled(w->owner)) set(kStateModal);
    // An open menu has the keyboard: it is the focus until an item is highlighted.
    int hot = -1;
    if (is_menu_popup(w) && user::popup_items(h, &hot) && hot < 0) set(kStateFocused);
    return;
  }
  if (k == Kind::kButton || k == Kind::kEdit) {
    // A disabled control, or one under a disabled ancestor, is not offered as focusable.
    if (user::is_enabled_chain(w)) set(kStateFocusable);
    if (GetFocus() == h) set(kStateFocused);
  }
  if (k == Kind::kButton && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) set(kStateIsDefault);
  if (k == Kind::kEdit) {
    set(kStateSelectableText);
    set((w->style & ES_MULTILINE) ? kStateMultiLine : kStateSingleLine);
    if (w->style & ES_READONLY) {
      set(kStateReadOnly);
    } else {
      set(kStateEditable);
    }
  }
  if (k == Kind::kProgress && !(w->style & PBS_VERTICAL)) set(kStateHorizontal);
}

// The owner of a top-level window is not its parent: NULL is returned, which stands for the
// application, and the owner appears in relations_of instead.
HWND parent_of(HWND h) {
  int part = 0;
  if (HWND owner = window_of(h, &part); part) return owner;
  const user::Window* w = win(h);
  return w && w->is_child() ? w->parent : nullptr;
}

// The order is fixed: child windows, then menu items, then the notice. index_in_parent counts in
// this same list, so a change here moves the indexes too.
std::vector<HWND> children_of(HWND h) {
  std::vector<HWND> out;
  if (!h) {
    for (user::Window* t : user::top_levels())
      if (exposed(t->hwnd)) out.push_back(t->hwnd);
    return out;
  }
  const user::Window* w = win(h);
  if (!w) return out;
  // Hidden children are listed, as exposed accepts them; only those gone or being destroyed are
  // left out.
  for (HWND c : w->children)
    if (win(c) && !win(c)->destroying) out.push_back(c);
  if (const std::vector<user::MenuItem>* items = user::popup_items(h, nullptr)) {
    // Items past the 254th get no handle, since their part number would run into that of the
    // notice.
    const int n = std::min<int>(static_cast<int>(items->size()), kMaxMenuParts);
    for (int i = 1; i <= n; ++i) out.push_back(part_handle(h, i));
  }
  if (notices().count(h)) out.push_back(part_handle(h, kNoticePart));
  return out;
}

// Looks h up in its parent's own child list, so the two cannot disagree. The application, and a
// handle the list lacks, give -1; for a hidden top-level window that is the case.
int index_in_parent(HWND h) {
  if (!h) return -1;
  std::vector<HWND> siblings = children_of(parent_of(h));
  auto it = std::find(siblings.begin(), siblings.end(), h);
  return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

RECT extents_on_root(HWND h) {
  RECT r{};
  int part = 0;
  HWND owner = window_of(h, &part);
  const user::Window* w = win(owner);
  // The application and windows that are gone get an empty rectangle at 0, 0.
  if (!w) return r;
  if (part) {
    // An item where it is drawn; the notice over the dialog's client area.
    POINT o = user::client_origin_on_screen(w);
    r = part == kNoticePart ? RECT{0, 0, w->width(), w->height()}
                            : user::popup_item_rect(owner, part - 1);
    // Both rectangles above are relative to the client area, so its origin on the screen is added.
    r.left += o.x, r.right += o.x, r.top += o.y, r.bottom += o.y;
  } else if (w->is_child()) {
    POINT o = user::client_origin_on_screen(w);
    r = {o.x, o.y, o.x + w->width(), o.y + w->height()};
  } else {
    r = user::window_rect_on_screen(w);
  }
  // Up to here the three cases are in the window core's screen coordinates; the offset turns them
  // into root-window pixels and must be added exactly once.
  POINT off = user::root_offset();
  r.left += off.x, r.right += off.x, r.top += off.y, r.bottom += off.y;
  return r;
}

std::vector<Relation> relations_of(HWND h) {
  std::vector<Relation> out;
  const user::Window* w = win(h);  // NULL for a part: parts have no relations
  if (!w) return out;
  if (!w->is_child()) {
    // An owner the tree doesn't show is left out, so that the relation never points to an object a
    // client cannot reach.
    if (w->owner && exposed(w->owner)) out.push_back({kSubwindowOf, {w->owner}});
    return out;
  }
  // The name of an edit or a bar comes from this same search, so name and relation point to the
  // same caption.
  if (const user::Window* label = label_window_of(w)) out.push_back({kLabelledBy, {label->hwnd}});
  Relation labels{kLabelFor, {}};
  if (const user::Window* parent = win(w->parent)) {
    // The reverse relation is found by asking each sibling for its label, so both directions
    // follow one rule. One caption may label several controls.
    for (HWND c : parent->children)
      if (const user::Window* cw = win(c); cw && label_window_of(cw) == w)
        labels.targets.push_back(c);
  }
  // A relation without targets is not reported.
  if (!labels.targets.empty()) out.push_back(labels);
  return out;
}

std::string text_of(HWND h) {
  const user::Window* w = win(h);
  if (!w) return std::string();
  // An edit's text is the user's own, so its ampersands stay: "a&b" is three characters there,
  // while a caption "&Open" reads as "Open". Offsets into the text are counted on this result.
  return kind_of(w) == Kind::kEdit ? w->text : without_mnemonics(w->text);
}

}  // namespace atspi
