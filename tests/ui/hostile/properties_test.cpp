// Malformed properties, as any client can set them: on the root (the work area and the
// current desktop, read at start and whenever they change), and on our own dialog (the
// frame extents and the state a window manager would set). Tinctra goes on working,
// keeps its dialog on the screen, and opens its About box on the screen.
#include <X11/Xatom.h>

#include "hostile.h"

namespace hostile {
namespace {

using PropertiesTest = HostileTest;

struct PropertyCase {
  const char* what;
  const char* name;
  const char* type;
  int format;
  std::vector<long> values;
};

std::vector<long> Many(size_t n, long v) { return std::vector<long>(n, v); }

const PropertyCase kRootCases[] = {
    {"desktop 0xffffffff", "_NET_CURRENT_DESKTOP", "CARDINAL", 32, {0xFFFFFFFFl}},
    {"desktop past the last", "_NET_CURRENT_DESKTOP", "CARDINAL", 32, {1000}},
    {"desktop in 8 bits", "_NET_CURRENT_DESKTOP", "CARDINAL", 8, {1}},
    {"desktop in 16 bits", "_NET_CURRENT_DESKTOP", "CARDINAL", 16, {1}},
    {"desktop as a string", "_NET_CURRENT_DESKTOP", "STRING", 8, {'1', '2'}},
    {"desktop empty", "_NET_CURRENT_DESKTOP", "CARDINAL", 32, {}},
    {"work area in 8 bits", "_NET_WORKAREA", "CARDINAL", 8, {0, 0, 100, 100}},
    {"work area in 16 bits", "_NET_WORKAREA", "CARDINAL", 16, {0, 0, 100, 100, 0, 0, 100, 100}},
    {"work area of 3 items", "_NET_WORKAREA", "CARDINAL", 32, {0, 0, 100}},
    {"work area empty", "_NET_WORKAREA", "CARDINAL", 32, {}},
    {"work area all ones", "_NET_WORKAREA", "CARDINAL", 32, Many(4, 0xFFFFFFFFl)},
    {"work area off the screen", "_NET_WORKAREA", "CARDINAL", 32, {30000, 30000, 500, 500}},
    {"work area of no size", "_NET_WORKAREA", "CARDINAL", 32, {100, 100, 0, 0}},
    {"work area as atoms", "_NET_WORKAREA", "ATOM", 32, {1, 1, 1, 1}},
    {"work area of 100000 desktops", "_NET_WORKAREA", "CARDINAL", 32, Many(400000, 7)},
};

// Each case twice: set while Tinctra runs (it reads them again on the change), then
// set before a fresh Tinctra starts, whose dialog must come up on the screen.
TEST_F(PropertiesTest, MalformedRootProperties) {
  for (const auto& c : kRootCases) {
    SCOPED_TRACE(c.what);
    // The desktop's index and the work area matter together: spoil one, keep the other.
    SavedProperty desktop(dpy(), root(), "_NET_CURRENT_DESKTOP");
    SavedProperty area(dpy(), root(), "_NET_WORKAREA");
    if (!Start()) continue;
    SetProperty(dpy(), root(), c.name, c.type, c.format, c.values);
    ExpectHealthy();
    screen_.Key("Escape");
    EXPECT_TRUE(tinctra().WaitExit());
    if (!Start()) continue;
    ExpectHealthy();
    wintext::Rect frame;
    ASSERT_TRUE(screen_.FrameRect(tinctra().dialog(), &frame));
    EXPECT_TRUE(OnScreen(dpy(), frame)) << frame.x << "," << frame.y;
    screen_.Key("Escape");
    EXPECT_TRUE(tinctra().WaitExit());
  }
}

// What the probe may look at on another program's window, spoilt: the patches still
// read right through every case.
TEST_F(PropertiesTest, MalformedPropertiesOnAnotherWindow) {
  ASSERT_TRUE(Start());
  const PropertyCase cases[] = {
      {"state in 8 bits", "WM_STATE", "WM_STATE", 8, {1}},
      {"state of 100000 items", "WM_STATE", "WM_STATE", 32, Many(100000, 1)},
      {"state of another type", "WM_STATE", "STRING", 8, {'x'}},
      {"extents all ones", "_NET_FRAME_EXTENTS", "CARDINAL", 32, Many(4, 0xFFFFFFFFl)},
      {"extents in 16 bits", "_NET_FRAME_EXTENTS", "CARDINAL", 16, {1, 2, 3, 4}},
      {"name not UTF-8", "_NET_WM_NAME", "UTF8_STRING", 8, {0xC3, 0x28, 0xFF, 0}},
  };
  const Window other = patches_->window();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SavedProperty saved(dpy(), other, c.name);
    SetProperty(dpy(), other, c.name, c.type, c.format, c.values);
    ExpectHealthy();
  }
  SavedProperty saved(dpy(), other, "WM_STATE");
  DeleteProperty(dpy(), other, "WM_STATE");
  ExpectHealthy();
}

// Only a window manager sets these on our dialog, but anyone can: the About box,
// placed by the dialog's frame, still opens on the screen.
TEST_F(PropertiesTest, MalformedPropertiesOnOurDialog) {
  ASSERT_TRUE(Start());
  const PropertyCase cases[] = {
      {"extents all ones", "_NET_FRAME_EXTENTS", "CARDINAL", 32, Many(4, 0xFFFFFFFFl)},
      {"extents wider than the screen", "_NET_FRAME_EXTENTS", "CARDINAL", 32, {100000, 0, 0, 0}},
      {"extents taller than the screen", "_NET_FRAME_EXTENTS", "CARDINAL", 32, {0, 0, 5000, 5000}},
      {"extents of 2 items", "_NET_FRAME_EXTENTS", "CARDINAL", 32, {10, 10}},
      {"extents in 8 bits", "_NET_FRAME_EXTENTS", "CARDINAL", 8, {200, 200, 200, 200}},
      {"extents of 40 items", "_NET_FRAME_EXTENTS", "CARDINAL", 32, Many(40, 3000)},
      {"state in 8 bits", "WM_STATE", "WM_STATE", 8, {3}},
      {"state of no items", "WM_STATE", "WM_STATE", 32, {}},
      {"state 0xffffffff", "WM_STATE", "WM_STATE", 32, {0xFFFFFFFFl, 0xFFFFFFFFl}},
      {"state iconic while shown", "WM_STATE", "WM_STATE", 32, {3 /* IconicState */, None}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SavedProperty saved(dpy(), tinctra().dialog(), c.name);
    SetProperty(dpy(), tinctra().dialog(), c.name, c.type, c.format, c.values);
    ExpectHealthy();
    support::OpenAboutBox(screen_);
    Window about = 0;
    ASSERT_TRUE(Eventually([&] { return (about = wintext::AboutBox(dpy())) != 0; }));
    wintext::Rect box;
    ASSERT_TRUE(screen_.FrameRect(about, &box));
    EXPECT_TRUE(OnScreen(dpy(), box)) << box.x << "," << box.y;
    screen_.Key("Escape");
    ASSERT_TRUE(Eventually([&] { return wintext::AboutBox(dpy()) == 0; }));
  }
  ExpectHealthy();
}

}  // namespace
}  // namespace hostile
