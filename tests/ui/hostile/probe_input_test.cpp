// Input during a probe that once broke it: a right click, which opened the system menu
// and left the probe sampling with no button held, and a burst of press, move and
// release read in one go, whose release went nowhere. Each comes as real input (XTest)
// and, where another client could forge it, by XSendEvent too. Afterwards the probe is
// over, no menu is open, no grab is held, and Tinctra is well.
#include <functional>

#include "hostile.h"

namespace hostile {
namespace {

using ProbeInputTest = HostileTest;
using S = support::Screen;

XEvent ForgedButton(Display* dpy, Window w, bool press, unsigned button) {
  XEvent ev{};
  ev.xbutton.type = press ? ButtonPress : ButtonRelease;
  ev.xbutton.display = dpy;
  ev.xbutton.window = w;
  ev.xbutton.root = DefaultRootWindow(dpy);
  ev.xbutton.x = ev.xbutton.y = 2;
  ev.xbutton.same_screen = True;
  ev.xbutton.button = button;
  ev.xbutton.state = Button1Mask | (press ? 0 : Button3Mask);
  return ev;
}

TEST_F(ProbeInputTest, RightClicksAndBurstsLeaveNoProbeRunning) {
  ASSERT_TRUE(Start());
  Tinctra& t = tinctra();
  const auto icon = t.Rect(wintext::kIdProbe);
  const auto radix = t.Rect(wintext::kIdRadix);
  const int px = patches_->cx(2), py = patches_->cy();
  // Each attack starts from a probe over the white patch (or is the probe itself) and
  // leaves the left button up.
  auto probing = [&] {
    t.StartProbe();
    screen_.Move(px, py);
    ASSERT_TRUE(t.WaitText(wintext::kIdColor, kPatchDecimal[2]));
  };
  const struct {
    const char* what;
    std::function<void()> attack;
  } cases[] = {
      {"right click",
       [&] {
         probing();
         screen_.Press(3);
         screen_.Release(3);
         screen_.Release(1);
       }},
      {"forged right click on the dialog",
       [&] {
         probing();
         const Window dialog = t.dialog();
         SendSynthetic(dpy(), dialog, ForgedButton(dpy(), dialog, true, 3), ButtonPressMask);
         SendSynthetic(dpy(), dialog, ForgedButton(dpy(), dialog, false, 3), ButtonReleaseMask);
         screen_.Release(1);
       }},
      {"burst of press, move, release",
       [&] {
         screen_.Burst({S::MoveTo(icon.centre_x(), icon.centre_y()), S::Down(), S::MoveTo(px, py),
                        S::Up(), S::MoveTo(px + 5, py)});
       }},
  };
  bool decimal = true;
  // Several rounds, so that a fault that strikes one run in two cannot pass.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      c.attack();
      // A click on the radix button is the dialog's once the probe is over: a probe left
      // running, or a menu, would take it.
      screen_.Burst({S::MoveTo(radix.centre_x(), radix.centre_y()), S::Down(), S::Up()});
      decimal = !decimal;
      ASSERT_TRUE(t.WaitText(wintext::kIdRadix, decimal ? "RGB(10)" : "RGB(16)"));
      EXPECT_FALSE(support::AnyPopupMenu(dpy()));
      // The manager may hold the pointer a moment for a click of its own; ours is gone.
      EXPECT_TRUE(Eventually([&] { return !screen_.PointerGrabbed(); }));
      // Back to decimal for the health check's readings.
      if (!decimal) {
        screen_.Burst({S::MoveTo(radix.centre_x(), radix.centre_y()), S::Down(), S::Up()});
        decimal = true;
        ASSERT_TRUE(t.WaitText(wintext::kIdRadix, "RGB(10)"));
      }
      if (round == 0) ExpectHealthy();
    }
  }
  ExpectHealthy();
}

}  // namespace
}  // namespace hostile
