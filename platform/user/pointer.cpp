// The pointer and the windows under it: GetCursorPos, WindowFromPoint over our own
// windows and other programs', and what a device context of such a window needs
// (native_target, the seam with GDI). What one message's handling learns of the
// server is kept in the MessageCache of pointer.h.
#include "platform/user/pointer.h"

#include "platform/api/extensions.h"
#include "platform/model/coords.h"
#include "platform/user/geometry.h"
#include "platform/user/input.h"
#include "platform/user/monitors.h"
#include "platform/user/native.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {

namespace {

MessageCache g_cache;  // see pointer.h
POINT g_last_pointer{};

bool foreign_rect_cached(unsigned long xid, RECT* root) {
  if (const RECT* r = g_cache.foreign_rect(xid)) {
    *root = *r;
    return true;
  }
  if (!x11::foreign_rect(xid, root)) return false;
  g_cache.remember_foreign(xid, *root);
  return true;
}

}  // namespace

void forget_message_cache() { g_cache = MessageCache{}; }

POINT last_pointer() { return g_last_pointer; }
void note_pointer(POINT screen) { g_last_pointer = screen; }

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

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  int rx, ry;
  unsigned long child;
  unsigned keys;
  if (!x11::connect() || !x11::query_pointer(&rx, &ry, &child, &keys, true)) {
    *point = POINT{0, 0};
    return FALSE;
  }
  user::g_cache.pointer = {true, rx, ry, child ? child : x11::root_window()};
  POINT off = user::root_offset();
  *point = POINT{rx - off.x, ry - off.y};
  user::note_pointer(*point);
  user::note_pointer_asked();
  user::note_server_buttons(keys, rx, ry);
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
  const user::MessageCache::Pointer& known = user::g_cache.pointer;
  if (known.known && known.root_x == rx && known.root_y == ry) start = known.child;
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
      user::g_cache.remember_foreign(hit.window, hit.client);
      return user::foreign_hwnd(hit.window);
  }
  return nullptr;
}
