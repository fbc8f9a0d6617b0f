// Window objects: CreateWindowEx, DestroyWindow, the window words and texts, the family
// (parent, owner, children), visibility and enabling. Every HWND is validated here: a
// stale handle is simply not found.
#include "platform/user/window.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/user/accessibility.h"
#include "platform/user/caret.h"
#include "platform/user/focus.h"
#include "platform/user/geometry.h"
#include "platform/user/input.h"
#include "platform/user/native.h"
#include "platform/user/paint.h"
#include "platform/user/pump.h"
#include "platform/user/window_class.h"
#include "platform/x11/backend.h"

namespace user {

namespace {

// Keeps the table of live windows behind the HWND calls and carries out creation, destruction,
// lookup, family walks, words, texts, showing and enabling on it. The map owns each Window;
// callers hold handles and turn them into pointers with window(), which goes through the small
// cache g_found first. CreateWindowEx enters a window here and in its parent's children or
// g_top_order before sending it a message, and DestroyWindow undoes this in reverse around
// WM_DESTROY and WM_NCDESTROY. SendMessage runs window procedures that may destroy the window at
// hand, so a Window* held across such a call has to be looked up again before use.
std::unordered_map<uintptr_t, std::unique_ptr<Window>> g_windows;
// The windows found last, by handle: a tick of the probe looks its dialog's windows up
// some hundreds of times. An entry goes when its window does.
constexpr uintptr_t kHandleStep = 0x10;  // between consecutive handles
// One slot of a direct-mapped cache in front of g_windows. Key 0 marks an empty slot, which cannot
// match because window() turns a null handle away first.
struct Found {
  uintptr_t key = 0;
  Window* window = nullptr;
};
// The slot is (handle / 0x10) % 64: handle 0x10000 gives 4096 % 64 = 0, 0x10010 gives slot 1, and
// 0x10400 comes back to slot 0 and displaces whatever was there. Windows whose handles lie 0x400
// apart therefore share a slot, which costs a map lookup but never a wrong answer, since the full
// key is compared.
std::array<Found, 64> g_found;
// Borrowed pointers: an entry must be erased before g_windows frees the Window it points to.
std::unordered_map<unsigned long, Window*> g_by_xid;
std::vector<HWND> g_top_order;  // top-level windows in creation order
bool g_access_started = false;  // accessibility_start() has been called
// Only ever grows, so a destroyed window's handle is not given to a later one and a stale HWND
// fails its lookup.
uintptr_t g_next_handle = 0x10000;

// Says whether a string may be cut before byte n. UTF-8 continuation bytes have the form 10xxxxxx,
// so a cut before one would split a character: in C3 A9 a cut at 1 is refused, at 0 or 2 accepted.
// The size test comes first, so no byte past the end is read.
bool valid_utf8_cut(const std::string& s, size_t n) {
  return n >= s.size() || (static_cast<unsigned char>(s[n]) & 0xC0) != 0x80;
}

}  // namespace

// Scans all live windows. UnregisterClass asks this before freeing a class, because each Window
// keeps a bare pointer to its WindowClass.
bool class_in_use(const WindowClass* c) {
  for (auto& [key, w] : g_windows) {
    if (w->cls == c) return true;
  }
  return false;
}

// The pointer stays valid until the window is destroyed: the map holds unique_ptrs, so a rehash
// moves the pointers and not the windows. A failed lookup is not cached and leaves the slot to its
// present holder.
Window* window(HWND h) {
  if (!h || is_foreign(h)) return nullptr;
  const uintptr_t key = reinterpret_cast<uintptr_t>(h);
  Found& seen = g_found[(key / kHandleStep) % g_found.size()];
  if (seen.key == key) return seen.window;
  auto it = g_windows.find(key);
  if (it == g_windows.end()) return nullptr;
  seen = Found{key, it->second.get()};
  return seen.window;
}

Window* window_by_xid(unsigned long xid) {
  auto it = g_by_xid.find(xid);
  return it == g_by_xid.end() ? nullptr : it->second;
}

HWND hwnd_from_native(unsigned long xid) {
  Window* w = window_by_xid(xid);
  return w ? w->hwnd : nullptr;
}

// Refers to the live list: creating or destroying a top-level window while iterating over it
// invalidates the iterators. Callers whose loop may run window procedures need a copy.
const std::vector<HWND>& top_level_handles() { return g_top_order; }

// The vector is a snapshot, but its pointers are borrowed and each dies with its window.
std::vector<Window*> top_levels() {
  std::vector<Window*> out;
  for (HWND h : g_top_order) {
    if (Window* w = window(h)) out.push_back(w);
  }
  return out;
}

// Climbs parents, not owners: a dialog owned by a main window is its own top level. GetAncestor
// with GA_ROOTOWNER is the walk that follows owners too.
HWND top_level_of(HWND h) {
  Window* w = window(h);
  while (w && w->is_child()) w = window(w->parent);
  return w ? w->hwnd : nullptr;
}

// Walks up from h, so the cost is the depth of h and not the size of the ancestor's tree. The walk
// stops at the top-level window, so an owned window does not descend from its owner.
bool is_descendant(HWND ancestor, HWND h) {
  for (Window* w = window(h); w; w = w->is_child() ? window(w->parent) : nullptr) {
    if (w->hwnd == ancestor) return true;
  }
  return false;
}

// A child keeps its own WS_VISIBLE while its parent is hidden, so the whole chain has to be
// checked. The owner of a top-level window plays no part.
bool is_visible(const Window* w) {
  for (; w; w = w->is_child() ? window(w->parent) : nullptr) {
    if (!w->visible_bit()) return false;
  }
  return true;
}

bool is_enabled_chain(const Window* w) {
  for (; w; w = w->is_child() ? window(w->parent) : nullptr) {
    if (!w->enabled_bit()) return false;
  }
  return true;
}

// Outside the unnamed namespace, unlike the two pointers below, so it has external linkage and
// another file can declare and read it.
AccessObserver g_access_observer = nullptr;
void set_access_observer(AccessObserver observer) { g_access_observer = observer; }
namespace {
WinEventObserver g_win_event_observer = nullptr;
AccessStart g_access_start = nullptr;
}  // namespace
void set_win_event_observer(WinEventObserver observer) { g_win_event_observer = observer; }
// Has to be set before the first top-level window is created: CreateWindowEx uses up its one
// chance to call it then, whether or not a function is set.
void set_access_start(AccessStart start) { g_access_start = start; }

void publish_texts(Window* w) {
  if (!w->xid) return;
  x11::set_window_texts(w->xid, w->text, w->cls ? w->cls->name : std::string());
}

}  // namespace user

using user::Window;

// ---------------------------------------------------------------- windows

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param) {
  user::ensure_system_classes();
  user::WindowClass* cls = user::find_class(className);
  if (!cls) return nullptr;
  if (!x11::connect()) return nullptr;  // no display: no window can be shown
  Window* parent_w = user::window(parent);
  // A child's rectangle is relative to its parent's client area, so a child without a live parent
  // has no position. A window without WS_CHILD may pass no parent.
  if ((style & WS_CHILD) && !parent_w) return nullptr;
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped

  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->hwnd = reinterpret_cast<HWND>(user::g_next_handle);
  user::g_next_handle += user::kHandleStep;
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  // With the bit left out, ShowWindow at the end sees a hidden window and runs the full
  // transition; with it set, ShowWindow would take the window for one already shown. The local
  // style keeps the bit as the reminder to do so.
  w->style = style & ~WS_VISIBLE;  // shown below, after WM_CREATE
  w->ex_style = exStyle;
  w->instance = instance;
  w->extra.assign(cls->wc.cbWndExtra, 0);
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = reinterpret_cast<LONG_PTR>(menu);
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  } else {
    // For a window without WS_CHILD the parent argument means its owner. A child passed here
    // stands for its top-level window, so owners are top-level windows.
    w->owner = parent ? user::top_level_of(parent) : nullptr;
    w->menu = menu;
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
      width = 640;
      height = 480;
    }
    // The caller gives the whole window; our rectangle is its client area.
    RECT ext = user::frame_extents_for(style, exStyle);
    w->frame_extents = ext;
    // Takes the frame off the outer size. With x 100, y 100, size 300 x 200 and extents of 4 left,
    // 24 top, 4 right and 4 bottom, the client area is {104, 124, 396, 296}, that is 292 x 172.
    // The max() makes a size smaller than the frame an empty client area and not an inverted one.
    w->rect = {x + ext.left, y + ext.top, x + std::max<int>(width - ext.right, ext.left),
               y + std::max<int>(height - ext.bottom, ext.top)};
  }
  HWND hwnd = w->hwnd;
  // Must come before the first message, because SendMessage and the procedure know the window by
  // handle alone. Moving the unique_ptr leaves the Window in place, so w remains good.
  user::g_windows.emplace(reinterpret_cast<uintptr_t>(hwnd), std::move(owned));
  // The style decides, not the parent argument: a popup given a parent is listed among the
  // top-level windows and not among that parent's children.
  if (parent_w && (style & WS_CHILD)) {
    parent_w->children.push_back(hwnd);
  } else {
    user::g_top_order.push_back(hwnd);
  }
  user::create_native(w);
  if (w->xid) user::g_by_xid[w->xid] = w;

  // Holds the position and size with CW_USEDEFAULT already replaced, and for a top-level window
  // the outer size, not the client area. Its style still has WS_VISIBLE although the window's own
  // does not. The window name reaches the procedure through this structure; it is not copied into
  // w->text here.
  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // A zero answer refuses the window. It is torn down through DestroyWindow, so the procedure
  // still gets WM_DESTROY and WM_NCDESTROY and can release what it had set up.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!user::window(hwnd)) return nullptr;
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // Looked up afresh because the procedure may have destroyed the window in WM_CREATE without
  // returning -1.
  w = user::window(hwnd);
  if (!w) return nullptr;
  w->created = true;
  if (!w->is_child() && !user::g_access_started) {
    // Set before the call, so that a top-level window created by the start function does not start
    // it a second time.
    user::g_access_started = true;
    if (user::g_access_start) user::g_access_start();
  }
  user::access_notify(user::AccessChange::kCreated, hwnd);
  if (!user::window(hwnd)) return nullptr;
  SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(w->width(), w->height()));
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if ((style & WS_VISIBLE) && user::window(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return user::window(hwnd) ? hwnd : nullptr;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu,
                        instance, param);
}

namespace {

// Sends WM_DESTROY from the top down: a parent hears it while its children still exist. Nothing is
// freed here; that waits for send_ncdestroy_and_free.
void send_destroy(HWND h) {
  SendMessage(h, WM_DESTROY, 0, 0);
  Window* w = user::window(h);
  if (!w) return;
  // A copy, because a handler that destroys a child edits w->children during the loop.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) send_destroy(c);
}

// Goes from the bottom up, so WM_NCDESTROY reaches a parent after its children have gone. The
// message is sent while the handle still resolves, and timers, queue, input and caret then drop
// the handle before the Window is freed.
void send_ncdestroy_and_free(HWND h) {
  Window* w = user::window(h);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) send_ncdestroy_and_free(c);
  SendMessage(h, WM_NCDESTROY, 0, 0);
  user::timers_forget_window(h);
  user::queue().forget_window(h);
  user::input_forget_window(h);
  user::caret_forget_window(h);
  if (w->xid) user::g_by_xid.erase(w->xid);
  const uintptr_t key = reinterpret_cast<uintptr_t>(h);
  user::Found& seen = user::g_found[(key / user::kHandleStep) % user::g_found.size()];
  // The slot may belong to another window with the same index, so it is cleared only on a matching
  // key. Without this, window() would keep returning the freed Window for the old handle.
  if (seen.key == key) seen = user::Found{};
  user::g_windows.erase(key);
}

}  // namespace

BOOL DestroyWindow(HWND hwnd) {
  Window* w = user::window(hwnd);
  if (!w) return FALSE;
  // A procedure that calls DestroyWindow on the same window again, from WM_DESTROY for example,
  // gets success at once and does not start a second teardown.
  if (w->destroying) return TRUE;
  w->destroying = true;
  // Owned windows go first, as on Windows.
  if (!w->is_child()) {
    for (Window* t : user::top_levels()) {
      if (t->owner == hwnd) DestroyWindow(t->hwnd);
    }
  }
  // Destroying the owned windows ran their procedures, so this window is looked up again.
  w = user::window(hwnd);
  if (!w) return TRUE;
  if (w->visible_bit()) ShowWindow(hwnd, SW_HIDE);
  user::access_notify(user::AccessChange::kDestroying, hwnd);
  if (!(w = user::window(hwnd))) return TRUE;
  user::release_capture_of(hwnd);
  user::focus_forget_window(hwnd);
  send_destroy(hwnd);
  w = user::window(hwnd);
  if (!w) return TRUE;
  // Read now because the Window is gone when the X window is destroyed below. That call is made
  // for the root of the tree alone; the children's ids are merely dropped from g_by_xid.
  unsigned long xid = w->xid;
  // Unlinking waits until WM_DESTROY has gone round, so handlers still find the window among its
  // siblings, and comes before the free, so the sibling list does not keep a dead handle. During
  // WM_NCDESTROY GetWindow no longer finds its neighbours.
  if (w->is_child()) {
    if (Window* p = user::window(w->parent)) {
      auto& k = p->children;
      k.erase(std::remove(k.begin(), k.end(), hwnd), k.end());
    }
  } else {
    auto& t = user::g_top_order;
    t.erase(std::remove(t.begin(), t.end(), hwnd), t.end());
  }
  send_ncdestroy_and_free(hwnd);
  if (xid) {
    x11::destroy_window(xid);
    x11::flush();
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (user::is_foreign(hwnd)) {
    RECT r;
    // A foreign handle is not in our table; the window counts as existing if its rectangle can be
    // had from X.
    return x11::foreign_rect(user::foreign_xid(hwnd), &r) ? TRUE : FALSE;
  }
  return user::window(hwnd) != nullptr;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// Negative indexes name fixed fields, others are byte offsets into the extra bytes. A 0 can be a
// stored value as well as a stale handle or a bad index.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = user::window(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->is_child() ? w->parent : w->owner);
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA:
      return w->user_data;
    case GWLP_ID:
      return w->is_child() ? w->id : reinterpret_cast<LONG_PTR>(w->menu);
  }
  // The whole word has to fit: with 16 extra bytes and an 8-byte LONG_PTR, offset 8 is the last
  // one accepted. The negative test comes first, since the cast to size_t would turn a negative
  // index into a huge one.
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
  LONG_PTR v;
  // memcpy because the offset is the caller's and need not be aligned for a LONG_PTR.
  std::memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = user::window(hwnd);
  if (!w) return 0;
  // Read before the switch so that each case can return the previous value, even where the new one
  // is ignored.
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      // A null procedure is ignored, so the window keeps the one it has.
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      // Changes the owner of a top-level window; for a child nothing is changed and its parent is
      // returned.
      if (!w->is_child()) {
        w->owner = user::top_level_of(reinterpret_cast<HWND>(value));
        Window* o = user::window(w->owner);
        // The X side is told as well, with 0 when there is no owner.
        if (w->xid) x11::set_transient_for(w->xid, o ? o->xid : 0);
      }
      return old;
    case GWL_STYLE:
      // As on Windows, changing WS_VISIBLE or WS_DISABLED here changes the bits only.
      w->style = static_cast<DWORD>(value);
      user::visibility_changed();
      return old;
    case GWL_EXSTYLE:
      w->ex_style = static_cast<DWORD>(value);
      return old;
    case GWLP_USERDATA:
      w->user_data = value;
      return old;
    case GWLP_ID:
      if (w->is_child()) {
        w->id = value;
        if (w->xid) x11::set_control_id(w->xid, static_cast<long>(value));
      } else {
        w->menu = reinterpret_cast<HMENU>(value);
      }
      return old;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
  std::memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  // Writes 4 bytes and not a LONG_PTR, so the neighbouring word survives. With 8 extra bytes,
  // index 4 is accepted here (4 + 4 = 8), while SetWindowLongPtr would refuse it (4 + 8 = 12).
  if (index >= 0) {  // a 32-bit word of the extra bytes
    Window* w = user::window(hwnd);
    if (!w || static_cast<size_t>(index) + 4 > w->extra.size()) return 0;
    int32_t old, v = static_cast<int32_t>(value);
    std::memcpy(&old, w->extra.data() + index, 4);
    std::memcpy(w->extra.data() + index, &v, 4);
    return old;
  }
  // WS_POPUP is the top bit, so a popup's style is negative as a LONG. Passing through DWORD keeps
  // it from being sign-extended in the wider LONG_PTR.
  if (index == GWL_STYLE || index == GWL_EXSTYLE)
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, static_cast<DWORD>(value)));
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!user::window(hwnd)) return FALSE;
  // Sent as a message and not stored directly, so a window procedure can handle its own text. A
  // null text becomes the empty string.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                      : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  // Terminated first, so the caller has an empty string even if the handle is stale or the
  // procedure writes nothing.
  buffer[0] = 0;
  if (!user::window(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                      reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!user::window(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace user {
// The window's own handling of WM_SETTEXT (a repaint) happens even for the same text.
bool set_text(Window* w, LPCSTR text) {
  // Copied before w->text changes, so text may point into the window's own string.
  std::string t = text ? text : "";
  if (t == w->text) return true;
  w->text = std::move(t);
  publish_texts(w);
  access_notify(AccessChange::kText, w->hwnd);
  return true;
}
int get_text(Window* w, char* buffer, int max_count) {
  if (!buffer || max_count <= 0) return 0;
  // One byte is kept for the terminator. For "aé" (61 C3 A9) and max_count 3, n starts at 2; byte
  // 2 is a continuation, so n drops to 1 and the result is "a".
  size_t n = std::min(w->text.size(), static_cast<size_t>(max_count - 1));
  while (n > 0 && !valid_utf8_cut(w->text, n)) --n;  // never split a character
  std::memcpy(buffer, w->text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}
}  // namespace user

int GetDlgCtrlID(HWND hwnd) {
  Window* w = user::window(hwnd);
  return w && w->is_child() ? static_cast<int>(w->id) : 0;
}

// Looks at direct children only; with duplicate IDs the first in the children list wins. IDs are
// compared as int, so bits of the stored word above that do not count.
HWND GetDlgItem(HWND dialog, int id) {
  Window* d = user::window(dialog);
  if (!d) return nullptr;
  for (HWND c : d->children) {
    Window* w = user::window(c);
    if (w && static_cast<int>(w->id) == id) return c;
  }
  return nullptr;
}

HWND GetParent(HWND hwnd) {
  Window* w = user::window(hwnd);
  if (!w) return nullptr;
  if (w->is_child()) return w->parent;
  // An owner is reported for a popup only; an overlapped window answers null even if it has one,
  // and GetWindow with GW_OWNER still tells.
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = user::window(hwnd);
  if (!w) return nullptr;
  // Owner and first child need no sibling list, so they are answered before it is copied.
  if (cmd == GW_OWNER) return w->is_child() ? nullptr : w->owner;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  std::vector<HWND> siblings;
  if (w->is_child()) {
    Window* p = user::window(w->parent);
    if (p) siblings = p->children;
  } else {
    siblings = user::g_top_order;
  }
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  if (it == siblings.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == siblings.begin() ? nullptr : *(it - 1);
  }
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = user::window(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->is_child() ? w->parent : nullptr;  // the desktop has no handle of ours
    case GA_ROOT:
      return user::top_level_of(hwnd);
    case GA_ROOTOWNER: {
      HWND h = user::top_level_of(hwnd);
      // Climbs from owner to owner: for a message box owned by a dialog that a main window owns,
      // the answer is the main window.
      while (Window* t = user::window(h)) {
        if (!t->owner) break;
        h = t->owner;
      }
      return h;
    }
  }
  return nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  // is_descendant counts a window as its own descendant, so equality is ruled out here.
  return parent != hwnd && user::window(parent) && user::is_descendant(parent, hwnd);
}

BOOL IsWindowVisible(HWND hwnd) { return user::is_visible(user::window(hwnd)) ? TRUE : FALSE; }

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = user::window(hwnd);
  // Tests the window's own bit alone: a child of a disabled parent is still reported enabled.
  // is_enabled_chain takes the ancestors into account.
  return w && w->enabled_bit() ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call. If the state does not change, no
// message or notification is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = user::window(hwnd);
  if (!w) return FALSE;
  BOOL was_disabled = w->enabled_bit() ? FALSE : TRUE;
  if (enable && was_disabled) {
    w->style &= ~WS_DISABLED;
    SendMessage(hwnd, WM_ENABLE, TRUE, 0);
    user::access_notify(user::AccessChange::kEnabled, hwnd);
  } else if (!enable && !was_disabled) {
    // Set before focus and capture are taken away, so code that runs in consequence already finds
    // the window disabled.
    w->style |= WS_DISABLED;
    // A window that loses its input loses the focus and the capture it holds.
    if (user::is_descendant(hwnd, GetFocus())) SetFocus(nullptr);
    user::release_capture_of(hwnd);
    SendMessage(hwnd, WM_ENABLE, FALSE, 0);
    user::access_notify(user::AccessChange::kEnabled, hwnd);
  }
  return was_disabled;
}

// Returns the earlier visibility, not success: a first showing that works returns FALSE.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
  Window* w = user::window(hwnd);
  if (!w) return FALSE;
  BOOL was_visible = w->visible_bit() ? TRUE : FALSE;
  switch (cmdShow) {
    case SW_HIDE:
      if (!was_visible) return FALSE;
      SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
      // The WM_SHOWWINDOW handler may have destroyed the window.
      if (!(w = user::window(hwnd))) return was_visible;
      w->style &= ~WS_VISIBLE;
      user::focus_forget_window(hwnd);
      user::release_capture_of(hwnd);
      user::show_native(w, false);
      user::access_notify(user::AccessChange::kHidden, hwnd);
      return was_visible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      // A hidden window is made visible before it is iconified. A child cannot be iconified, so
      // for it these commands do no more than show it.
      if (!was_visible) {
        w->style |= WS_VISIBLE;
        user::visibility_changed();
        user::show_native(w, true);
      }
      if (!w->is_child() && w->xid) x11::iconify(w->xid);
      return was_visible;
    default:
      if (!was_visible) {
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = user::window(hwnd))) return FALSE;
        w->style |= WS_VISIBLE;
        user::visibility_changed();
        user::show_native(w, true);
        // Nothing has been painted while the window was hidden, so the whole client area is
        // invalidated, background included.
        InvalidateRect(hwnd, nullptr, TRUE);
        user::access_notify(user::AccessChange::kShown, hwnd);
        if (!(w = user::window(hwnd))) return FALSE;
      } else if (cmdShow == SW_RESTORE && w->iconic && w->xid) {
        // A minimized window keeps WS_VISIBLE, so restoring it comes through here and not through
        // the branch for hidden windows.
        user::show_native(w, true);
      }
      // Applies to windows already visible too: SW_SHOW on one still activates it. Children are
      // never activated from here.
      if (!w->is_child() && cmdShow != SW_SHOWNA && cmdShow != SW_SHOWNOACTIVATE &&
          cmdShow != SW_SHOWMINNOACTIVE)
        SetActiveWindow(hwnd);
      return was_visible;
  }
}

BOOL IsIconic(HWND hwnd) {
  Window* w = user::window(hwnd);
  return w && !w->is_child() && w->iconic ? TRUE : FALSE;
}

void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild) {
  // Without an observer the event is dropped; none are kept for one set later.
  if (user::g_win_event_observer) user::g_win_event_observer(event, hwnd, idObject, idChild);
}
