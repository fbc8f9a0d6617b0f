// Synthetic events from another client (XSendEvent): client messages of every shape
// to the dialog and to its controls. What a window manager sends is honoured; the
// rest changes nothing.
#include <X11/Xatom.h>

#include "hostile.h"

namespace hostile {
namespace {

using EventsTest = HostileTest;

XEvent ClientMessageTo(Display* dpy, Window w, const char* type, int format,
                       std::vector<long> data) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = type ? Intern(dpy, type) : None;
  ev.xclient.format = format;
  data.resize(5);
  for (int i = 0; i < 5; ++i) {
    if (format == 8) {
      for (int j = 0; j < 4; ++j)
        ev.xclient.data.b[4 * i + j] = static_cast<char>(data[i] >> (8 * j));
    } else if (format == 16) {
      ev.xclient.data.s[2 * i] = static_cast<short>(data[i]);
      ev.xclient.data.s[2 * i + 1] = static_cast<short>(data[i] >> 16);
    } else {
      ev.xclient.data.l[i] = data[i];
    }
  }
  return ev;
}

// Messages a window manager never sends, or sends elsewhere: none may close, stall or
// break anything.
TEST_F(EventsTest, StrayClientMessagesChangeNothing) {
  ASSERT_TRUE(Start());
  Display* d = dpy();
  const long del = static_cast<long>(Intern(d, "WM_DELETE_WINDOW"));
  const long ping = static_cast<long>(Intern(d, "_NET_WM_PING"));
  const Window dialog = tinctra().dialog();
  const struct {
    const char* what;
    long control;  // 0: the dialog itself
    const char* type;
    int format;
    std::vector<long> data;
  } cases[] = {
      {"delete, format 8", 0, "WM_PROTOCOLS", 8, {del, CurrentTime}},
      {"delete, format 16", 0, "WM_PROTOCOLS", 16, {del, CurrentTime}},
      {"protocol None", 0, "WM_PROTOCOLS", 32, {None, CurrentTime}},
      {"unknown protocol", 0, "WM_PROTOCOLS", 32, {static_cast<long>(Intern(d, "_HOSTILE")), 0}},
      {"protocol 0xffffffff", 0, "WM_PROTOCOLS", 32, {0xFFFFFFFFl, -1, -1, -1, -1}},
      {"take focus, not offered",
       0,
       "WM_PROTOCOLS",
       32,
       {static_cast<long>(Intern(d, "WM_TAKE_FOCUS")), CurrentTime}},
      {"type None", 0, nullptr, 32, {del, CurrentTime}},
      {"unknown type", 0, "_HOSTILE_MESSAGE", 32, {-1, -1, -1, -1, -1}},
      {"ping naming another window", 0, "WM_PROTOCOLS", 32, {ping, 1, 0x7FFFFFFF}},
      // Only top levels take the window manager's protocols: a control is no window
      // the manager knows.
      {"delete to the OK button", wintext::kIdOk, "WM_PROTOCOLS", 32, {del, CurrentTime}},
      {"delete to the colour edit", wintext::kIdColor, "WM_PROTOCOLS", 32, {del, CurrentTime}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Window target = c.control ? tinctra().Control(c.control) : dialog;
    ASSERT_TRUE(target);
    SendSynthetic(d, target, ClientMessageTo(d, target, c.type, c.format, c.data));
    ExpectHealthy();
    EXPECT_TRUE(tinctra().Control(wintext::kIdOk));
    EXPECT_TRUE(tinctra().Control(wintext::kIdColor));
  }
}

// A window manager's WM_DELETE_WINDOW is synthetic by definition and still ends
// Tinctra.
TEST_F(EventsTest, DeleteWindowFromTheManagerIsHonoured) {
  ASSERT_TRUE(Start());
  const Window dialog = tinctra().dialog();
  SendSynthetic(
      dpy(), dialog,
      ClientMessageTo(dpy(), dialog, "WM_PROTOCOLS", 32,
                      {static_cast<long>(Intern(dpy(), "WM_DELETE_WINDOW")), CurrentTime}));
  EXPECT_TRUE(tinctra().WaitExit());
}

// A key or button event any client can make up: the server marks it synthetic, and
// Tinctra takes none of them (a terminal refuses them too). XTest input is real and
// still works. The event is at the middle of its window, in the window's and in root
// coordinates, where a real one would be: a press on the probe icon would start a probe
// if it were taken.
XEvent InputTo(Display* dpy, Window w, int type, unsigned detail, unsigned state = 0) {
  wintext::Rect at;
  wintext::RootRect(dpy, w, &at);
  XEvent ev{};
  ev.type = type;
  ev.xkey.display = dpy;
  ev.xkey.window = w;
  ev.xkey.root = DefaultRootWindow(dpy);
  ev.xkey.time = CurrentTime;
  ev.xkey.x = at.width / 2;
  ev.xkey.y = at.height / 2;
  ev.xkey.x_root = at.x + at.width / 2;
  ev.xkey.y_root = at.y + at.height / 2;
  ev.xkey.same_screen = True;
  ev.xkey.state = state;
  if (type == ButtonPress || type == ButtonRelease) {
    ev.xbutton.button = detail;
  } else if (type == KeyPress || type == KeyRelease) {
    ev.xkey.keycode = detail;
  }
  return ev;
}

TEST_F(EventsTest, SyntheticKeysAndButtonsAreRefused) {
  ASSERT_TRUE(Start());
  Display* d = dpy();
  auto code = [&](const char* name) { return XKeysymToKeycode(d, XStringToKeysym(name)); };
  const struct {
    const char* what;
    long control;  // 0: the dialog
    int type;
    unsigned detail;
    unsigned state;
  } cases[] = {
      {"key press, keycode 0", 0, KeyPress, 0, 0},
      {"key press, keycode 0, to OK", wintext::kIdOk, KeyPress, 0, 0},
      {"key release, keycode 0", wintext::kIdOk, KeyRelease, 0, 0},
      {"key press, keycode 255, every modifier", wintext::kIdOk, KeyPress, 255, 0xFFFF},
      {"Escape", wintext::kIdOk, KeyPress, code("Escape"), 0},
      {"Return", wintext::kIdOk, KeyPress, code("Return"), 0},
      {"space on OK", wintext::kIdOk, KeyPress, code("space"), 0},
      {"Alt+F4", wintext::kIdOk, KeyPress, code("F4"), Mod1Mask},
      {"Menu key", wintext::kIdOk, KeyPress, code("Menu"), 0},
      {"left press on the probe icon", wintext::kIdProbe, ButtonPress, 1, 0},
      {"right press on the dialog", 0, ButtonPress, 3, 0},
      {"press of button 0", wintext::kIdProbe, ButtonPress, 0, 0},
      {"press of button 255", wintext::kIdProbe, ButtonPress, 255, 0xFFFF},
      {"left release on OK", wintext::kIdOk, ButtonRelease, 1, Button1Mask},
      {"motion, far away", wintext::kIdProbe, MotionNotify, 0, Button1Mask},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Window target = c.control ? tinctra().Control(c.control) : tinctra().dialog();
    ASSERT_TRUE(target);
    XEvent ev = InputTo(d, target, c.type, c.detail, c.state);
    if (c.type == MotionNotify)
      ev.xmotion.x = ev.xmotion.y = ev.xmotion.x_root = ev.xmotion.y_root = -30000;
    SendSynthetic(d, target, ev);  // no mask: to the client that made the window
    // Handled, and asleep with no timer: no probe runs.
    ASSERT_TRUE(tinctra().WaitIdle());
    ASSERT_TRUE(tinctra().process().Running());
    EXPECT_EQ(support::PopupMenuEndingWith(d, support::kAboutItem), 0u) << "a menu opened";
    EXPECT_EQ(tinctra().Text(wintext::kIdPosition), "") << "a probe ran";
    // Nobody holds the pointer.
    EXPECT_EQ(XGrabPointer(d, root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                           None, CurrentTime),
              GrabSuccess);
    XUngrabPointer(d, CurrentTime);
    XSync(d, False);
  }
  ExpectHealthy();
  // Real keys still work.
  screen_.Key("Escape");
  EXPECT_TRUE(tinctra().WaitExit());
}

}  // namespace
}  // namespace hostile
