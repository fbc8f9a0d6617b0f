// Big window trees from another client under the probe: a window with 20,000 children
// and one nested 2,000 deep. While the probe rests on them Tinctra reads their colour,
// answers the window manager's ping, and stays well after they are gone.
#include "hostile.h"

namespace hostile {
namespace {

using TreeTest = HostileTest;

// An unmanaged window of `pixel` at (x, y), with `children` 2 x 2 children side by side
// or a chain of `depth` windows each 1 px inside the last, all of the same colour.
Window MakeTree(Display* d, int x, int y, unsigned long pixel, int children, int depth) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = pixel;
  Window top = XCreateWindow(d, DefaultRootWindow(d), x, y, 400, 300, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  for (int i = 0; i < children; ++i)
    XCreateSimpleWindow(d, top, (i % 200) * 2, (i / 200) * 2, 2, 2, 0, 0, pixel);
  XMapSubwindows(d, top);
  Window parent = top;
  for (int i = 0; i < depth; ++i) {
    parent = XCreateSimpleWindow(d, parent, 1, 1, 300, 200, 0, 0, pixel);
    XMapWindow(d, parent);
  }
  XMapRaised(d, top);
  XSync(d, False);
  return top;
}

TEST_F(TreeTest, WideAndDeepTreesUnderTheProbe) {
  ASSERT_TRUE(Start());
  Display* d = dpy();
  XColor colour{};
  colour.red = 0x33 * 257;
  colour.green = 0x66 * 257;
  colour.blue = 0x99 * 257;
  colour.flags = DoRed | DoGreen | DoBlue;
  ASSERT_TRUE(XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &colour));
  const struct {
    const char* what;
    int children, depth;
  } cases[] = {{"20000 children", 20000, 0}, {"nested 2000 deep", 0, 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Window tree = MakeTree(d, 1300, 100, colour.pixel, c.children, c.depth);
    tinctra().StartProbe();
    screen_.Move(1300 + 101, 100 + 51);
    EXPECT_TRUE(tinctra().WaitText(wintext::kIdColor, " 51 : 102 : 153"));
    EXPECT_TRUE(Ping(tinctra().dialog())) << "no answer to _NET_WM_PING during the probe";
    screen_.Move(1300 + 151, 100 + 31);
    EXPECT_TRUE(tinctra().WaitText(wintext::kIdPosition, "1451 x 131"));
    EXPECT_EQ(tinctra().Text(wintext::kIdColor), " 51 : 102 : 153");
    screen_.Release(1);
    XDestroyWindow(d, tree);
    XSync(d, False);
    ExpectHealthy();
  }
}

}  // namespace
}  // namespace hostile
