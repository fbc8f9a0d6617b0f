// First placement under a window manager that never answers _NET_REQUEST_FRAME_EXTENTS
// and publishes a window's frame extents only later (tools/latewm, which publishes them
// when the test says so): the dialog is shown at once and, once its frame is known,
// centred on the screen, unless it was moved meanwhile; the About box, placed with the
// frame known by then, opens centred over the dialog.
#include <gtest/gtest.h>

#include "support/tinctra.h"

// After the support headers, which bring in Xlib.
#include <X11/Xatom.h>

namespace e2e {
namespace {

using namespace support;
using support::Screen;  // not Xlib's

// Tells latewm to publish the frame extents of every window it frames, until the
// property is deleted.
void PublishExtents(Screen& screen) {
  Display* d = screen.dpy();
  unsigned char one = 1;
  XChangeProperty(d, screen.root(), XInternAtom(d, "LATEWM_PUBLISH", False), XA_STRING, 8,
                  PropModeReplace, &one, 1);
  screen.Sync();
}

bool HasExtents(Display* d, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, w, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                     AnyPropertyType, &type, &format, &n, &after, &data);
  if (data) XFree(data);
  return n == 4;
}

TEST(PlacementTest, CentredOnceTheLateFrameIsKnownUnlessMovedMeanwhile) {
  const struct {
    const char* what;
    bool moved;
  } cases[] = {{"left where it was", false}, {"moved meanwhile", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    Display* d = screen.dpy();
    const int cx = DisplayWidth(d, 0) / 2, cy = DisplayHeight(d, 0) / 2;
    Tinctra t(screen);
    ASSERT_TRUE(t.started());  // shown and framed, no extents published yet
    ASSERT_FALSE(HasExtents(d, t.dialog()));
    const Window frame = screen.ParentOf(t.dialog());
    if (c.moved) {
      XMoveWindow(d, frame, 100, 80);  // as the manager does when the user drags it
      screen.Sync();
    }
    PublishExtents(screen);
    ASSERT_TRUE(Eventually([&] { return HasExtents(d, t.dialog()); }));
    wintext::Rect r;
    if (c.moved) {
      // Given time to move it, which it must not take.
      ASSERT_TRUE(t.WaitIdle());
      ASSERT_TRUE(screen.FrameRect(t.dialog(), &r));
      EXPECT_EQ(r.x, 100);
      EXPECT_EQ(r.y, 80);
    } else {
      EXPECT_TRUE(Eventually([&] {
        return screen.FrameRect(t.dialog(), &r) && std::abs(r.centre_x() - cx) <= 2 &&
               std::abs(r.centre_y() - cy) <= 2;
      })) << r.centre_x()
          << "," << r.centre_y();
    }
    wintext::Rect dialog;
    ASSERT_TRUE(screen.FrameRect(t.dialog(), &dialog));
    OpenAboutBox(screen);
    Window about = 0;
    ASSERT_TRUE(Eventually([&] { return (about = wintext::AboutBox(d)) != 0; }));
    wintext::Rect box;
    EXPECT_TRUE(Eventually([&] {
      return HasExtents(d, about) && screen.FrameRect(about, &box) &&
             std::abs(box.centre_x() - dialog.centre_x()) <= 2 &&
             std::abs(box.centre_y() - dialog.centre_y()) <= 2;
    })) << box.centre_x()
        << "," << box.centre_y() << " over " << dialog.centre_x() << "," << dialog.centre_y();
    screen.Key("Escape");
    ASSERT_TRUE(Eventually([&] { return wintext::AboutBox(d) == 0; }));
    screen.Key("Escape");
    EXPECT_TRUE(t.WaitExit());
    XDeleteProperty(d, screen.root(), XInternAtom(d, "LATEWM_PUBLISH", False));
    screen.Sync();
  }
}

}  // namespace
}  // namespace e2e
