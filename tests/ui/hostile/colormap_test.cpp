// Colormap changes by another client on an 8-bit PseudoColor screen: while the probe
// rests on its window, the client changes the window's colour cell, then shows a window
// with a colormap of its own and installs it. Each reading is the colour the screen
// shows there, never a cell's old colour; the dialog stays well.
#include "hostile.h"

namespace hostile {
namespace {

using ColormapTest = HostileTest;

void Store(Display* d, Colormap map, unsigned long cell, int r, int g, int b) {
  XColor xc{};
  xc.pixel = cell;
  xc.red = static_cast<unsigned short>(r * 257);
  xc.green = static_cast<unsigned short>(g * 257);
  xc.blue = static_cast<unsigned short>(b * 257);
  xc.flags = DoRed | DoGreen | DoBlue;
  XStoreColor(d, map, &xc);
  XSync(d, False);
}

Window Solid(Display* d, int x, int y, unsigned long pixel, Colormap map) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = pixel;
  a.border_pixel = 0;
  a.colormap = map;
  Window w = XCreateWindow(d, DefaultRootWindow(d), x, y, 200, 150, 0, DefaultDepth(d, 0),
                           InputOutput, DefaultVisual(d, 0),
                           CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWColormap, &a);
  XMapRaised(d, w);
  XSync(d, False);
  return w;
}

TEST_F(ColormapTest, ReadingsFollowCellsAndInstalledColormaps) {
  Display* d = dpy();
  if (DefaultVisual(d, DefaultScreen(d))->c_class != PseudoColor)
    GTEST_SKIP() << "needs a PseudoColor screen";
  ASSERT_TRUE(Start());
  // The dialog as drawn there: its face and its read-only edits in the face's grey, the
  // captions in strokes (not the solid blocks of glyphs blended through 8 bits).
  const support::Rgb face{192, 192, 192};
  const auto dialog = tinctra().DialogRect();
  EXPECT_TRUE(Eventually([&] { return screen_.Pixel(dialog.x + 2, dialog.y + 2) == face; }, 5s));
  const auto edit = tinctra().Rect(wintext::kIdColor);
  EXPECT_EQ(screen_.Pixel(edit.x + edit.width - 4, edit.centre_y()), face);
  const auto radix = tinctra().Rect(wintext::kIdRadix);
  const wintext::Rect inner{radix.x + 3, radix.y + 3, radix.width - 6, radix.height - 6};
  int black = 0;
  for (const support::Rgb& p : screen_.Pixels(inner)) black += p == support::Rgb{0, 0, 0};
  EXPECT_GT(black, 0);
  EXPECT_LT(black, inner.width * inner.height * 3 / 10) << "the caption is a solid block";

  const Colormap shared = DefaultColormap(d, DefaultScreen(d));
  unsigned long cell;
  ASSERT_TRUE(XAllocColorCells(d, shared, False, nullptr, 0, &cell, 1));
  Store(d, shared, cell, 10, 200, 30);
  Window w = Solid(d, 1300, 100, cell, shared);
  tinctra().StartProbe();
  screen_.Move(1400, 150);
  EXPECT_TRUE(tinctra().WaitText(wintext::kIdColor, " 10 : 200 :  30"));
  Store(d, shared, cell, 250, 20, 120);  // during the probe
  EXPECT_TRUE(tinctra().WaitText(wintext::kIdColor, "250 :  20 : 120"));

  // A window with a colormap of its own, installed as a manager does for its client.
  Colormap own = XCreateColormap(d, DefaultRootWindow(d), DefaultVisual(d, 0), AllocAll);
  Store(d, own, 200, 40, 80, 160);
  Window mapped = Solid(d, 1300, 400, 200, own);
  XInstallColormap(d, own);
  XSync(d, False);
  screen_.Move(1400, 450);
  EXPECT_TRUE(tinctra().WaitText(wintext::kIdColor, " 40 :  80 : 160"));
  XUninstallColormap(d, own);
  XSync(d, False);
  screen_.Release(1);
  XDestroyWindow(d, mapped);
  XDestroyWindow(d, w);
  XFreeColormap(d, own);
  XFreeColors(d, shared, &cell, 1, 0);
  XSync(d, False);
  ExpectHealthy();
}

}  // namespace
}  // namespace hostile
