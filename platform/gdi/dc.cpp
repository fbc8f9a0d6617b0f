// Device contexts: their creation for the window core, their colour and mode state,
// and the calls that read through them (GetPixel, GetClipBox, GetDeviceCaps).
#include <algorithm>
#include <cmath>

#include "platform/gdi/captured_pixels.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/x11/backend.h"
#include "platform/x11/x11_draw.h"

namespace gdi {

HDC create_window_dc(HWND hwnd, unsigned long drawable, const RECT& clip,
                     const RECT& client_on_screen, bool own, bool paint) {
  Object o;
  o.kind = Kind::dc;
  o.dc = new_dc();
  Dc& d = *o.dc;
  d.hwnd = hwnd;
  d.drawable = drawable;
  d.own = own;
  d.clip = clip;
  d.client_on_screen = client_on_screen;
  // The root is drawn and read in root coordinates; a window in its own.
  if (drawable && drawable == x11::draw::root_drawable()) {
    d.dx = static_cast<int>(client_on_screen.left);
    d.dy = static_cast<int>(client_on_screen.top);
  }
  d.frame = paint && own && drawable;
  d.drawings_before = x11::draw::drawings();
  if (d.frame) x11::draw::begin_frame(drawable, clip);
  d.brush = static_cast<HBRUSH>(stock_object(WHITE_BRUSH));
  d.pen = static_cast<HPEN>(stock_object(BLACK_PEN));
  d.font = static_cast<HFONT>(stock_object(SYSTEM_FONT));
  void* handle = insert(o);
  if (!handle) {
    if (d.frame) x11::draw::end_frame(drawable);
    delete_dc(o.dc);
  }
  return static_cast<HDC>(handle);
}

void destroy_window_dc(HDC dc) {
  if (Dc* d = find_dc(dc)) {
    const bool frame = d->frame;
    const unsigned long drawable = d->drawable;
    const unsigned long drawings_before = d->drawings_before;
    erase(dc);
    if (frame) {
      // A paint's requests go out with the rest of the pass: the pump sends what is
      // buffered before it sleeps, so a tick that repaints several controls writes to
      // the server once.
      x11::draw::end_frame(drawable);
    } else if (x11::draw::drawings() != drawings_before) {
      x11::draw::flush();  // what was drawn through it shows now, as on Windows
    }
  }
}

HWND window_of_dc(HDC dc) {
  Dc* d = find_dc(dc);
  return d ? d->hwnd : nullptr;
}

}  // namespace gdi

COLORREF SetBkColor(HDC dc, COLORREF color) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d) return CLR_INVALID;
  COLORREF old = d->bk_color;
  d->bk_color = color;
  return old;
}

COLORREF GetBkColor(HDC dc) {
  gdi::Dc* d = gdi::find_dc(dc);
  return d ? d->bk_color : CLR_INVALID;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d) return CLR_INVALID;
  COLORREF old = d->text_color;
  d->text_color = color;
  return old;
}

COLORREF GetTextColor(HDC dc) {
  gdi::Dc* d = gdi::find_dc(dc);
  return d ? d->text_color : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = d->bk_mode;
  d->bk_mode = mode;
  return old;
}

int GetBkMode(HDC dc) {
  gdi::Dc* d = gdi::find_dc(dc);
  return d ? d->bk_mode : 0;
}

int GetClipBox(HDC dc, LPRECT rect) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d || !rect) return RGN_ERROR;
  *rect = d->clip;
  if (rect->right <= rect->left || rect->bottom <= rect->top) {
    *rect = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  return SIMPLEREGION;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!gdi::find_dc(dc)) return 0;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return gdi::logical_dpi();
    case BITSPIXEL:
      return x11::draw::depth();
    case PLANES:
      return 1;
    case HORZRES:
      return x11::draw::screen_width();
    case VERTRES:
      return x11::draw::screen_height();
    default:
      return 0;
  }
}

// The colour at a client point. Whether there is one is decided through the DC: points
// outside the clip rectangle (a title bar or border seen through the framed program's
// client DC) or off every monitor cost no request at all, and a window that vanished or
// was unmapped since the DC was made fails its read instead of answering with whatever
// took its place. Without a compositing manager the read goes to the DC's own drawable:
// for one of our windows or another program's client window that is the window's
// content at that point, children of the same depth included, in the window's own
// visual (a depth-32 window reads correctly where the root, of another depth, would be
// undefined there). Under a compositing manager a window's own pixels are not what is
// shown (a translucent window, a depth-32 window's alpha, a shadow over it are blended
// in by the compositor): the colour is the root's at that screen point, which holds
// what the compositor shows. The DC of the desktop reads the root in either case.
// Under Xwayland the compositor's X window manager may hold the compositing selection
// too, and a rootless Xwayland's root holds no pixels: there reads stay on the
// drawable, the desktop's are asked of the compositor (captured_pixels.h) when X has
// none to give, and once a mirror of the compositor's monitors has a frame, every point
// inside the clip is read from it.
COLORREF GetPixel(HDC dc, int x, int y) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d || !d->drawable) return CLR_INVALID;
  if (x < d->clip.left || x >= d->clip.right || y < d->clip.top || y >= d->clip.bottom)
    return CLR_INVALID;
  long root_x = d->client_on_screen.left + x, root_y = d->client_on_screen.top + y;
  if (!x11::draw::on_a_monitor(static_cast<int>(root_x), static_cast<int>(root_y)))
    return CLR_INVALID;
  COLORREF mirrored;
  if (gdi::mirrored_pixel(root_x, root_y, &mirrored)) return mirrored;
  const bool root = d->drawable == x11::draw::root_drawable();
  if (!root && x11::compositing() && !gdi::on_xwayland())
    return x11::draw::read_shown_pixel(d->drawable, x + d->dx, y + d->dy, static_cast<int>(root_x),
                                       static_cast<int>(root_y));
  COLORREF c = x11::draw::read_pixel(d->drawable, x + d->dx, y + d->dy);
  // A rootless Xwayland refuses reads of its root (it holds no pixels there); one that
  // holds a root of its own answers them, and that answer stands.
  if (c == CLR_INVALID && root && gdi::on_xwayland()) return gdi::captured_pixel(root_x, root_y);
  return c;
}
