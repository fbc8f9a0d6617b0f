// The pointer and the windows under it: GetCursorPos, WindowFromPoint over our own
// windows and other programs', and what a device context of such a window needs
// (native_target, the seam with GDI). What one tick learns of another program's
// window is kept for the rest of that tick, so that a reading costs few round trips.
#include "platform/api/extensions.h"
#include "platform/user/coords.h"
#include "platform/user/native.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {

namespace {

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

}  // namespace

void next_generation() { ++g_generation; }

namespace {
POINT g_last_pointer{};
}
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
