// Shared parts of the GDI tests on a real X server: a window of another program (its
// own connection, its patches drawn with raw Xlib as any program would), a window of
// ours on the layer's shared connection, and DCs made through the seam the window core
// uses (gdi::create_window_dc), so that the tests need no window code of the core.
#pragma once

// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <chrono>
#include <vector>

#include "platform/api/windows.h"
#include "platform/gdi/dc_internal.h"
#include "platform/x11/x11_connection.h"
#include "support/screen.h"

namespace gdi_test {

// An override-redirect window (no frame, placed exactly, mapped at once) on `dpy`,
// filled with `background`; waits until it is viewable.
inline Window make_window(Display* dpy, int x, int y, int w, int h, unsigned long background) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = background;
  Window win = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(dpy, win);
  XSync(dpy, False);
  for (int i = 0; i < 200; ++i) {
    XWindowAttributes wa;
    if (XGetWindowAttributes(dpy, win, &wa) && wa.map_state == IsViewable) break;
    XSync(dpy, False);
  }
  return win;
}

// The pixel value of full-scale channels of the default visual, e.g. pure red.
inline unsigned long pixel(Display* dpy, bool r, bool g, bool b) {
  Visual* v = DefaultVisual(dpy, DefaultScreen(dpy));
  return (r ? v->red_mask : 0) | (g ? v->green_mask : 0) | (b ? v->blue_mask : 0);
}

// Another program: its own connection, one window of patches. The patches are the
// window's background pixmap (black where none is filled), so that the server itself
// repaints them whenever the window is exposed, as a program would on Expose (metacity
// exposes new windows once as it takes note of them).
struct OtherProgram {
  Display* dpy = XOpenDisplay(nullptr);
  Window win = 0;
  Pixmap patches = 0;
  ~OtherProgram() {
    if (!dpy) return;
    if (patches) XFreePixmap(dpy, patches);
    XCloseDisplay(dpy);
  }
  void fill(int x, int y, int w, int h, unsigned long px) {
    GC gc = XCreateGC(dpy, win, 0, nullptr);
    if (!patches) {
      Window root;
      int wx, wy;
      unsigned ww, wh, border, depth;
      XGetGeometry(dpy, win, &root, &wx, &wy, &ww, &wh, &border, &depth);
      patches = XCreatePixmap(dpy, win, ww, wh, depth);
      XSetForeground(dpy, gc, 0);
      XFillRectangle(dpy, patches, gc, 0, 0, ww, wh);
      XSetWindowBackgroundPixmap(dpy, win, patches);
    }
    XSetForeground(dpy, gc, px);
    XFillRectangle(dpy, patches, gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFreeGC(dpy, gc);
    XClearWindow(dpy, win);
    XSync(dpy, False);
  }
};

// A DC for an X window at root position (x, y), client size w x h, as GetDC makes it.
inline HDC window_dc(unsigned long win, int x, int y, int w, int h, bool own) {
  return gdi::create_window_dc(nullptr, win, RECT{0, 0, w, h}, RECT{x, y, x + w, y + h}, own);
}

// The desktop's DC: client coordinates are the root's.
inline HDC screen_dc() {
  Display* dpy = x11::display();
  int w = DisplayWidth(dpy, DefaultScreen(dpy)), h = DisplayHeight(dpy, DefaultScreen(dpy));
  return gdi::create_window_dc(nullptr, x11::root(), RECT{0, 0, w, h}, RECT{0, 0, w, h}, false);
}

// The colour of a pixel read straight from the server on `dpy` (after XSync),
// independent of GetPixel.
inline COLORREF raw_pixel_on(Display* dpy, Window win, int x, int y) {
  XSync(dpy, False);
  const support::Rgb c = support::ReadPixel(dpy, win, x, y);
  return c.r < 0 ? CLR_INVALID : RGB(c.r, c.g, c.b);
}

// The same on our connection: for checking what drawing calls produced.
inline COLORREF raw_pixel(Window win, int x, int y) {
  return raw_pixel_on(x11::display(), win, x, y);
}

struct RootPoint {
  int x, y;
  COLORREF colour;
};

// Waits until the root shows each point's colour (support::WaitRootShows: under a
// compositing manager the screen shows what it has painted, a moment later).
inline bool root_shows(const std::vector<RootPoint>& points, int ms = 5000) {
  std::vector<support::RootPoint> want;
  for (const RootPoint& p : points)
    want.push_back({p.x, p.y, {GetRValue(p.colour), GetGValue(p.colour), GetBValue(p.colour)}});
  return support::WaitRootShows(want, std::chrono::milliseconds(ms));
}

}  // namespace gdi_test
