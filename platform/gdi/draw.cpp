// Rectangles, edges, focus rectangles, lines and single pixels through a DC, in the
// classic look's colours. Coordinates are the DC's client coordinates; everything is
// clipped to the DC's clip rectangle.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gdi/gdi_objects.h"
#include "platform/x11/x11_draw.h"

namespace gdi {
namespace {

// A brush handle, or a system colour index + 1 as window classes and FillRect accept.
bool brush_color(HBRUSH brush, COLORREF* color, bool* hollow) {
  uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  if (v >= 1 && v <= 31) {
    HBRUSH sys = sys_color_brush(static_cast<int>(v - 1));
    if (!sys) return false;
    brush = sys;
  }
  const Object* o = find(brush, Kind::brush);
  if (!o) return false;
  *color = o->color;
  *hollow = o->hollow;
  return true;
}

void fill(const Dc& d, const RECT& r, COLORREF color) {
  RECT dev{r.left + d.dx, r.top + d.dy, r.right + d.dx, r.bottom + d.dy};
  x11::draw::fill_rect(d.drawable, d.device_clip(), dev, color);
}

// One 1-pixel ring of an edge: top and left in `tl`, then bottom and right in `br`,
// which own the top-right and bottom-left corners, as the classic 3-D look draws them.
void ring(const Dc& d, const RECT& r, UINT sides, COLORREF tl, COLORREF br) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (sides & BF_TOP) fill(d, RECT{r.left, r.top, r.right, r.top + 1}, tl);
  if (sides & BF_LEFT) fill(d, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
  if (sides & BF_BOTTOM) fill(d, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
  if (sides & BF_RIGHT) fill(d, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
}

void shrink(RECT* r, UINT sides) {
  if (sides & BF_LEFT) ++r->left;
  if (sides & BF_TOP) ++r->top;
  if (sides & BF_RIGHT) --r->right;
  if (sides & BF_BOTTOM) --r->bottom;
}

void pixels(const Dc& d, std::vector<POINT>& pts, COLORREF color) {
  for (POINT& p : pts) {
    p.x += d.dx;
    p.y += d.dy;
  }
  x11::draw::draw_points(d.drawable, d.device_clip(), pts.data(), static_cast<int>(pts.size()),
                         color);
}

}  // namespace

void fill_solid(const Dc& d, const RECT& r, COLORREF color) { fill(d, r, color); }

}  // namespace gdi

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  gdi::Dc* d = gdi::find_dc(dc);
  COLORREF color;
  bool hollow;
  if (!d || !rect || !gdi::brush_color(brush, &color, &hollow)) return 0;
  if (!hollow) gdi::fill(*d, *rect, color);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  gdi::Dc* d = gdi::find_dc(dc);
  COLORREF color;
  bool hollow;
  if (!d || !rect || !gdi::brush_color(brush, &color, &hollow)) return 0;
  if (!hollow) gdi::ring(*d, *rect, BF_RECT, color, color);
  return 1;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d || !rect) return FALSE;
  UINT sides = flags & BF_RECT;
  RECT r = *rect;
  auto sys = [](int i) { return GetSysColor(i); };
  UINT outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
  UINT inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
  if (outer) {
    COLORREF tl, br;
    if (flags & BF_MONO) {
      tl = br = sys(COLOR_WINDOWFRAME);
    } else if (flags & BF_FLAT) {
      tl = br = sys(COLOR_3DSHADOW);
    } else if (outer & BDR_RAISEDOUTER) {
      tl = sys((flags & BF_SOFT) ? COLOR_3DHILIGHT : COLOR_3DLIGHT);
      br = sys(COLOR_3DDKSHADOW);
    } else {
      tl = sys(COLOR_3DSHADOW);
      br = sys(COLOR_3DHILIGHT);
    }
    gdi::ring(*d, r, sides, tl, br);
    gdi::shrink(&r, sides);
  }
  if (inner) {
    COLORREF tl, br;
    if (flags & BF_MONO) {
      tl = br = sys(COLOR_WINDOW);
    } else if (flags & BF_FLAT) {
      tl = br = sys(COLOR_3DFACE);
    } else if (inner & BDR_RAISEDINNER) {
      tl = sys((flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_3DHILIGHT);
      br = sys(COLOR_3DSHADOW);
    } else {
      tl = sys(COLOR_3DDKSHADOW);
      br = sys(COLOR_3DLIGHT);
    }
    gdi::ring(*d, r, sides, tl, br);
    gdi::shrink(&r, sides);
  }
  if (flags & BF_MIDDLE) gdi::fill(*d, r, sys((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

// Every other pixel of the rectangle's outline, inverted; each pixel once, so a second
// call with the same rectangle restores what was there.
BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d || !rect) return FALSE;
  const RECT& r = *rect;
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  std::vector<POINT> pts;
  auto add = [&](long x, long y) {
    if (((x + y) & 1) == 0) pts.push_back(POINT{x + d->dx, y + d->dy});
  };
  for (long x = r.left; x < r.right; ++x) add(x, r.top);
  if (r.bottom - 1 > r.top)
    for (long x = r.left; x < r.right; ++x) add(x, r.bottom - 1);
  for (long y = r.top + 1; y < r.bottom - 1; ++y) {
    add(r.left, y);
    if (r.right - 1 > r.left) add(r.right - 1, y);
  }
  x11::draw::invert_points(d->drawable, d->device_clip(), pts.data(), static_cast<int>(pts.size()));
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d) return FALSE;
  if (previous) *previous = d->position;
  d->position = POINT{x, y};
  return TRUE;
}

// From the current position up to, not including, (x, y), which becomes the current
// position. One-pixel pens step along the Bresenham line as GDI does; dotted and dashed
// pens leave out pixels along it.
BOOL LineTo(HDC dc, int x, int y) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d) return FALSE;
  const gdi::Object& pen = gdi::selected_pen(*d);
  long x0 = d->position.x, y0 = d->position.y;
  d->position = POINT{x, y};
  if (pen.hollow) return TRUE;
  if (pen.pen_width > 1) {
    x11::draw::draw_wide_line(d->drawable, d->device_clip(), static_cast<int>(x0 + d->dx),
                              static_cast<int>(y0 + d->dy), x + d->dx, y + d->dy, pen.pen_width,
                              pen.color);
    return TRUE;
  }
  std::vector<POINT> pts;
  long dx = std::labs(x - x0), dy = -std::labs(y - y0);
  long sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  long err = dx + dy;
  for (int step = 0; !(x0 == x && y0 == y); ++step) {
    bool on = pen.pen_style == PS_DOT    ? (step % 2) == 0
              : pen.pen_style == PS_DASH ? (step % 24) < 18
                                         : true;
    if (on) pts.push_back(POINT{x0, y0});
    long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  gdi::pixels(*d, pts, pen.color);
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d) return CLR_INVALID;
  std::vector<POINT> pts{POINT{x, y}};
  gdi::pixels(*d, pts, color);
  const gdi::PixelFormat& f = x11::draw::format();
  return f.valid() ? gdi::nearest_color(color, f) : (color & 0xFFFFFF);
}
