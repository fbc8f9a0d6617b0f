// Where windows are: creating and placing their X windows, client and window
// rectangles, coordinate conversions, hit testing, the pointer, WindowFromPoint and the
// monitors. API screen coordinates have their origin at the primary monitor's top-left
// corner, which is not the X root's origin when a monitor lies left of or above it;
// root_offset() converts.
#include <algorithm>

#include "platform/api/extensions.h"
#include "platform/user/coords.h"
#include "platform/user/native.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {

namespace {

// The frame the manager gives our windows, by whether they have a fixed size (a
// resizable window gets a handle at the bottom).
RECT g_typical_extents[2]{};
bool g_typical_known[2] = {false, false};

// What the current tick learnt about the pointer and other programs' windows. A tick
// is one retrieved message: the cache is dropped whenever the pump hands out another
// one, so nothing learnt here outlives the handler that asked.
struct PointerCache {
  uint64_t generation = ~uint64_t(0);
  int root_x = 0, root_y = 0;
  unsigned long child = 0;
} g_pointer;
struct ForeignCache {
  uint64_t generation = ~uint64_t(0);
  unsigned long xid = 0;
  RECT root{};
};
ForeignCache g_foreign[4];
unsigned g_foreign_next = 0;
uint64_t g_generation = 0;

void remember_foreign(unsigned long xid, const RECT& root) {
  g_foreign[g_foreign_next++ % 4] = {g_generation, xid, root};
}

bool foreign_rect_cached(unsigned long xid, RECT* root) {
  for (const ForeignCache& c : g_foreign) {
    if (c.generation == g_generation && c.xid == xid) {
      *root = c.root;
      return true;
    }
  }
  if (!x11::foreign_rect(xid, root)) return false;
  remember_foreign(xid, *root);
  return true;
}

const x11::Monitor* primary_monitor() {
  const auto& ms = x11::monitors();
  for (const auto& m : ms) {
    if (m.primary) return &m;
  }
  return ms.empty() ? nullptr : &ms.front();
}

}  // namespace

void next_generation() { ++g_generation; }

namespace {
POINT g_last_pointer{};
}
POINT last_pointer() { return g_last_pointer; }
void note_pointer(POINT screen) { g_last_pointer = screen; }

bool is_managed_style(DWORD style) {
  if (style & WS_CHILD) return false;
  // Popups without a caption or a sizing frame (menus, tips) are placed by us, exactly.
  return !(style & WS_POPUP) || (style & (WS_DLGFRAME | WS_THICKFRAME));
}

RECT frame_extents_for(DWORD style, DWORD) {
  if (!is_managed_style(style)) return RECT{};
  int fixed = (style & WS_THICKFRAME) ? 0 : 1;
  if (!g_typical_known[fixed]) {
    g_typical_known[fixed] = true;
    if (x11::connect() && x11::has_window_manager()) {
      // Ask once with a throwaway window: CreateWindowEx and AdjustWindowRectEx must
      // turn a window size into a client size before the window itself exists.
      x11::WindowSpec spec;
      spec.width = spec.height = 16;
      spec.fixed_size = fixed != 0;
      x11::Xid probe = x11::create_window(spec);
      if (probe) {
        RECT ext;
        if (x11::frame_extents(probe, &ext)) g_typical_extents[fixed] = ext;
        x11::destroy_window(probe);
      }
    }
  }
  return g_typical_extents[fixed];
}

POINT root_offset() {
  const x11::Monitor* p = primary_monitor();
  return p ? POINT{p->rect.left, p->rect.top} : POINT{0, 0};
}

POINT client_origin_on_screen(const Window* w) {
  POINT o{0, 0};
  for (; w; w = w->is_child() ? window(w->parent) : nullptr) {
    o.x += w->rect.left;
    o.y += w->rect.top;
  }
  return o;
}

RECT window_rect_on_screen(const Window* w) {
  POINT o = client_origin_on_screen(w);
  RECT r{o.x, o.y, o.x + w->width(), o.y + w->height()};
  if (!w->is_child()) r = frame_rect(r, w->frame_extents);
  return r;
}

void create_native(Window* w) {
  if (!x11::connect()) return;
  x11::WindowSpec spec;
  spec.width = std::max(1, w->width());
  spec.height = std::max(1, w->height());
  if (w->is_child()) {
    Window* p = window(w->parent);
    spec.parent = p ? p->xid : 0;
    if (!spec.parent) return;
    spec.x = w->rect.left;
    spec.y = w->rect.top;
  } else {
    POINT off = root_offset();
    bool managed = is_managed_style(w->style);
    spec.override_redirect = !managed;
    // Managed windows are placed by their frame's top-left (NorthWest gravity).
    spec.x = w->rect.left - (managed ? w->frame_extents.left : 0) + off.x;
    spec.y = w->rect.top - (managed ? w->frame_extents.top : 0) + off.y;
    spec.fixed_size = !(w->style & WS_THICKFRAME);
    spec.minimize_box = (w->style & WS_MINIMIZEBOX) && (w->style & WS_SYSMENU);
    spec.maximize_box =
        (w->style & WS_MAXIMIZEBOX) && (w->style & WS_SYSMENU) && (w->style & WS_THICKFRAME);
    spec.taskbar =
        !(w->ex_style & WS_EX_TOOLWINDOW) && (!w->owner || (w->ex_style & WS_EX_APPWINDOW));
    spec.dialog = w->owner != nullptr;
    Window* o = window(w->owner);
    spec.transient_for = o ? o->xid : 0;
    spec.user_position = true;
  }
  w->xid = x11::create_window(spec);
  if (!w->xid) return;
  RECT ext;
  if (!w->is_child() && !spec.override_redirect && x11::frame_extents(w->xid, &ext) &&
      !same_rect(ext, w->frame_extents)) {
    // This window's own frame differs from the one assumed: keep the window rectangle
    // the caller asked for, and give the client what is left of it.
    RECT frame = frame_rect(w->rect, w->frame_extents);
    w->frame_extents = ext;
    w->rect = client_from_frame(frame, ext);
    POINT off = root_offset();
    x11::move_resize(w->xid, frame.left + off.x, frame.top + off.y, std::max(1, w->width()),
                     std::max(1, w->height()), spec.fixed_size);
  }
  if (w->is_child()) {
    // New children go below their older siblings: the first created is on top, as the
    // z-order of a dialog's controls follows the template.
    x11::lower_window(w->xid);
    x11::set_control_id(w->xid, static_cast<long>(w->id));
  }
  publish_texts(w);
}

void show_native(Window* w, bool show) {
  if (!w->xid) return;
  if (show) {
    x11::map_window(w->xid);
  } else {
    x11::unmap_window(w->xid);
  }
  x11::flush();
}

HWND hit_test(Window* top, POINT screen) {
  if (!top || !top->visible_bit()) return nullptr;
  POINT o = client_origin_on_screen(top);
  POINT pt{screen.x - o.x, screen.y - o.y};
  if (pt.x < 0 || pt.y < 0 || pt.x >= top->width() || pt.y >= top->height()) return nullptr;
  Window* w = top;
  for (;;) {
    Window* next = nullptr;
    for (HWND c : w->children) {
      Window* k = window(c);
      if (!k || !k->visible_bit()) continue;
      if (pt.x < k->rect.left || pt.y < k->rect.top || pt.x >= k->rect.right ||
          pt.y >= k->rect.bottom)
        continue;
      if (!k->enabled_bit()) break;  // a disabled child: its parent is hit
      LRESULT ht = SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
      if (!window(c)) return nullptr;
      // HTTRANSPARENT hands the point to the windows beneath. A transparent window's
      // own children are not looked at (statics have none).
      if (ht == HTTRANSPARENT) continue;
      next = k;
      break;
    }
    if (!next) return w->hwnd;
    pt.x -= next->rect.left;
    pt.y -= next->rect.top;
    w = next;
  }
}

// A window moved or changed size on the server (the manager placed it, the user
// dragged it): refresh our rectangle and tell the window.
void on_configure(unsigned long xid) {
  Window* w = window_by_xid(xid);
  if (!w || w->is_child()) return;
  RECT root;
  if (!x11::client_rect_on_root(xid, &root)) return;
  POINT off = root_offset();
  RECT r{root.left - off.x, root.top - off.y, root.right - off.x, root.bottom - off.y};
  bool moved = r.left != w->rect.left || r.top != w->rect.top;
  bool sized = (r.right - r.left) != w->width() || (r.bottom - r.top) != w->height();
  w->rect = r;
  HWND h = w->hwnd;
  if (sized) SendMessage(h, WM_SIZE, 0, MAKELPARAM(r.right - r.left, r.bottom - r.top));
  if (moved && window(h)) SendMessage(h, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
}

void on_frame_extents(unsigned long xid, const RECT& extents) {
  Window* w = window_by_xid(xid);
  if (!w || w->is_child() || !is_managed_style(w->style)) return;
  w->frame_extents = extents;
  w->frame_known = true;
}

// The seam with GDI: see native.h.
bool native_target(HWND hwnd, NativeTarget* out) {
  *out = NativeTarget{};
  if (!x11::connect()) return false;
  unsigned long root = x11::root_window();
  if (!hwnd || (is_foreign(hwnd) && foreign_xid(hwnd) == root)) {
    RECT s = x11::screen_rect();
    POINT off = root_offset();
    out->drawable = root;
    out->client_on_screen = {off.x, off.y, off.x + (s.right - s.left), off.y + (s.bottom - s.top)};
    out->clip = {-off.x, -off.y, s.right - s.left - off.x, s.bottom - s.top - off.y};
    return true;
  }
  if (is_foreign(hwnd)) {
    RECT r;
    if (!foreign_rect_cached(foreign_xid(hwnd), &r)) return false;
    out->drawable = foreign_xid(hwnd);
    out->client_on_screen = r;
    out->clip = {0, 0, r.right - r.left, r.bottom - r.top};
    return true;
  }
  Window* w = window(hwnd);
  if (!w || !w->xid) return false;
  POINT o = client_origin_on_screen(w);
  POINT off = root_offset();
  out->drawable = w->xid;
  out->own = true;
  out->client_on_screen = {o.x + off.x, o.y + off.y, o.x + off.x + w->width(),
                           o.y + off.y + w->height()};
  out->clip = {0, 0, w->width(), w->height()};
  return true;
}

// Where `hwnd`'s client (0, 0) is in API screen coordinates.
bool client_origin(HWND hwnd, POINT* origin) {
  if (Window* w = window(hwnd)) {
    *origin = client_origin_on_screen(w);
    return true;
  }
  if (!is_foreign(hwnd)) return false;
  if (foreign_xid(hwnd) == x11::root_window()) {
    *origin = POINT{0, 0};  // the desktop's client coordinates are screen coordinates
    return true;
  }
  RECT r;
  if (!foreign_rect_cached(foreign_xid(hwnd), &r)) return false;
  POINT off = root_offset();
  *origin = POINT{r.left - off.x, r.top - off.y};
  return true;
}

}  // namespace user

using user::Window;

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (Window* w = user::window(hwnd)) {
    *rect = {0, 0, w->width(), w->height()};
    return TRUE;
  }
  user::NativeTarget t;
  if (!user::is_foreign(hwnd) || !user::native_target(hwnd, &t)) return FALSE;
  *rect = {0, 0, t.client_on_screen.right - t.client_on_screen.left,
           t.client_on_screen.bottom - t.client_on_screen.top};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (Window* w = user::window(hwnd)) {
    *rect = user::window_rect_on_screen(w);
    return TRUE;
  }
  POINT o;
  RECT c;
  if (!user::client_origin(hwnd, &o) || !GetClientRect(hwnd, &c)) return FALSE;
  *rect = {o.x, o.y, o.x + c.right, o.y + c.bottom};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  POINT o;
  if (!point || !user::client_origin(hwnd, &o)) return FALSE;
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  POINT o;
  if (!point || !user::client_origin(hwnd, &o)) return FALSE;
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from && !user::client_origin(from, &a)) return 0;
  if (to && !user::client_origin(to, &b)) return 0;
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(dx, dy);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = user::window(hwnd);
  if (!w) return FALSE;
  RECT old = w->rect;
  if (w->is_child()) {
    if (flags & SWP_NOMOVE) x = old.left, y = old.top;
    if (flags & SWP_NOSIZE) cx = w->width(), cy = w->height();
    w->rect = {x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
    if (w->xid) x11::move_resize(w->xid, x, y, std::max(cx, 1), std::max(cy, 1), false);
  } else {
    const RECT& e = w->frame_extents;
    RECT frame = user::frame_rect(old, e);
    if (flags & SWP_NOMOVE) x = frame.left, y = frame.top;
    if (flags & SWP_NOSIZE) cx = frame.right - frame.left, cy = frame.bottom - frame.top;
    w->rect = user::client_from_frame(RECT{x, y, x + cx, y + cy}, e);
    POINT off = user::root_offset();
    if (w->xid)
      x11::move_resize(w->xid, x + off.x, y + off.y, std::max(1, w->width()),
                       std::max(1, w->height()), !(w->style & WS_THICKFRAME));
  }
  if (w->xid && !(flags & SWP_NOZORDER) && insertAfter == HWND_TOP) x11::raise_window(w->xid);
  if (w->xid) x11::flush();
  bool sized = w->width() != old.right - old.left || w->height() != old.bottom - old.top;
  bool moved = w->rect.left != old.left || w->rect.top != old.top;
  if (sized) SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(w->width(), w->height()));
  if (moved && user::window(hwnd))
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if (sized && user::window(hwnd) && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  if (style & WS_CHILD) return TRUE;  // children have no non-client area of ours
  *rect = user::frame_rect(*rect, user::frame_extents_for(style, exStyle));
  return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  int rx, ry;
  unsigned long child;
  unsigned keys;
  if (!x11::connect() || !x11::query_pointer(&rx, &ry, &child, &keys)) {
    *point = POINT{0, 0};
    return FALSE;
  }
  user::g_pointer = {user::g_generation, rx, ry, child ? child : x11::root_window()};
  POINT off = user::root_offset();
  *point = POINT{rx - off.x, ry - off.y};
  user::note_pointer(*point);
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  if (!x11::connect()) return FALSE;
  POINT off = user::root_offset();
  x11::warp_pointer(x + off.x, y + off.y);
  x11::flush();
  return TRUE;
}

HWND WindowFromPoint(POINT point) {
  if (!x11::connect()) return nullptr;
  POINT off = user::root_offset();
  int rx = point.x + off.x, ry = point.y + off.y;
  unsigned long start = 0;
  if (user::g_pointer.generation == user::g_generation && user::g_pointer.root_x == rx &&
      user::g_pointer.root_y == ry)
    start = user::g_pointer.child;
  x11::Hit hit = x11::window_at(rx, ry, start);
  switch (hit.kind) {
    case x11::Hit::kNone:
      return nullptr;
    case x11::Hit::kRoot:
      return user::foreign_hwnd(x11::root_window());
    case x11::Hit::kOwn: {
      Window* top = user::window_by_xid(hit.window);
      if (!top) return nullptr;
      HWND h = user::hit_test(top, point);
      // Over a disabled top-level window (an owner while its modal dialog runs) the
      // answer is that window, as Windows skips only disabled children.
      return h ? h : top->hwnd;
    }
    case x11::Hit::kClient:
    case x11::Hit::kFrame:
      user::remember_foreign(hit.window, hit.client);
      return user::foreign_hwnd(hit.window);
  }
  return nullptr;
}

// ---------------------------------------------------------------- monitors

namespace {
HMONITOR monitor_handle(size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }
const x11::Monitor* monitor_of(HMONITOR m) {
  size_t i = reinterpret_cast<uintptr_t>(m);
  const auto& ms = x11::monitors();
  return i >= 1 && i <= ms.size() ? &ms[i - 1] : nullptr;
}
HMONITOR monitor_for_rect(const RECT& r, DWORD flags) {
  if (!x11::connect()) return nullptr;
  const auto& ms = x11::monitors();
  size_t best = ms.size();
  long best_area = 0, best_dist = -1;
  size_t nearest = ms.size(), primary = 0;
  for (size_t i = 0; i < ms.size(); ++i) {
    if (ms[i].primary) primary = i;
    long a = user::overlap_area(r, ms[i].rect);
    if (a > best_area) best_area = a, best = i;
    long d = user::distance_to_rect(r, ms[i].rect);
    if (best_dist < 0 || d < best_dist) best_dist = d, nearest = i;
  }
  if (best < ms.size()) return monitor_handle(best);
  if (ms.empty()) return nullptr;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return monitor_handle(primary);
  if (flags == MONITOR_DEFAULTTONEAREST && nearest < ms.size()) return monitor_handle(nearest);
  return nullptr;
}
}  // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  POINT off = user::root_offset();
  RECT r{point.x + off.x, point.y + off.y, point.x + off.x + 1, point.y + off.y + 1};
  return monitor_for_rect(r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  if (!GetWindowRect(hwnd, &r))
    return flags == MONITOR_DEFAULTTONULL ? nullptr
                                          : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  POINT off = user::root_offset();
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  RECT root{r.left + off.x, r.top + off.y, r.right + off.x, r.bottom + off.y};
  return monitor_for_rect(root, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  const x11::Monitor* m = monitor_of(monitor);
  if (!m || !info) return FALSE;
  POINT off = user::root_offset();
  auto shift = [&](RECT r) {
    return RECT{r.left - off.x, r.top - off.y, r.right - off.x, r.bottom - off.y};
  };
  info->rcMonitor = shift(m->rect);
  info->rcWork = shift(m->work);
  info->dwFlags = m->primary ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
  }
  if (!x11::connect()) return 0;
  RECT e = user::frame_extents_for(WS_CAPTION, 0);
  const auto& ms = x11::monitors();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      const x11::Monitor* p = user::primary_monitor();
      RECT r = p ? p->rect : x11::screen_rect();
      return index == SM_CXSCREEN ? r.right - r.left : r.bottom - r.top;
    }
    case SM_CYCAPTION:
      return std::max<LONG>(0, e.top - e.bottom);
    case SM_CXDLGFRAME:
      return e.left;
    case SM_CYDLGFRAME:
      return e.bottom;
    case SM_CMONITORS:
      return static_cast<int>(ms.size());
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: {
      RECT s = x11::screen_rect();
      POINT off = user::root_offset();
      if (index == SM_XVIRTUALSCREEN) return s.left - off.x;
      if (index == SM_YVIRTUALSCREEN) return s.top - off.y;
      return index == SM_CXVIRTUALSCREEN ? s.right - s.left : s.bottom - s.top;
    }
  }
  return 0;
}
