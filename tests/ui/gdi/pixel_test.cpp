// GetPixel on a real X server: another program's patches read through its window's DC
// and through the desktop's, exact 8-bit components on the screen's visual (this test
// runs on depth 16, 24 and 30 servers), CLR_INVALID wherever no colour can be read, and
// one request per read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/x11/x11_draw.h"
#include "tests/ui/gdi/gdi_fixture.h"

namespace {

using gdi_test::OtherProgram;

int screen_depth() { return DefaultDepth(x11::display(), x11::screen()); }

// Half-scale grey: each channel at (max + 1) / 2 of its own width.
unsigned long grey_pixel(Display* dpy) {
  Visual* v = DefaultVisual(dpy, DefaultScreen(dpy));
  unsigned long p = 0;
  for (unsigned long mask : {v->red_mask, v->green_mask, v->blue_mask}) {
    int shift = __builtin_ctzl(mask);
    p |= (((mask >> shift) + 1) / 2) << shift;
  }
  return p;
}

COLORREF expected_grey() {
  switch (screen_depth()) {
    case 16:
      return RGB(132, 130, 132);  // 16/31 and 32/63 of full scale
    default:
      return RGB(128, 128, 128);  // 128/255 and 512/1023
  }
}

class GdiPixel : public ::testing::Test {
 protected:
  static constexpr int kX = 100, kY = 200, kW = 300, kH = 100;
  void SetUp() override {
    ASSERT_NE(x11::display(), nullptr);
    ASSERT_NE(other.dpy, nullptr);
    other.win = gdi_test::make_window(other.dpy, kX, kY, kW, kH, 0);
    Display* d = other.dpy;
    other.fill(0, 0, 50, kH, gdi_test::pixel(d, true, false, false));
    other.fill(50, 0, 50, kH, gdi_test::pixel(d, false, true, false));
    other.fill(100, 0, 50, kH, gdi_test::pixel(d, false, false, true));
    other.fill(150, 0, 50, kH, gdi_test::pixel(d, true, true, true));
    other.fill(200, 0, 50, kH, 0);
    other.fill(250, 0, 50, kH, grey_pixel(d));
    // Where it was put: no window manager moves an override-redirect window (one
    // that had not yet let go of a finished client's window with the same id once did;
    // see tools/wm-ready).
    Window child;
    int rx, ry;
    XTranslateCoordinates(d, other.win, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    ASSERT_EQ(rx, kX);
    ASSERT_EQ(ry, kY);
    // The desktop's reads see the screen, which a compositing manager paints a moment
    // after the window changed: every patch must be there first.
    std::vector<gdi_test::RootPoint> shown;
    for (const Patch& p : patches()) shown.push_back({kX + p.x, kY + 50, p.color});
    ASSERT_TRUE(gdi_test::root_shows(shown));
  }
  struct Patch {
    int x;
    COLORREF color;
  };
  std::vector<Patch> patches() const {
    return {{10, RGB(255, 0, 0)},      {60, RGB(0, 255, 0)}, {110, RGB(0, 0, 255)},
            {160, RGB(255, 255, 255)}, {210, RGB(0, 0, 0)},  {260, expected_grey()}};
  }
  OtherProgram other;
};

TEST_F(GdiPixel, ReadsAnotherProgramsPatchesThroughItsDcAndTheDesktops) {
  SCOPED_TRACE(screen_depth());
  HDC win_dc = gdi_test::window_dc(other.win, kX, kY, kW, kH, false);
  HDC desk_dc = gdi_test::screen_dc();
  for (const Patch& p : patches()) {
    SCOPED_TRACE(p.x);
    EXPECT_EQ(GetPixel(win_dc, p.x, 50), p.color);
    EXPECT_EQ(GetPixel(desk_dc, kX + p.x, kY + 50), p.color);
  }
  gdi::destroy_window_dc(win_dc);
  gdi::destroy_window_dc(desk_dc);
}

TEST_F(GdiPixel, ThroughGetDcOfTheDesktop) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  for (const Patch& p : patches()) EXPECT_EQ(GetPixel(dc, kX + p.x, kY + 50), p.color) << p.x;
  ReleaseDC(nullptr, dc);
}

TEST_F(GdiPixel, InvalidWhereNoColourCanBeRead) {
  Display* dpy = x11::display();
  const int sw = DisplayWidth(dpy, x11::screen()), sh = DisplayHeight(dpy, x11::screen());
  HDC dc = gdi_test::window_dc(other.win, kX, kY, kW, kH, false);
  // Outside the clip rectangle: the window's frame, as its client DC sees it.
  for (POINT p : {POINT{-1, 10}, POINT{10, -1}, POINT{kW, 10}, POINT{10, kH}})
    EXPECT_EQ(GetPixel(dc, p.x, p.y), CLR_INVALID) << p.x << "," << p.y;
  EXPECT_EQ(GetPixel(dc, kW - 1, kH - 1), expected_grey());

  // A desktop DC whose clip goes past the root: the points beyond it are off the screen.
  HDC wide = gdi::create_window_dc(nullptr, x11::root(), RECT{-50, -50, sw + 50, sh + 50},
                                   RECT{0, 0, sw, sh}, false);
  for (POINT p : {POINT{-1, 5}, POINT{5, -1}, POINT{sw, 5}, POINT{5, sh}, POINT{sw + 10, sh + 10}})
    EXPECT_EQ(GetPixel(wide, p.x, p.y), CLR_INVALID) << p.x << "," << p.y;
  EXPECT_NE(GetPixel(wide, 0, 0), CLR_INVALID);
  gdi::destroy_window_dc(wide);

  // A window that hangs over the right edge: its off-screen part reads as invalid.
  Window edge = gdi_test::make_window(other.dpy, sw - 20, 0, 60, 40,
                                      gdi_test::pixel(other.dpy, true, false, false));
  HDC edge_dc = gdi_test::window_dc(edge, sw - 20, 0, 60, 40, false);
  EXPECT_EQ(GetPixel(edge_dc, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(edge_dc, 30, 5), CLR_INVALID);
  gdi::destroy_window_dc(edge_dc);

  // Unmapped, then destroyed by its owner between GetDC and GetPixel.
  XUnmapWindow(other.dpy, other.win);
  XSync(other.dpy, False);
  EXPECT_EQ(GetPixel(dc, 10, 10), CLR_INVALID);
  XDestroyWindow(other.dpy, other.win);
  XSync(other.dpy, False);
  EXPECT_EQ(GetPixel(dc, 10, 10), CLR_INVALID);

  // A released DC and a made-up handle.
  gdi::destroy_window_dc(dc);
  EXPECT_EQ(GetPixel(dc, 10, 10), CLR_INVALID);
  EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(0x12345678), 0, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
}

TEST_F(GdiPixel, OneRequestPerReadAndNoneForAPointOutsideTheClip) {
  Display* dpy = x11::display();
  HDC dc = gdi_test::window_dc(other.win, kX, kY, kW, kH, false);
  GetPixel(dc, 1, 1);  // the first read learns the monitors
  for (int i = 0; i < 5; ++i) {
    unsigned long before = XNextRequest(dpy);
    EXPECT_EQ(GetPixel(dc, 10 + i, 10), RGB(255, 0, 0));
    EXPECT_EQ(XNextRequest(dpy) - before, 1u);
  }
  unsigned long before = XNextRequest(dpy);
  EXPECT_EQ(GetPixel(dc, -5, 10), CLR_INVALID);
  EXPECT_EQ(XNextRequest(dpy), before);
  gdi::destroy_window_dc(dc);
}

TEST_F(GdiPixel, OurOwnDrawingReadsBackOnThisVisual) {
  Display* dpy = x11::display();
  Window mine = gdi_test::make_window(dpy, 500, 500, 120, 40, BlackPixel(dpy, x11::screen()));
  HDC dc = gdi_test::window_dc(mine, 500, 500, 120, 40, true);
  const COLORREF colours[] = {RGB(255, 0, 16), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255),
                              RGB(18, 52, 86)};
  int x = 0;
  for (COLORREF c : colours) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{x, 0, x + 20, 40};
    EXPECT_EQ(FillRect(dc, &r, b), 1);
    DeleteObject(b);
    // SetPixel reports the colour the visual can show; GetPixel reads exactly that.
    COLORREF shown = SetPixel(dc, x + 10, 30, c);
    XSync(dpy, False);
    EXPECT_EQ(GetPixel(dc, x + 5, 5), shown) << std::hex << c;
    EXPECT_EQ(GetPixel(dc, x + 10, 30), shown) << std::hex << c;
    if (screen_depth() != 16) {
      EXPECT_EQ(shown, c);
    }
    x += 20;
  }
  gdi::destroy_window_dc(dc);
  XDestroyWindow(dpy, mine);
}

// Every level of every channel reads as the components the server itself reports for
// it (XQueryColors, on the other program's connection): depth 16 and 30 screens give
// the high bits of a level again where scaling it by rounding would be one off (10 of
// the 64 greens of depth 16, 170 of each 1024 levels of depth 30).
TEST_F(GdiPixel, EveryLevelReadsAsTheServerReportsIt) {
  SCOPED_TRACE(screen_depth());
  Display* d = other.dpy;
  Visual* v = DefaultVisual(d, DefaultScreen(d));
  const unsigned long masks[3] = {v->red_mask, v->green_mask, v->blue_mask};
  unsigned long most = 0;
  for (unsigned long m : masks) most = std::max(most, (m >> __builtin_ctzl(m)) + 1);
  ASSERT_LE(most, 1024u);
  // One row a channel, one column a level.
  const int w = static_cast<int>(most), kY = 600;
  Window win = gdi_test::make_window(d, 0, kY, w, 3, 0);
  Pixmap picture = XCreatePixmap(d, win, static_cast<unsigned>(w), 3,
                                 static_cast<unsigned>(DefaultDepth(d, DefaultScreen(d))));
  GC gc = XCreateGC(d, picture, 0, nullptr);
  std::vector<XColor> want;
  for (int row = 0; row < 3; ++row) {
    const unsigned long levels = (masks[row] >> __builtin_ctzl(masks[row])) + 1;
    for (int x = 0; x < w; ++x) {
      XColor c{};
      c.pixel = (std::min<unsigned long>(static_cast<unsigned long>(x), levels - 1)
                 << __builtin_ctzl(masks[row])) &
                masks[row];
      XSetForeground(d, gc, c.pixel);
      XDrawPoint(d, picture, gc, x, row);
      want.push_back(c);
    }
  }
  XQueryColors(d, DefaultColormap(d, DefaultScreen(d)), want.data(), static_cast<int>(want.size()));
  XSetWindowBackgroundPixmap(d, win, picture);
  XClearWindow(d, win);
  XFreeGC(d, gc);
  XFreePixmap(d, picture);
  XSync(d, False);
  HDC dc = gdi_test::window_dc(win, 0, kY, w, 3, false);
  int wrong = 0;
  std::string first;
  for (int row = 0; row < 3; ++row) {
    for (int x = 0; x < w; ++x) {
      const XColor& c = want[static_cast<size_t>(row * w + x)];
      const COLORREF expected = RGB(c.red >> 8, c.green >> 8, c.blue >> 8);
      const COLORREF got = GetPixel(dc, x, row);
      if (got != expected && wrong++ < 5) {
        char line[96];
        std::snprintf(line, sizeof line, "pixel %#lx reads %06lx, the server says %06lx; ", c.pixel,
                      static_cast<unsigned long>(got), static_cast<unsigned long>(expected));
        first += line;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << first;
  gdi::destroy_window_dc(dc);
  XDestroyWindow(d, win);
  XSync(d, False);
}

TEST_F(GdiPixel, ChildWindowsAndWindowsOfAnotherDepth) {
  // A child of another colour: read through the parent's DC (children are part of
  // what it shows) and through the child's own.
  Display* d = other.dpy;
  Window child = XCreateSimpleWindow(d, other.win, 20, 20, 30, 30, 0, 0,
                                     gdi_test::pixel(d, false, false, true));
  XMapWindow(d, child);
  XSync(d, False);
  HDC parent_dc = gdi_test::window_dc(other.win, kX, kY, kW, kH, false);
  HDC child_dc = gdi_test::window_dc(child, kX + 20, kY + 20, 30, 30, false);
  EXPECT_EQ(GetPixel(parent_dc, 25, 25), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(parent_dc, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(child_dc, 5, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(child_dc, 30, 5), CLR_INVALID);  // beyond the child's client area
  gdi::destroy_window_dc(parent_dc);
  gdi::destroy_window_dc(child_dc);

  // A window with a 32-bit ARGB visual, as compositing-aware programs make them.
  XVisualInfo vi;
  if (!XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &vi)) GTEST_SKIP() << "no ARGB visual";
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.colormap = XCreateColormap(d, DefaultRootWindow(d), vi.visual, AllocNone);
  a.border_pixel = 0;
  a.background_pixel = 0xFFFF0010;  // opaque; red 255, green 0, blue 16
  Window argb =
      XCreateWindow(d, DefaultRootWindow(d), 600, 50, 40, 40, 0, 32, InputOutput, vi.visual,
                    CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel, &a);
  XMapRaised(d, argb);
  XSync(d, False);
  HDC argb_dc = gdi_test::window_dc(argb, 600, 50, 40, 40, false);
  EXPECT_EQ(GetPixel(argb_dc, 10, 10), RGB(255, 0, 16));
  gdi::destroy_window_dc(argb_dc);
  XDestroyWindow(d, argb);
  XFreeColormap(d, a.colormap);
}

// Last: it changes the monitor layout of this test's own server.
TEST_F(GdiPixel, InvalidOffEveryMonitor) {
  if (screen_depth() != 24) GTEST_SKIP() << "layout checked once, on the default server";
  HDC dc = gdi_test::screen_dc();
  ASSERT_EQ(GetPixel(dc, kX + 10, kY + 10), RGB(255, 0, 0));
  // One monitor covering the left half of the root: the right half is on no monitor.
  ASSERT_EQ(std::system("xrandr --setmonitor LEFT 960/254x1080/286+0+0 screen"), 0);
  x11::draw::forget_monitors();
  EXPECT_EQ(GetPixel(dc, kX + 10, kY + 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1500, 500), CLR_INVALID);
  gdi::destroy_window_dc(dc);
}

}  // namespace
