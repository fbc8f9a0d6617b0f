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

}  // namespace
}  // namespace hostile
