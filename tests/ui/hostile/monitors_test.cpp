// RandR monitors that any client can add (xrandr --setmonitor) lying wholly or partly
// off the root, or with no size: the dialog, centred on the primary monitor's work
// area, still comes up with its whole frame on the screen, and reads as before.
#include <cstdlib>

#include "hostile.h"

namespace hostile {
namespace {

using MonitorsTest = HostileTest;

bool Xrandr(const std::string& args) {
  return std::system(("xrandr " + args + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(MonitorsTest, MonitorsOffTheRootKeepTheDialogOnTheScreen) {
  // xrandr's geometry: width/mm x height/mm + x + y, then the output it shows: "none"
  // leaves the screen's own monitor as it is (moving that would move the window
  // manager's idea of the screen too). The screen is 1920 x 1080; * marks the primary.
  const struct {
    const char* what;
    const char* monitor;
  } cases[] = {
      {"primary beyond the right edge", "'*FAR' 800/200x600/150+3000+0 none"},
      {"primary below and right", "'*FAR' 800/200x600/150+4000+3000 none"},
      {"primary straddling the corner", "'*FAR' 1000/250x800/200+1500+600 none"},
      {"primary above and left", "'*FAR' 800/200x600/150+-2000+-1500 none"},
      {"primary straddling the top left", "'*FAR' 800/200x600/150+-500+-300 none"},
      {"primary far larger than the root", "'*FAR' 32000/8000x32000/8000+-16000+-16000 none"},
      {"primary of no size", "'*FAR' 0/0x0/0+600+400 none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!Xrandr(std::string("--setmonitor ") + c.monitor)) {
      ADD_FAILURE() << "xrandr refused " << c.monitor;
      continue;
    }
    if (Start()) {
      wintext::Rect frame;
      ASSERT_TRUE(RequestedFrame(screen_, tinctra().dialog(), &frame));
      EXPECT_TRUE(OnScreen(dpy(), frame)) << frame.x << "," << frame.y;
      ExpectHealthy();
      screen_.Key("Escape");
      EXPECT_TRUE(tinctra().WaitExit());
    }
    EXPECT_TRUE(Xrandr("--delmonitor FAR"));
  }
  // With the monitors back, Tinctra reads as before; and it takes a monitor added while
  // it runs in its stride.
  ASSERT_TRUE(Start());
  ExpectHealthy();
  ASSERT_TRUE(Xrandr("--setmonitor '*FAR' 800/200x600/150+3000+0 none"));
  ExpectHealthy();
  EXPECT_TRUE(Xrandr("--delmonitor FAR"));
  ExpectHealthy();
}

}  // namespace
}  // namespace hostile
