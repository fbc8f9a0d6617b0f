// Colour on a screen whose visual is colormapped (an 8-bit PseudoColor server): a read
// goes through the colormap in effect where the pixel is and follows another program's
// changes to its cells; what we draw gets cells of its own colours, however many
// colours a probe has shown, and the nearest cell there is when the colormap is full.
// Runs on a depth-8 server only.
#include <cstring>

#include "platform/x11/x11_draw.h"
#include "tests/ui/gdi/gdi_fixture.h"

namespace {

class GdiColormap : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(x11::display(), nullptr);
    ASSERT_NE(other.dpy, nullptr);
    if (DefaultVisual(other.dpy, DefaultScreen(other.dpy))->c_class != PseudoColor)
      GTEST_SKIP() << "needs a PseudoColor screen";
  }
  Colormap default_map() const { return DefaultColormap(other.dpy, DefaultScreen(other.dpy)); }
  // Stores an 8-bit colour in one of the other program's writable cells.
  void store(Colormap map, unsigned long cell, COLORREF c) {
    XColor xc{};
    xc.pixel = cell;
    xc.red = static_cast<unsigned short>(GetRValue(c) * 257);
    xc.green = static_cast<unsigned short>(GetGValue(c) * 257);
    xc.blue = static_cast<unsigned short>(GetBValue(c) * 257);
    xc.flags = DoRed | DoGreen | DoBlue;
    XStoreColor(other.dpy, map, &xc);
    XSync(other.dpy, False);
  }
  bool installed(Colormap map) {
    int n = 0;
    Colormap* maps = XListInstalledColormaps(other.dpy, DefaultRootWindow(other.dpy), &n);
    bool found = false;
    for (int i = 0; i < n; ++i) found = found || maps[i] == map;
    if (maps) XFree(maps);
    return found;
  }
  gdi_test::OtherProgram other;
};

TEST_F(GdiColormap, ReadsFollowTheCellsAndTheColormapInEffect) {
  Display* d = other.dpy;
  unsigned long cell;
  ASSERT_TRUE(XAllocColorCells(d, default_map(), False, nullptr, 0, &cell, 1));
  store(default_map(), cell, RGB(10, 200, 30));
  Window w = gdi_test::make_window(d, 100, 200, 100, 100, cell);
  HDC win_dc = gdi_test::window_dc(w, 100, 200, 100, 100, false);
  HDC desk_dc = gdi_test::screen_dc();
  EXPECT_EQ(GetPixel(win_dc, 10, 10), RGB(10, 200, 30));
  EXPECT_EQ(GetPixel(desk_dc, 110, 210), RGB(10, 200, 30));

  // The other program changes its cell: the screen shows the new colour at once.
  store(default_map(), cell, RGB(250, 20, 120));
  EXPECT_EQ(GetPixel(win_dc, 10, 10), RGB(250, 20, 120));
  EXPECT_EQ(GetPixel(desk_dc, 110, 210), RGB(250, 20, 120));

  // A window with a colormap of its own, installed: its pixel 200 is its own colour.
  Visual* visual = DefaultVisual(d, DefaultScreen(d));
  Colormap own = XCreateColormap(d, DefaultRootWindow(d), visual, AllocAll);
  store(own, 200, RGB(40, 80, 160));
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = 200;
  a.colormap = own;
  a.border_pixel = 0;
  Window mapped =
      XCreateWindow(d, DefaultRootWindow(d), 300, 200, 100, 100, 0, 8, InputOutput, visual,
                    CWOverrideRedirect | CWBackPixel | CWColormap | CWBorderPixel, &a);
  XMapRaised(d, mapped);
  XInstallColormap(d, own);
  XSync(d, False);
  ASSERT_TRUE(installed(own));
  HDC own_dc = gdi_test::window_dc(mapped, 300, 200, 100, 100, false);
  EXPECT_EQ(GetPixel(own_dc, 10, 10), RGB(40, 80, 160));
  EXPECT_EQ(GetPixel(desk_dc, 310, 210), RGB(40, 80, 160));

  // Its colormap no longer installed, the screen shows pixel 200 through the default
  // colormap, and so do both reads.
  XUninstallColormap(d, own);
  XSync(d, False);
  ASSERT_FALSE(installed(own));
  XColor shown{};
  shown.pixel = 200;
  XQueryColor(d, default_map(), &shown);
  const COLORREF expected = RGB(shown.red >> 8, shown.green >> 8, shown.blue >> 8);
  EXPECT_EQ(GetPixel(own_dc, 10, 10), expected);
  EXPECT_EQ(GetPixel(desk_dc, 310, 210), expected);

  gdi::destroy_window_dc(own_dc);
  gdi::destroy_window_dc(win_dc);
  gdi::destroy_window_dc(desk_dc);
  XDestroyWindow(d, mapped);
  XFreeColormap(d, own);
  XFreeColors(d, default_map(), &cell, 1, 0);
  XSync(d, False);
}

// With every free cell taken by another program, a colour we have no cell for is drawn
// with the nearest cell there is (this process holds few cells when it runs: the few
// colours of the tests before it).
TEST_F(GdiColormap, DrawingWithTheNearestCellWhenTheColormapIsFull) {
  Display* dpy = x11::display();
  Window mine = gdi_test::make_window(dpy, 500, 500, 40, 40, BlackPixel(dpy, x11::screen()));
  HDC dc = gdi_test::window_dc(mine, 500, 500, 40, 40, true);
  RECT r{0, 0, 40, 40};
  std::vector<unsigned long> taken;
  unsigned long cell;
  while (XAllocColorCells(other.dpy, default_map(), False, nullptr, 0, &cell, 1)) {
    taken.push_back(cell);
    store(default_map(), cell, taken.size() == 1 ? RGB(0, 250, 0) : RGB(60, 60, 60));
  }
  ASSERT_FALSE(taken.empty());
  HBRUSH b = CreateSolidBrush(RGB(10, 240, 20));
  FillRect(dc, &r, b);
  DeleteObject(b);
  EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 250, 0));
  XFreeColors(other.dpy, default_map(), taken.data(), static_cast<int>(taken.size()), 0);
  XSync(other.dpy, False);
  gdi::destroy_window_dc(dc);
  XDestroyWindow(dpy, mine);
}

// Every colour we draw is shown as itself, the six hundredth as the first: the cells of
// colours long unused are given back, so a probe's ever-new swatch colours never fill
// the colormap, and the dialog's face stays its grey.
TEST_F(GdiColormap, ManyColoursNeverFillTheColormap) {
  Display* dpy = x11::display();
  Window mine = gdi_test::make_window(dpy, 500, 500, 40, 40, BlackPixel(dpy, x11::screen()));
  HDC dc = gdi_test::window_dc(mine, 500, 500, 40, 40, true);
  RECT r{0, 0, 40, 40};
  for (int i = 0; i < 600; ++i) {
    COLORREF c = RGB((i * 37) % 256, (i * 101) % 256, (i / 3) % 256);
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
    ASSERT_EQ(GetPixel(dc, 20, 20), c) << i;
  }
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(dc, 20, 20), GetSysColor(COLOR_BTNFACE));
  gdi::destroy_window_dc(dc);
  XDestroyWindow(dpy, mine);
}

// Text and icons over the dialog's face: the glyphs' and the icon's surroundings keep
// the face's grey (blending on the server through an 8-bit colormap turned them into a
// solid block and the icon's transparent parts into another colour).
TEST_F(GdiColormap, TextAndIconsKeepTheFaceAroundThem) {
  Display* dpy = x11::display();
  constexpr int kW = 200, kH = 60;
  Window mine = gdi_test::make_window(dpy, 600, 300, kW, kH, BlackPixel(dpy, x11::screen()));
  HDC dc = gdi_test::window_dc(mine, 600, 300, kW, kH, true);
  RECT all{0, 0, kW, kH};
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  LOGFONT lf{};
  lf.lfHeight = -12;
  std::strcpy(lf.lfFaceName, "IPAPGothic");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const char text[] = "RGB(10) 255 : 255 : 255";
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size));
  TextOut(dc, 4, 4, text, static_cast<int>(std::strlen(text)));
  HICON probe = LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(130));
  ASSERT_NE(probe, nullptr);
  DrawIcon(dc, 150, 20, probe);
  XSync(dpy, False);

  int ink = 0, kept = 0;
  for (int y = 4; y < 4 + size.cy; ++y)
    for (int x = 4; x < 4 + size.cx; ++x) {
      COLORREF c = gdi_test::raw_pixel(mine, x, y);
      if (c == face) {
        ++kept;
      } else if (c == RGB(0, 0, 0)) {
        ++ink;
      }
    }
  const int area = size.cx * size.cy;
  EXPECT_GT(ink, area / 20);    // the text is there
  EXPECT_GT(kept, area / 2);    // and readable: mostly face around the strokes
  EXPECT_EQ(ink + kept, area);  // nothing but ink and face
  EXPECT_EQ(gdi_test::raw_pixel(mine, 150 + 31, 20), face);  // the icon's transparent corner
  EXPECT_EQ(gdi_test::raw_pixel(mine, 150 + 10, 20 + 10), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(font);
  gdi::destroy_window_dc(dc);
  XDestroyWindow(dpy, mine);
}

}  // namespace
