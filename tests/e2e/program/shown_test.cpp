// The reading is the colour the screen shows, checked against the X server's framebuffer
// (Xvfb -fbdir) under each window manager and compositor the test list runs it with:
// over another program's plain window, a translucent window (_NET_WM_WINDOW_OPACITY), a
// depth-32 window of translucent pixels, the shadow a compositor draws beside a
// window, the desktop, and an InputOnly window over a patch, which has no pixels of its
// own; over a title bar the reading stays "Color Invalid.".
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <thread>

#include "support/framebuffer.h"
#include "support/tinctra.h"

// After the support headers, which bring in Xlib.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace e2e {
namespace {

using namespace support;
using support::Screen;  // not Xlib's
using namespace wintext;

constexpr unsigned long kBlue = 0x0000ff, kGreen = 0x00ff00;

// An override-redirect window of one colour: placed exactly, framed by no manager.
Window Plain(Display* d, int x, int y, int w, int h, unsigned long rgb, const char* cls) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = rgb;  // a 24-bit true-colour screen
  Window win = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XClassHint hint{const_cast<char*>(cls), const_cast<char*>(cls)};
  XSetClassHint(d, win, &hint);
  return win;
}

// A depth-32 window whose every pixel is `argb` (premultiplied, as compositors take it).
Window Translucent32(Display* d, int x, int y, int w, int h, unsigned long argb) {
  XVisualInfo vi{};
  if (!XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &vi)) return 0;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = argb;
  a.border_pixel = 0;
  a.colormap = XCreateColormap(d, DefaultRootWindow(d), vi.visual, AllocNone);
  return XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                       static_cast<unsigned>(h), 0, 32, InputOutput, vi.visual,
                       CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWColormap, &a);
}

Window InputOnlyWindow(Display* d, int x, int y, int w, int h) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  return XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                       static_cast<unsigned>(h), 0, 0, InputOnly, CopyFromParent,
                       CWOverrideRedirect, &a);
}

std::string Text(const Rgb& c) {
  return Colour(static_cast<unsigned long>(c.r) << 16 | static_cast<unsigned long>(c.g) << 8 |
                static_cast<unsigned long>(c.b));
}

TEST(ShownTest, ReadingsAreWhatTheFramebufferShows) {
  Screen screen;
  Framebuffer fb(FramebufferPath());
  ASSERT_TRUE(fb.ok()) << FramebufferPath();
  Tinctra t(screen);
  ASSERT_TRUE(t.started());
  Patches patches(screen, 100, 640);  // framed: a title bar above it
  ASSERT_TRUE(patches.started());
  Display* d = screen.dpy();
  // Left of the dialog, which the manager centres on the screen.
  Window blue = Plain(d, 100, 150, 300, 200, kBlue, "tinctra-plain");
  Window half = Plain(d, 250, 200, 100, 100, kGreen, "tinctra-half");
  unsigned long opacity = 0x7fffffff;
  XChangeProperty(d, half, XInternAtom(d, "_NET_WM_WINDOW_OPACITY", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&opacity), 1);
  Window argb = Translucent32(d, 500, 150, 150, 150, 0x80800000);
  ASSERT_NE(argb, 0u);
  Window veil = InputOnlyWindow(d, 120, 280, 100, 50);
  for (Window w : {blue, half, argb, veil}) XMapRaised(d, w);
  screen.Sync();

  const struct {
    const char* what;
    int x, y;
    bool invalid;
  } cases[] = {
      {"a plain window", 150, 200, false},
      {"a translucent window over it", 300, 250, false},
      {"a depth-32 window over the desktop", 575, 225, false},
      {"beside a window, where a shadow falls", 94, 250, false},
      {"beside a framed window, where a shadow falls", patches.cx(1), patches.y() + 108, false},
      {"the desktop", 1500, 150, false},
      {"an InputOnly window over the plain one", 170, 300, false},
      {"a title bar", patches.cx(2), patches.y() - 10, true},
  };
  // The dialog active, as during the probe: a manager draws an active window's shadow
  // otherwise than an inactive one's.
  const auto label = t.Rect(kIdLabelRed);
  screen.Click(label.centre_x(), label.centre_y());
  ASSERT_TRUE(Eventually([&] { return screen.ActiveWindow() == t.dialog(); }));
  // What the screen shows, with the pointer away (Xvfb draws the cursor into the
  // framebuffer), once the compositor, if any, has painted it all: the same in two
  // looks a while apart.
  screen.Move(1900, 1070);
  screen.Sync();
  std::map<const char*, Rgb> truth;
  bool steady = false;
  for (int look = 0; look < 50 && !steady; ++look) {
    std::this_thread::sleep_for(100ms);
    steady = true;
    for (const auto& c : cases) {
      Rgb now = fb.At(c.x, c.y);
      steady = steady && truth.count(c.what) && truth[c.what] == now;
      truth[c.what] = now;
    }
  }
  ASSERT_TRUE(steady);
  t.StartProbe();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.x) + "," + std::to_string(c.y) +
                 ", framebuffer " + ToString(truth[c.what]));
    screen.Move(c.x, c.y);
    ASSERT_TRUE(t.WaitText(kIdPosition, std::to_string(c.x) + " x " + std::to_string(c.y)));
    const std::string want = c.invalid ? "Color Invalid." : Text(truth[c.what]);
    EXPECT_TRUE(t.WaitText(kIdColor, want, 3s)) << t.Text(kIdColor);
    // For the log: what each configuration shows and reads.
    std::printf("%-46s framebuffer %-13s read \"%s\"\n", c.what, ToString(truth[c.what]).c_str(),
                t.Text(kIdColor).c_str());
  }
  screen.Release(1);
  for (Window w : {blue, half, argb, veil}) XDestroyWindow(d, w);
  screen.Sync();
}

}  // namespace
}  // namespace e2e
