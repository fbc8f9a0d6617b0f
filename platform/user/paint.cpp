// Update regions and device contexts of windows: InvalidateRect and friends, the
// WM_PAINT that the queue makes for a window needing paint, BeginPaint/EndPaint and
// GetDC/ReleaseDC, which hand GDI the X drawable to use (native.h, dc_internal.h).
// An update region is kept as its bounding rectangle: invalidations merge.
#include "platform/user/paint.h"

#include "platform/gdi/dc_internal.h"
#include "platform/model/coords.h"
#include "platform/user/caret.h"
#include "platform/user/event_handlers.h"
#include "platform/user/native.h"
#include "platform/user/window.h"

namespace user {

namespace {

// False once a search of the windows found none needing paint, until a window is
// invalidated or a window's visibility changes: the queue asks for a WM_PAINT every
// time it looks for a message, and most of the time none is needed.
bool g_may_need_paint = true;

void invalidate(Window* w, const RECT* rect, bool erase) {
  RECT client{0, 0, w->width(), w->height()};
  RECT r = rect ? intersect(*rect, client) : client;
  if (is_empty(r)) return;
  w->update = w->needs_paint ? unite(w->update, r) : r;
  w->needs_paint = true;
  w->erase = w->erase || erase;
  g_may_need_paint = true;
}

// `pending` is set when a visible window needing paint was passed over by the filter.
bool find_paint(Window* w, const MessageFilter& filter, MSG* out, bool* pending) {
  if (!w->visible_bit()) return false;
  if (w->needs_paint) {
    if (filter.accepts_window(w->hwnd)) {
      *out = MSG{};
      out->hwnd = w->hwnd;
      out->message = WM_PAINT;
      return true;
    }
    *pending = true;
  }
  for (HWND c : w->children) {
    Window* k = window(c);
    if (k && find_paint(k, filter, out, pending)) return true;
  }
  return false;
}

}  // namespace

bool paint_message(const MessageFilter& filter, MSG* out) {
  if (!g_may_need_paint) return false;
  bool pending = false;
  for (HWND h : top_level_handles()) {
    Window* t = window(h);
    if (t && find_paint(t, filter, out, &pending)) return true;
  }
  // A hidden window needing paint is found again when it or an ancestor is shown.
  if (!pending) g_may_need_paint = false;
  return false;
}

void visibility_changed() { g_may_need_paint = true; }

unsigned validations_of(HWND hwnd) {
  Window* w = window(hwnd);
  return w ? w->validations : 0;
}

void validate_after_paint(HWND hwnd, unsigned validations_before) {
  Window* w = window(hwnd);
  if (w && w->validations == validations_before) w->needs_paint = w->erase = false;
}

void on_expose(unsigned long xid, const RECT& area) {
  if (Window* w = window_by_xid(xid)) invalidate(w, &area, true);
}

}  // namespace user

using user::Window;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    for (Window* t : user::top_levels()) user::invalidate(t, nullptr, erase != FALSE);
    return TRUE;
  }
  Window* w = user::window(hwnd);
  if (!w) return FALSE;
  user::invalidate(w, rect, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = user::window(hwnd);
  if (!w) return FALSE;
  ++w->validations;
  if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top &&
                rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
    w->needs_paint = false;
    w->erase = false;
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = user::window(hwnd);
  if (!w) return FALSE;
  if (w->needs_paint && user::is_visible(w)) {
    unsigned before = w->validations;
    SendMessage(hwnd, WM_PAINT, 0, 0);
    user::validate_after_paint(hwnd, before);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = user::window(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  RECT update = w->needs_paint ? w->update : RECT{0, 0, 0, 0};
  bool erase = w->needs_paint && w->erase;
  ++w->validations;
  w->needs_paint = false;
  w->erase = false;
  ps->rcPaint = update;
  user::caret_before_paint(hwnd);
  user::NativeTarget t;
  if (!user::native_target(hwnd, &t)) return nullptr;
  HDC dc = gdi::create_window_dc(hwnd, t.drawable, user::intersect(update, t.clip),
                                 t.client_on_screen, t.own, true);
  ps->hdc = dc;
  if (dc && erase) {
    ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) gdi::destroy_window_dc(ps->hdc);
  user::caret_after_paint(hwnd);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  user::NativeTarget t;
  if (!user::native_target(hwnd, &t)) return nullptr;
  return gdi::create_window_dc(hwnd, t.drawable, t.clip, t.client_on_screen, t.own);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC dc) {
  if (!dc) return 0;
  gdi::destroy_window_dc(dc);
  return 1;
}
