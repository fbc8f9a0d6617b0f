// Where our windows are: creating and placing their X windows under the window
// manager's frames, client and window rectangles, coordinate conversions (geometry.h
// says in which coordinates) and hit testing.
#include "platform/user/geometry.h"

#include <algorithm>
#include <cstdlib>

#include "platform/api/extensions.h"
#include "platform/gdi/dc_internal.h"
#include "platform/model/coords.h"
#include "platform/user/event_handlers.h"
#include "platform/user/monitors.h"
#include "platform/user/native.h"
#include "platform/user/pointer.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {

namespace {

// The frame the manager gives our windows, by whether they have a fixed size (a
// resizable window gets a handle at the bottom).
RECT g_typical_extents[2]{};
bool g_typical_known[2] = {false, false};

}  // namespace

bool is_managed_style(DWORD style) {
  if (style & WS_CHILD) return false;
  return !(style & WS_POPUP) || (style & (WS_DLGFRAME | WS_THICKFRAME));
}

RECT frame_extents_for(DWORD style, DWORD) {
  if (!is_managed_style(style)) return RECT{};
  return g_typical_extents[(style & WS_THICKFRAME) ? 0 : 1];
}

namespace {

void note_placement(Window* w, const RECT& frame) {
  if (w->frame_known) {
    w->placement.pending = false;
    return;
  }
  POINT off = root_offset();
  w->placement.pending = true;
  w->placement.centre = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
  w->placement.frame_at = {frame.left + off.x, frame.top + off.y};
  w->placement.client_at = {w->rect.left + off.x, w->rect.top + off.y};
}

}  // namespace

void place_native(Window* w, const RECT& frame) {
  if (is_managed_style(w->style)) note_placement(w, frame);
  POINT off = root_offset();
  if (w->xid)
    x11::move_resize(w->xid, frame.left + off.x, frame.top + off.y, std::max(1, w->width()),
                     std::max(1, w->height()), !(w->style & WS_THICKFRAME));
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
  x11::WindowSpec desc;
  desc.width = std::max(1, w->width());
  desc.height = std::max(1, w->height());
  if (w->is_child()) {
    Window* p = window(w->parent);
    desc.parent = p ? p->xid : 0;
    if (!desc.parent) return;
    desc.x = w->rect.left;
    desc.y = w->rect.top;
  } else {
    POINT off = root_offset();
    bool managed = is_managed_style(w->style);
    desc.override_redirect = !managed;
    // Managed windows are placed by their frame's top-left (NorthWest gravity), as far
    // as the frame is known: until the manager has framed one of ours, a frame of none.
    desc.x = w->rect.left - (managed ? w->frame_extents.left : 0) + off.x;
    desc.y = w->rect.top - (managed ? w->frame_extents.top : 0) + off.y;
    desc.fixed_size = !(w->style & WS_THICKFRAME);
    desc.minimize_box = (w->style & WS_MINIMIZEBOX) && (w->style & WS_SYSMENU);
    desc.maximize_box =
        (w->style & WS_MAXIMIZEBOX) && (w->style & WS_SYSMENU) && (w->style & WS_THICKFRAME);
    desc.taskbar =
        !(w->ex_style & WS_EX_TOOLWINDOW) && (!w->owner || (w->ex_style & WS_EX_APPWINDOW));
    desc.dialog = w->owner != nullptr;
    Window* o = window(w->owner);
    desc.transient_for = o ? o->xid : 0;
    desc.user_position = true;
    if (managed) note_placement(w, frame_rect(w->rect, w->frame_extents));
  }
  w->xid = x11::create_window(desc);
  if (!w->xid) return;
  // The class's cursor is made with its first window, not when the pointer first comes
  // over one: the cursor theme's look-up for a standard cursor (the resource files it
  // tries, the theme's directories) then falls in start-up, never in a probe.
  if (w->cls && w->cls->wc.hCursor) gdi::native_cursor(w->cls->wc.hCursor);
  // Nothing waits for the answer: the window is placed by what is known, and checked
  // once more when the manager publishes its extents (on_frame_extents).
  if (!w->is_child() && !desc.override_redirect) x11::request_frame_extents(w->xid);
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

namespace {
void settle_placement(Window* w);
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
  if ((w = window(h)) != nullptr) settle_placement(w);
}

namespace {

// A window placed before its own frame was known, once the manager has framed it and
// published its extents: moved, once, so that its frame's centre is where the centre
// of the frame asked for was, kept within the work area. It is moved only while the client or the
// frame stands where it was requested, as the manager took the request; anywhere else the manager
// has not placed the frame yet (kwin frames it at 0, 0 first), or has placed it by a
// policy of its own, or the user has dragged it: it is left there. Checked at each
// move the manager reports until the frame is where it was meant to be or has been
// moved there.
void settle_placement(Window* w) {
  if (!w->placement.pending || !w->frame_known || !x11::framed(w->xid)) return;
  RECT client;
  if (!x11::client_rect_on_root(w->xid, &client)) return;
  const RECT frame = frame_rect(client, w->frame_extents);
  const Window::Placement& p = w->placement;
  POINT off = root_offset();
  const LONG dx = (frame.left + frame.right) / 2 - off.x - p.centre.x;
  const LONG dy = (frame.top + frame.bottom) / 2 - off.y - p.centre.y;
  if (std::abs(dx) <= 1 && std::abs(dy) <= 1) {
    w->placement.pending = false;
    return;
  }
  const bool as_requested = (client.left == p.client_at.x && client.top == p.client_at.y) ||
                            (frame.left == p.frame_at.x && frame.top == p.frame_at.y);
  const RECT now{client.left - off.x, client.top - off.y, client.right - off.x,
                 client.bottom - off.y};
  if (!as_requested) {
    // Where it is now, as the server says, though the manager may not have said so.
    if (now.left != w->rect.left || now.top != w->rect.top) {
      w->rect = now;
      SendMessage(w->hwnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
    }
    return;
  }
  w->rect = now;
  // Within the work area of the monitor it was meant for, as its frame would have been
  // placed had it been known: a frame larger than the rectangle asked for must not put
  // the title bar off the screen.
  const LONG width = frame.right - frame.left, height = frame.bottom - frame.top;
  POINT at{p.centre.x - width / 2, p.centre.y - height / 2};
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfo(MonitorFromPoint(p.centre, MONITOR_DEFAULTTONEAREST), &mi)) {
    if (at.x + width > mi.rcWork.right) at.x = mi.rcWork.right - width;
    if (at.y + height > mi.rcWork.bottom) at.y = mi.rcWork.bottom - height;
    if (at.x < mi.rcWork.left) at.x = mi.rcWork.left;
    if (at.y < mi.rcWork.top) at.y = mi.rcWork.top;
  }
  SetWindowPos(w->hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The manager published a window's frame: windows made later are placed with it.
void on_frame_extents(unsigned long xid, const RECT& extents) {
  Window* w = window_by_xid(xid);
  if (!w || w->is_child() || !is_managed_style(w->style)) return;
  const int kind = (w->style & WS_THICKFRAME) ? 0 : 1;
  g_typical_extents[kind] = extents;
  g_typical_known[kind] = true;
  w->frame_extents = extents;
  w->frame_known = true;
  settle_placement(w);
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
    user::place_native(w, user::frame_rect(w->rect, e));
  }
  if (!(flags & SWP_NOZORDER) && insertAfter == HWND_TOP) {
    // To the top of its siblings, in our z-order (hit testing) as on the server.
    if (Window* p = w->is_child() ? user::window(w->parent) : nullptr) {
      auto& k = p->children;
      k.erase(std::remove(k.begin(), k.end(), hwnd), k.end());
      k.insert(k.begin(), hwnd);
    }
    if (w->xid) x11::raise_window(w->xid);
  }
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
