// Drawing primitives and the pixel read over Xlib; see x11_draw.h. All drawing goes
// through one GC on the default visual, whose state is changed only when it differs.
#include "platform/x11/x11_draw.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "platform/x11/backend.h"
#include "platform/x11/x11_connection.h"

namespace x11::draw {

namespace {

struct State {
  Display* dpy = nullptr;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 0;
  gdi::PixelFormat format;
  GC gc = nullptr;
  int function = GXcopy;
  bool clipped = false;
  RECT clip{};
  int line_width = 0;
  // Pixel values of a visual that is not true colour, asked of the server once each.
  std::unordered_map<unsigned long, unsigned long> colormap_pixels;
  std::unordered_map<unsigned long, COLORREF> colormap_colors;
};

State* state() {
  static State* s = [] {
    auto* st = new State;  // lives as long as the process: X resources go with it
    st->dpy = x11::display();
    if (!st->dpy) return st;
    int scr = x11::screen();
    st->root = RootWindow(st->dpy, scr);
    st->visual = DefaultVisual(st->dpy, scr);
    st->depth = DefaultDepth(st->dpy, scr);
    if (st->visual->c_class == TrueColor || st->visual->c_class == DirectColor) {
      st->format.red_mask = st->visual->red_mask;
      st->format.green_mask = st->visual->green_mask;
      st->format.blue_mask = st->visual->blue_mask;
    }
    XGCValues values;
    values.graphics_exposures = False;
    st->gc = XCreateGC(st->dpy, st->root, GCGraphicsExposures, &values);
    return st;
  }();
  return s->dpy ? s : nullptr;
}

bool intersect(const RECT& a, const RECT& b, RECT* out) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  return out->left < out->right && out->top < out->bottom;
}

bool inside(const RECT& r, long x, long y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void set_function(State* s, int function) {
  if (s->function == function) return;
  XSetFunction(s->dpy, s->gc, function);
  s->function = function;
}

void set_clip(State* s, const RECT* clip) {
  if (!clip) {
    if (s->clipped) XSetClipMask(s->dpy, s->gc, None);
    s->clipped = false;
    return;
  }
  if (s->clipped && s->clip.left == clip->left && s->clip.top == clip->top &&
      s->clip.right == clip->right && s->clip.bottom == clip->bottom)
    return;
  XRectangle r;
  r.x = static_cast<short>(clip->left);
  r.y = static_cast<short>(clip->top);
  r.width = static_cast<unsigned short>(std::max<long>(0, clip->right - clip->left));
  r.height = static_cast<unsigned short>(std::max<long>(0, clip->bottom - clip->top));
  XSetClipRectangles(s->dpy, s->gc, 0, 0, &r, 1, YXBanded);
  s->clipped = true;
  s->clip = *clip;
}

unsigned long pixel_for(State* s, COLORREF color) {
  if (s->format.valid()) return gdi::pixel_from_color(color, s->format);
  // A colormapped visual: allocate the nearest colour once per value and keep it.
  unsigned long key = color & 0xFFFFFF;
  auto it = s->colormap_pixels.find(key);
  if (it != s->colormap_pixels.end()) return it->second;
  XColor xc{};
  xc.red = static_cast<unsigned short>(GetRValue(color) * 257);
  xc.green = static_cast<unsigned short>(GetGValue(color) * 257);
  xc.blue = static_cast<unsigned short>(GetBValue(color) * 257);
  xc.flags = DoRed | DoGreen | DoBlue;
  unsigned long pixel = BlackPixel(s->dpy, x11::screen());
  if (XAllocColor(s->dpy, DefaultColormap(s->dpy, x11::screen()), &xc)) pixel = xc.pixel;
  s->colormap_pixels[key] = pixel;
  return pixel;
}

void set_foreground(State* s, COLORREF color) {
  XSetForeground(s->dpy, s->gc, pixel_for(s, color));  // Xlib skips an unchanged value
}

}  // namespace

bool available() { return state() != nullptr; }
unsigned long root_drawable() { return state() ? state()->root : 0; }
int depth() { return state() ? state()->depth : 24; }

const gdi::PixelFormat& format() {
  static const gdi::PixelFormat none;
  return state() ? state()->format : none;
}

unsigned long pixel_of(COLORREF color) {
  State* s = state();
  return s ? pixel_for(s, color) : 0;
}

int screen_width() { return state() ? DisplayWidth(state()->dpy, x11::screen()) : 0; }
int screen_height() { return state() ? DisplayHeight(state()->dpy, x11::screen()) : 0; }

double dpi() {
  State* s = state();
  if (!s) return 96.0;
  if (const char* v = XGetDefault(s->dpy, "Xft", "dpi")) {
    double d = std::atof(v);
    if (d > 0) return d;
  }
  int mm = DisplayHeightMM(s->dpy, x11::screen());
  if (mm <= 0) return 96.0;
  return DisplayHeight(s->dpy, x11::screen()) * 25.4 / mm;
}

void fill_rect(unsigned long drawable, const RECT& clip, const RECT& r, COLORREF color) {
  State* s = state();
  RECT area;
  if (!s || !drawable || !intersect(clip, r, &area)) return;
  set_function(s, GXcopy);
  set_clip(s, nullptr);
  set_foreground(s, color);
  XFillRectangle(s->dpy, drawable, s->gc, area.left, area.top,
                 static_cast<unsigned>(area.right - area.left),
                 static_cast<unsigned>(area.bottom - area.top));
}

namespace {
void put_points(State* s, unsigned long drawable, const RECT& clip, const POINT* points,
                int count) {
  std::vector<XPoint> xp;
  xp.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    if (!inside(clip, points[i].x, points[i].y)) continue;
    xp.push_back(XPoint{static_cast<short>(points[i].x), static_cast<short>(points[i].y)});
  }
  if (xp.empty()) return;
  set_clip(s, nullptr);
  XDrawPoints(s->dpy, drawable, s->gc, xp.data(), static_cast<int>(xp.size()), CoordModeOrigin);
}
}  // namespace

void draw_points(unsigned long drawable, const RECT& clip, const POINT* points, int count,
                 COLORREF color) {
  State* s = state();
  if (!s || !drawable) return;
  set_function(s, GXcopy);
  set_foreground(s, color);
  put_points(s, drawable, clip, points, count);
}

void invert_points(unsigned long drawable, const RECT& clip, const POINT* points, int count) {
  State* s = state();
  if (!s || !drawable) return;
  set_function(s, GXxor);
  XSetForeground(s->dpy, s->gc,
                 s->format.valid()
                     ? (s->format.red_mask | s->format.green_mask | s->format.blue_mask)
                     : (1ul << s->depth) - 1);
  put_points(s, drawable, clip, points, count);
  set_function(s, GXcopy);
}

void draw_wide_line(unsigned long drawable, const RECT& clip, int x0, int y0, int x1, int y1,
                    int width, COLORREF color) {
  State* s = state();
  if (!s || !drawable) return;
  set_function(s, GXcopy);
  set_foreground(s, color);
  if (s->line_width != width) {
    XSetLineAttributes(s->dpy, s->gc, static_cast<unsigned>(width), LineSolid, CapButt, JoinMiter);
    s->line_width = width;
  }
  set_clip(s, &clip);
  XDrawLine(s->dpy, drawable, s->gc, x0, y0, x1, y1);
}

// One GetImage request: the reply carries the drawable's own visual, whose masks Xlib
// puts into the image, so a depth-32 or other non-default window converts correctly.
// A failed request comes back as an error reply and XGetImage returns null; the trap
// keeps the error from reaching Xlib's default handler, and no sync is needed since the
// error has arrived by the time XGetImage returns.
COLORREF read_pixel(unsigned long drawable, int x, int y) {
  State* s = state();
  if (!s || !drawable) return CLR_INVALID;
  XImage* image;
  {
    x11::ErrorTrap trap;
    image = XGetImage(s->dpy, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
  }
  if (!image) return CLR_INVALID;
  unsigned long pixel = XGetPixel(image, 0, 0);
  gdi::PixelFormat f;
  f.red_mask = image->red_mask;
  f.green_mask = image->green_mask;
  f.blue_mask = image->blue_mask;
  XDestroyImage(image);
  if (f.valid()) return gdi::color_from_pixel(pixel, f);
  // A colormapped visual: ask the default colormap once per pixel value.
  auto it = s->colormap_colors.find(pixel);
  if (it != s->colormap_colors.end()) return it->second;
  XColor xc{};
  xc.pixel = pixel;
  COLORREF c = CLR_INVALID;
  {
    x11::ErrorTrap trap;
    XQueryColor(s->dpy, DefaultColormap(s->dpy, x11::screen()), &xc);
    if (trap.ok()) c = RGB(xc.red >> 8, xc.green >> 8, xc.blue >> 8);
  }
  if (c != CLR_INVALID) s->colormap_colors[pixel] = c;
  return c;
}

// The window core keeps the monitor list, refreshed when RandR reports a change, so a
// read costs no request of its own for it.
bool on_a_monitor(int root_x, int root_y) {
  // Points off the root need no test here: the read itself fails with BadMatch there.
  if (!state()) return false;
  const std::vector<x11::Monitor>& list = x11::monitors();
  if (list.empty()) return true;
  for (const x11::Monitor& m : list)
    if (inside(m.rect, root_x, root_y)) return true;
  return false;
}

void forget_monitors() { x11::refresh_monitors(); }

void flush() {
  if (State* s = state()) XFlush(s->dpy);
}

}  // namespace x11::draw
