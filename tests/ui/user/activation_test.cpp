// Clicks that come right after the window manager moved the activation: another
// program's window is mapped (the manager activates it) and destroyed (the manager
// gives the activation back), and a button of ours is clicked at once. Every such
// click must reach the button, the way the first click on an inactive window does on
// Windows.
#include <gtest/gtest.h>
// X after gtest: Xlib's macros clash with gtest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include "harness.h"
#include "platform/api/extensions.h"

using namespace coretest;

namespace {

constexpr int kButtonId = 1;

int commands_from(HWND button) {
  int n = 0;
  for (const Seen& s : seen()) {
    if (s.message == WM_COMMAND && LOWORD(s.wParam) == kButtonId &&
        HIWORD(s.wParam) == BN_CLICKED && reinterpret_cast<HWND>(s.lParam) == button)
      ++n;
  }
  return n;
}

// A plain top-level window of another program, mapped until the server shows it and
// then, unless `keep`, destroyed, without waiting for what the manager does about it.
Window flash_window(Display* d, int x, int y, bool keep) {
  Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, 160, 120, 0, 0, 0x884422);
  XSelectInput(d, win, StructureNotifyMask);
  XStoreName(d, win, "other program");
  XMapWindow(d, win);
  XSync(d, False);
  for (int i = 0; i < 600; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, win, &a) && a.map_state == IsViewable) break;
    usleep(5000);
  }
  if (keep) return win;
  XDestroyWindow(d, win);
  XSync(d, False);
  return 0;
}

// The press and the release come at once after the other window went (or, with
// `keep`, while it is still up and active): the first click must not be lost to the
// activation.
TEST(CoreActivation, FirstClickAfterTheManagerMovedTheActivationReachesTheButton) {
  POINT off = primary_origin();
  HWND top = make_top_level(RECT{300, 300, 560, 420});
  HWND ok =
      CreateWindowEx(0, "Button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 80,
                     40, 100, 30, top, reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr);
  ASSERT_TRUE(ok);
  OtherProgram other;
  pump_for(100);
  const int rx = 300 + 130 + off.x, ry = 300 + 55 + off.y;
  struct Case {
    const char* what;
    bool keep;    // the other window is still up (and active) when the click comes
    int pump_ms;  // how long we pump between the other window's end and the click
  } cases[] = {
      {"destroyed, click at once", false, 0},
      {"destroyed, click after 30 ms", false, 30},
      {"still up, click at once", true, 0},
  };
  for (const Case& c : cases) {
    int lost = 0;
    const int rounds = 8;
    for (int i = 0; i < rounds; ++i) {
      clear_seen();
      Window w = flash_window(other.dpy(), off.x + 700, off.y + 200 + (i % 5) * 20, c.keep);
      if (c.pump_ms) pump_for(c.pump_ms);
      move_pointer(rx + i % 3, ry);
      button(1, true);
      button(1, false);
      if (!pump_until([&] { return commands_from(ok) > 0; }, 2000)) ++lost;
      EXPECT_LE(commands_from(ok), 1) << c.what;
      if (w) other.destroy(w);
      // Settle: the manager has given the activation back before the next round.
      pump_until([&] { return GetForegroundWindow() == top; }, 2000);
      pump_for(20);
    }
    EXPECT_EQ(lost, 0) << c.what << ": " << lost << " of " << rounds << " clicks lost";
  }
  DestroyWindow(top);
}

}  // namespace
