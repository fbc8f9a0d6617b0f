// End-to-end tests of the tinctra binary: each test starts the real program on this
// test's private X server (Xvfb with openbox), drives it with XTest and reads it back
// through the texts its windows publish and through the screen's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "support/tinctra.h"

// After the support headers, which bring in Xlib.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace e2e {
namespace {

using namespace support;
using support::Screen;  // not Xlib's
using namespace wintext;

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

struct PatchCase {
  Rgb colour;
  const char* decimal;
  const char* hex;
};
// The colours of tools/patches, in order.
const PatchCase kPatchCases[] = {
    {{255, 0, 16}, "255 :   0 :  16", "ff0010"},
    {{0, 0, 0}, "  0 :   0 :   0", "000000"},
    {{255, 255, 255}, "255 : 255 : 255", "ffffff"},
    {{18, 52, 86}, " 18 :  52 :  86", "123456"},
};

std::string PositionOf(int x, int y) { return std::to_string(x) + " x " + std::to_string(y); }

// The whole factor the probe's 32 x 32 icon and cursor are drawn at on this test's
// server: its resolution (E2E_DPI, which the test list sets with the server's -dpi) over
// 96, rounded down.
int IconScale() {
  const char* dpi = std::getenv("E2E_DPI");
  return std::max(1, (dpi ? std::atoi(dpi) : 96) / 96);
}

// How many pixels of `r` (inset by `inset` on every side) have colour `c`.
int CountColour(Screen& screen, wintext::Rect r, int inset, const Rgb& c) {
  r = {r.x + inset, r.y + inset, r.width - 2 * inset, r.height - 2 * inset};
  auto pixels = screen.Pixels(r);
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), c));
}

// Whether some window in the subtree of `top` shows `text`.
bool ShowsText(Display* dpy, Window top, const std::string& text) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy, top, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    found = wintext::Text(dpy, children[i]) == text || ShowsText(dpy, children[i], text);
  }
  if (children) XFree(children);
  return found;
}

class ProgramTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      screen_.Screenshot(OutputDir() + "/" + info->test_suite_name() + "." + info->name() + ".ppm");
    }
    screen_.Release(1);
  }

  // Waits for a tick that read the pointer at x, y.
  bool WaitReadingAt(Tinctra& t, int x, int y) { return t.WaitText(kIdPosition, PositionOf(x, y)); }

  Screen screen_;
};

// What a launcher that tracks start-up sees on the root window, on a connection of its
// own: the startup-notification messages of every client (20-byte pieces under
// _NET_STARTUP_INFO_BEGIN and _NET_STARTUP_INFO, put together by their window) and the
// answers to pings.
class RootListener {
 public:
  RootListener() : dpy_(XOpenDisplay(nullptr)) {
    XSelectInput(dpy_, DefaultRootWindow(dpy_), PropertyChangeMask | SubstructureNotifyMask);
    begin_ = XInternAtom(dpy_, "_NET_STARTUP_INFO_BEGIN", False);
    more_ = XInternAtom(dpy_, "_NET_STARTUP_INFO", False);
    protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ping_ = XInternAtom(dpy_, "_NET_WM_PING", False);
    XSync(dpy_, False);
  }
  ~RootListener() { XCloseDisplay(dpy_); }
  RootListener(const RootListener&) = delete;
  RootListener& operator=(const RootListener&) = delete;

  // Pings `w` and gathers what reaches the root until its answer; the messages `w` sent
  // before it are all in then. False when no answer came.
  bool PingAndGather(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols_;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(ping_);
    e.xclient.data.l[1] = 4242;
    e.xclient.data.l[2] = static_cast<long>(w);
    XSendEvent(dpy_, w, False, NoEventMask, &e);
    XFlush(dpy_);
    return Eventually([&] {
      while (XPending(dpy_)) {
        XNextEvent(dpy_, &e);
        if (e.type != ClientMessage) continue;
        const XClientMessageEvent& c = e.xclient;
        if (c.message_type == protocols_ && c.format == 32 &&
            static_cast<Atom>(c.data.l[0]) == ping_ && c.data.l[1] == 4242 &&
            static_cast<Window>(c.data.l[2]) == w)
          return true;
        if ((c.message_type != begin_ && c.message_type != more_) || c.format != 8) continue;
        std::string& text = pending_[c.window];
        if (c.message_type == begin_) text.clear();
        const char* b = c.data.b;
        const size_t n = strnlen(b, 20);
        text.append(b, n);
        if (n < 20) {  // the nul: the message is whole
          messages.push_back(text);
          pending_.erase(c.window);
        }
      }
      return false;
    });
  }

  std::vector<std::string> messages;

 private:
  Display* dpy_;
  Atom begin_, more_, protocols_, ping_;
  std::map<Window, std::string> pending_;
};

// A startup-notification message's type and its keys' values, read as the protocol
// says: values end at a space unless quoted, a backslash takes the next byte as it is.
std::pair<std::string, std::map<std::string, std::string>> ParseStartupMessage(
    const std::string& m) {
  std::map<std::string, std::string> keys;
  const size_t colon = m.find(':');
  if (colon == std::string::npos) return {};
  size_t i = colon + 1;
  while (i < m.size()) {
    while (i < m.size() && m[i] == ' ') ++i;
    const size_t eq = m.find('=', i);
    if (eq == std::string::npos) break;
    std::string key = m.substr(i, eq - i), value;
    bool quoted = false, escaped = false;
    for (i = eq + 1; i < m.size(); ++i) {
      const char c = m[i];
      if (escaped) {
        value += c, escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ' ' && !quoted) {
        break;
      } else {
        value += c;
      }
    }
    keys[key] = value;
  }
  return {m.substr(0, colon), keys};
}

std::string Utf8Property(Display* dpy, Window w, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out = "(none)";
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 4096, False,
                         XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &n, &after,
                         &data) == Success &&
      data && format == 8)
    out.assign(reinterpret_cast<char*>(data), n);
  if (data) XFree(data);
  return out;
}

// ---------------------------------------------------------------- first display

TEST_F(ProgramTest, FirstDisplay) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  const struct {
    long id;
    const char* text;
  } texts[] = {
      {kIdOk, "OK"},         {kIdColor, ""},     {kIdPosition, ""},    {kIdSwatch, ""},
      {kIdRadix, "RGB(10)"}, {kIdLabelRed, "R"}, {kIdLabelGreen, "G"}, {kIdLabelBlue, "B"},
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(t.Control(c.id));
    EXPECT_EQ(t.Text(c.id), c.text);
  }
  // The labels stand on their pure colours, the swatch is white, the bars empty.
  const struct {
    long id;
    Rgb colour;
  } labels[] = {{kIdLabelRed, kRed}, {kIdLabelGreen, kGreen}, {kIdLabelBlue, kBlue}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.id);
    auto r = t.Rect(l.id);
    EXPECT_GT(CountColour(screen_, r, 2, l.colour), (r.width - 4) * (r.height - 4) / 2);
  }
  auto swatch = t.Rect(kIdSwatch);
  EXPECT_EQ(CountColour(screen_, swatch, 3, kWhite), (swatch.width - 6) * (swatch.height - 6));
  for (long bar : {kIdProgRed, kIdProgGreen, kIdProgBlue}) {
    SCOPED_TRACE(bar);
    auto r = t.Rect(bar);
    EXPECT_EQ(CountColour(screen_, r, 0, kRed) + CountColour(screen_, r, 0, kGreen) +
                  CountColour(screen_, r, 0, kBlue),
              0);
  }
  // Centred on the work area of the primary monitor (frame included): the screen less
  // what panels reserve (_NET_WORKAREA), so below a window manager's taskbar.
  wintext::Rect frame;
  ASSERT_TRUE(screen_.FrameRect(t.dialog(), &frame));
  long area[4] = {0, 0, DisplayWidth(screen_.dpy(), 0), DisplayHeight(screen_.dpy(), 0)};
  {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(screen_.dpy(), DefaultRootWindow(screen_.dpy()),
                           XInternAtom(screen_.dpy(), "_NET_WORKAREA", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && format == 32 && n == 4)
      for (int i = 0; i < 4; ++i) area[i] = reinterpret_cast<long*>(data)[i];
    if (data) XFree(data);
  }
  EXPECT_NEAR(frame.centre_x(), area[0] + area[2] / 2, 2);
  EXPECT_NEAR(frame.centre_y(), area[1] + area[3] / 2, 2);
  // The window manager shows our icon (WM_SETICON), 32 x 32 pixels, rather than a
  // 48 x 48 stock picture of its own.
  {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(screen_.dpy(), t.dialog(), XInternAtom(screen_.dpy(), "_NET_WM_ICON", False),
                       0, 1 << 16, False, AnyPropertyType, &type, &format, &n, &after, &data);
    ASSERT_NE(data, nullptr);
    const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
    ASSERT_GE(n, 2u);
    EXPECT_EQ(v[0], 32u);
    EXPECT_EQ(v[1], 32u);
    XFree(data);
  }
  // The system menu ends with the About entry.
  screen_.Key("Menu");
  EXPECT_TRUE(Eventually([&] { return PopupMenuEndingWith(screen_.dpy(), kAboutItem) != 0; }));
  screen_.Key("Escape");
  EXPECT_TRUE(Eventually([&] { return PopupMenuEndingWith(screen_.dpy(), kAboutItem) == 0; }));
  ASSERT_TRUE(t.process().Running());
  // The focus is on OK: Space presses it.
  screen_.Key("space");
  EXPECT_TRUE(t.WaitExit());
}

// Launched by a launcher that tracks start-up (DESKTOP_STARTUP_ID), the dialog carries
// the launch's id and a "remove" message for it reaches the root, once; launched
// without, or with an id it cannot send back unchanged, neither happens and Tinctra
// starts as ever.
TEST_F(ProgramTest, StartupNotificationCompletesTheLaunch) {
  // What the protocol's quoting must carry: spaces, quotes, a backslash, Japanese.
  const std::string id = "launcher-12 \"host\" a\\b 日本語_TIME4242";
  const struct {
    const char* what;
    std::vector<std::string> wrapper;
    bool completes;
  } cases[] = {
      {"with an id", {"/usr/bin/env", "DESKTOP_STARTUP_ID=" + id}, true},
      {"without", {}, false},
      {"with an id too long",
       {"/usr/bin/env", "DESKTOP_STARTUP_ID=" + std::string(5000, 'x')},
       false},
      {"with an id not UTF-8", {"/usr/bin/env", "DESKTOP_STARTUP_ID=bad\xff_TIME1"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RootListener root;
    Tinctra t(screen_, {}, c.wrapper);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(root.PingAndGather(t.dialog()));
    std::vector<std::string> removes;
    for (const std::string& m : root.messages) {
      auto parsed = ParseStartupMessage(m);
      if (parsed.first == "remove") removes.push_back(parsed.second["ID"]);
    }
    if (c.completes) {
      EXPECT_EQ(Utf8Property(screen_.dpy(), t.dialog(), "_NET_STARTUP_ID"), id);
      EXPECT_EQ(removes, std::vector<std::string>{id});
    } else {
      EXPECT_EQ(Utf8Property(screen_.dpy(), t.dialog(), "_NET_STARTUP_ID"), "(none)");
      EXPECT_TRUE(root.messages.empty()) << root.messages.front();
    }
  }
}

TEST_F(ProgramTest, ArgumentsChangeNothing) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-x", "/nonexistent/file"}, {"日本語", "", "%s%n"}}) {
    SCOPED_TRACE(args[0]);
    Tinctra t(screen_, args);
    ASSERT_TRUE(t.started());
    EXPECT_EQ(t.Text(kIdRadix), "RGB(10)");
    EXPECT_EQ(t.Text(kIdColor), "");
    screen_.Key("Escape");
    EXPECT_TRUE(t.WaitExit());
  }
}

TEST_F(ProgramTest, SecondCopyIsIndependent) {
  Tinctra first(screen_);
  ASSERT_TRUE(first.started());
  Tinctra second(screen_);
  ASSERT_TRUE(second.started());
  EXPECT_NE(second.dialog(), first.dialog());
  // Each reads on its own: a probe in the second leaves the first untouched.
  second.StartProbe();
  auto d = second.DialogRect();
  screen_.Move(d.x - 100, d.y);
  EXPECT_TRUE(second.WaitText(kIdPosition, PositionOf(d.x - 100, d.y)));
  screen_.Release(1);
  EXPECT_EQ(first.Text(kIdPosition), "");
  screen_.Key("Escape");
  EXPECT_TRUE(second.WaitExit());
  EXPECT_TRUE(first.process().Running());
  EXPECT_EQ(first.Text(kIdRadix), "RGB(10)");
}

// ---------------------------------------------------------------- probing

TEST_F(ProgramTest, ProbeReadsPatchesInBothBases) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  Patches patches(screen_, 100, 650);
  ASSERT_TRUE(patches.started());
  for (int radix : {10, 16}) {
    SCOPED_TRACE(radix);
    t.StartProbe();
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const auto& c = kPatchCases[i];
      screen_.Move(patches.cx(i), patches.cy());
      ASSERT_TRUE(WaitReadingAt(t, patches.cx(i), patches.cy()));
      EXPECT_TRUE(t.WaitText(kIdColor, radix == 10 ? c.decimal : c.hex));
      EXPECT_EQ(t.Text(kIdSwatch), "");
      // The swatch follows the reading.
      auto swatch = t.Rect(kIdSwatch);
      EXPECT_TRUE(Eventually([&] {
        return CountColour(screen_, swatch, 3, c.colour) ==
               (swatch.width - 6) * (swatch.height - 6);
      }));
      if (c.colour == kWhite) {
        // At 255 every bar is full, each in its own colour.
        const struct {
          long id;
          Rgb colour;
        } bars[] = {{kIdProgRed, kRed}, {kIdProgGreen, kGreen}, {kIdProgBlue, kBlue}};
        for (const auto& b : bars) {
          SCOPED_TRACE(b.id);
          auto r = t.Rect(b.id);
          EXPECT_TRUE(Eventually([&] {
            return CountColour(screen_, r, 2, b.colour) >= (r.width - 6) * (r.height - 6);
          }));
        }
      }
    }
    // Released over the other program's window: the probe ends, the reading stays.
    screen_.Move(patches.cx(0), patches.cy());
    ASSERT_TRUE(WaitReadingAt(t, patches.cx(0), patches.cy()));
    screen_.Release(1);
    ASSERT_TRUE(t.WaitIdle()) << "the probe's timer outlived the release";
    screen_.Move(patches.cx(3), patches.cy());
    ASSERT_TRUE(t.WaitIdle());
    EXPECT_EQ(t.Text(kIdPosition), PositionOf(patches.cx(0), patches.cy()));
    EXPECT_EQ(t.Text(kIdColor), radix == 10 ? kPatchCases[0].decimal : kPatchCases[0].hex);
    // The bars: red full, green empty, blue a sixteenth.
    auto red = t.Rect(kIdProgRed), green = t.Rect(kIdProgGreen), blue = t.Rect(kIdProgBlue);
    EXPECT_GE(CountColour(screen_, red, 2, kRed), (red.width - 6) * (red.height - 6));
    EXPECT_EQ(CountColour(screen_, green, 0, kGreen), 0);
    const int blueCount = CountColour(screen_, blue, 2, kBlue);
    EXPECT_GT(blueCount, 0);
    EXPECT_LT(blueCount, (blue.width - 4) * (blue.height - 4) / 8);
    if (radix == 10) {
      screen_.Click(t.Rect(kIdRadix).centre_x(), t.Rect(kIdRadix).centre_y());
      ASSERT_TRUE(t.WaitText(kIdRadix, "RGB(16)"));
      EXPECT_EQ(t.Text(kIdColor), kPatchCases[0].hex);
    }
  }
}

// While a probe runs, each reading republishes only what changed, as other programs
// watching the dialog see it on a connection of their own: the position edit's
// _NET_WM_NAME once per reading, the host, locale and class of no edit ever again, and
// nothing at all of the colour and swatch edits while the colour stays the same.
// Each reading is taken one pixel from the one before and waited for before the next
// move, so every reading is a new position and every tick in between repeats one.
TEST_F(ProgramTest, ProbeRepublishesOnlyWhatChanged) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  Patches patches(screen_, 100, 650);
  ASSERT_TRUE(patches.started());
  Display* watch = XOpenDisplay(nullptr);
  ASSERT_NE(watch, nullptr);
  const Window position = t.Control(kIdPosition), colour = t.Control(kIdColor),
               swatch = t.Control(kIdSwatch);
  const Atom netWmName = XInternAtom(watch, "_NET_WM_NAME", False);
  const Atom never[] = {XInternAtom(watch, "WM_CLIENT_MACHINE", False),
                        XInternAtom(watch, "WM_LOCALE_NAME", False),
                        XInternAtom(watch, "WM_CLASS", False)};
  const int x = patches.cx(0), y = patches.cy();
  t.StartProbe();
  screen_.Move(x, y);
  ASSERT_TRUE(WaitReadingAt(t, x, y));
  ASSERT_TRUE(t.WaitText(kIdColor, kPatchCases[0].decimal));
  for (Window w : {position, colour, swatch}) XSelectInput(watch, w, PropertyChangeMask);
  XSync(watch, False);

  std::map<std::pair<Window, Atom>, int> changes;  // every PropertyNotify seen
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE(i);
    const std::string want = PositionOf(x + i % 2, y);
    screen_.Move(x + i % 2, y);
    int names = 0;  // _NET_WM_NAME changes of the position edit up to this reading
    ASSERT_TRUE(Eventually([&] {
      while (XPending(watch)) {
        XEvent e;
        XNextEvent(watch, &e);
        if (e.type != PropertyNotify) continue;
        ++changes[{e.xproperty.window, e.xproperty.atom}];
        if (e.xproperty.window == position && e.xproperty.atom == netWmName) {
          ++names;
          if (wintext::Text(watch, position) == want) return true;
        }
      }
      return false;
    }));
    EXPECT_EQ(names, 1);
  }
  for (Window w : {position, colour, swatch}) {
    for (Atom a : never) {
      EXPECT_EQ((changes[{w, a}]), 0) << XGetAtomName(watch, a) << " of " << w;
    }
  }
  for (const auto& c : changes) {
    if (c.first.first == colour || c.first.first == swatch) {
      EXPECT_EQ(c.second, 0) << XGetAtomName(watch, c.first.second) << " of " << c.first.first;
    }
  }
  XCloseDisplay(watch);
}

TEST_F(ProgramTest, ReadsThePixelUnderThePointerExactly) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  Patches patches(screen_, 300, 700);
  ASSERT_TRUE(patches.started());
  t.StartProbe();
  const struct {
    int x, y;
    const char* text;
  } cases[] = {
      {patches.x() + 99, patches.y() + 50, "255 :   0 :  16"},   // last column of red
      {patches.x() + 100, patches.y() + 50, "  0 :   0 :   0"},  // first column of black
      {patches.x(), patches.y(), "255 :   0 :  16"},             // the client's origin
      {patches.x() + 399, patches.y() + 99, " 18 :  52 :  86"},  // its last pixel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PositionOf(c.x, c.y));
    screen_.Move(c.x, c.y);
    ASSERT_TRUE(WaitReadingAt(t, c.x, c.y));
    EXPECT_TRUE(t.WaitText(kIdColor, c.text));
  }
}

TEST_F(ProgramTest, TitleBarIsInvalidUntilTheNextValidReading) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  Patches patches(screen_, 100, 650);
  ASSERT_TRUE(patches.started());
  t.StartProbe();
  screen_.Move(patches.cx(0), patches.cy());
  ASSERT_TRUE(WaitReadingAt(t, patches.cx(0), patches.cy()));
  // The title bar of the patches' frame, 10 pixels above the client.
  const int tx = patches.cx(1), ty = patches.y() - 10;
  screen_.Move(tx, ty);
  ASSERT_TRUE(WaitReadingAt(t, tx, ty));
  EXPECT_TRUE(t.WaitText(kIdColor, "Color Invalid."));
  EXPECT_EQ(t.Text(kIdSwatch), "         Color Invalid.");
  for (long bar : {kIdProgRed, kIdProgGreen, kIdProgBlue}) {
    auto coloured = [&] {
      return CountColour(screen_, t.Rect(bar), 0, kRed) +
             CountColour(screen_, t.Rect(bar), 0, kGreen) +
             CountColour(screen_, t.Rect(bar), 0, kBlue);
    };
    EXPECT_TRUE(Eventually([&] { return coloured() == 0; })) << coloured() << " coloured pixels";
  }
  // The swatch of an invalid reading: its words on white (a brush of CLR_INVALID paints
  // with the low 24 bits of the value).
  auto swatch = t.Rect(kIdSwatch);
  EXPECT_GT(CountColour(screen_, swatch, 3, kWhite), (swatch.width - 6) * (swatch.height - 6) / 2);
  screen_.Move(patches.cx(3), patches.cy());
  ASSERT_TRUE(WaitReadingAt(t, patches.cx(3), patches.cy()));
  EXPECT_TRUE(t.WaitText(kIdColor, " 18 :  52 :  86"));
  EXPECT_TRUE(t.WaitText(kIdSwatch, ""));
  screen_.Release(1);
}

TEST_F(ProgramTest, ProbeLeftOfThePrimaryMonitor) {
  // Two monitors side by side on the one screen, the primary on the right: screen
  // positions left of it are negative (root x 0 is screen x -960).
  ASSERT_EQ(std::system("xrandr --setmonitor LEFT 960/254x1080/286+0+0 screen && "
                        "xrandr --setmonitor '*RIGHT' 960/254x1080/286+960+0 none"),
            0);
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  // Centred on the primary monitor's work area.
  wintext::Rect frame;
  ASSERT_TRUE(screen_.FrameRect(t.dialog(), &frame));
  EXPECT_NEAR(frame.centre_x(), 960 + 480, 2);
  Patches patches(screen_, 100, 600);
  ASSERT_TRUE(patches.started());
  t.StartProbe();
  for (int i : {0, 3}) {
    SCOPED_TRACE(i);
    screen_.Move(patches.cx(i), patches.cy());
    ASSERT_TRUE(t.WaitText(kIdPosition, PositionOf(patches.cx(i) - 960, patches.cy())));
    EXPECT_TRUE(t.WaitText(kIdColor, kPatchCases[i].decimal));
  }
  screen_.Release(1);
}

TEST_F(ProgramTest, ProbeShowsTheProbeCursorUntilTheRelease) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  auto probe = t.Rect(kIdProbe);
  screen_.Move(probe.centre_x(), probe.centre_y());
  std::this_thread::sleep_for(100ms);
  const CursorLook before = screen_.CurrentCursor();
  screen_.Press(1);
  // The arrow, enlarged by the screen's whole factor: the tip's black outline pixel a
  // block of that side at the top-left, the hotspot at the block's corner (so the pixel
  // read is the one under the tip), the white inside starting just past the block,
  // transparent at the far corner.
  CursorLook during;
  EXPECT_TRUE(Eventually([&] {
    during = screen_.CurrentCursor();
    return during.serial != before.serial;
  }));
  const int f = IconScale();
  EXPECT_EQ(during.width, 32 * f);
  EXPECT_EQ(during.height, 32 * f);
  EXPECT_EQ(during.xhot, 0);
  EXPECT_EQ(during.yhot, 0);
  EXPECT_EQ(during.At(0, 0), 0xFF000000u);
  EXPECT_EQ(during.At(f - 1, f - 1), 0xFF000000u);
  EXPECT_EQ(during.At(f, f), 0xFFFFFFFFu);
  EXPECT_EQ(during.At(32 * f - 1, 32 * f - 1) >> 24, 0u);
  // It stays over another part of the screen, and the release over the dialog puts the
  // cursor from before back.
  auto dialog = t.DialogRect();
  screen_.Move(dialog.x - 150, dialog.y + 30);
  ASSERT_TRUE(WaitReadingAt(t, dialog.x - 150, dialog.y + 30));
  EXPECT_EQ(screen_.CurrentCursor().serial, during.serial);
  screen_.Move(dialog.x + 5, dialog.y + dialog.height - 5);
  ASSERT_TRUE(WaitReadingAt(t, dialog.x + 5, dialog.y + dialog.height - 5));
  screen_.Release(1);
  EXPECT_TRUE(Eventually([&] { return screen_.CurrentCursor().serial == before.serial; }));
}

// The icons follow the screen's whole factor, as the dialog around them grows. The probe
// icon's black outline spans the control's whole inside (within the sunken border), the
// tip a block of the factor's side; the window manager is given the application icon at
// that size too.
TEST_F(ProgramTest, IconsFollowTheScreensScale) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  const int f = IconScale();
  auto probe = t.Rect(kIdProbe);
  EXPECT_EQ(probe.width, 32 * f + 2);
  EXPECT_EQ(probe.height, 32 * f + 2);
  const Rgb kBlack{0, 0, 0};
  wintext::Rect inside{probe.x + 1, probe.y + 1, probe.width - 2, probe.height - 2};
  std::vector<Rgb> pixels;
  int left = 0, top = 0, right = 0, bottom = 0;
  // Wait for the paint: the outline's bounding box inside the border.
  EXPECT_TRUE(Eventually([&] {
    pixels = screen_.Pixels(inside);
    left = inside.width, top = inside.height, right = -1, bottom = -1;
    for (int y = 0; y < inside.height; ++y)
      for (int x = 0; x < inside.width; ++x)
        if (pixels[static_cast<size_t>(y * inside.width + x)] == kBlack) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return left == 0 && top == 0 && right == 32 * f - 1 && bottom == 32 * f - 1;
  })) << left
      << "," << top << " to " << right << "," << bottom;
  ASSERT_EQ(pixels.size(), static_cast<size_t>(32 * f * 32 * f));
  EXPECT_EQ(pixels[static_cast<size_t>((f - 1) * 32 * f + f - 1)], kBlack);
  EXPECT_EQ(pixels[static_cast<size_t>(f * 32 * f + f)], kWhite);

  std::vector<std::pair<unsigned long, unsigned long>> sizes;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(screen_.dpy(), t.dialog(), XInternAtom(screen_.dpy(), "_NET_WM_ICON", False),
                     0, 1 << 20, False, XA_CARDINAL, &type, &format, &n, &after, &data);
  ASSERT_NE(data, nullptr);
  const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
  for (unsigned long i = 0; i + 2 <= n && v[i] * v[i + 1] <= n - i - 2; i += 2 + v[i] * v[i + 1])
    sizes.emplace_back(v[i], v[i + 1]);
  XFree(data);
  std::vector<std::pair<unsigned long, unsigned long>> want{{32, 32}};
  if (f > 1) want.emplace_back(32 * f, 32 * f);
  EXPECT_EQ(sizes, want);
}

TEST_F(ProgramTest, QuickReleaseTakesNoReading) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  auto probe = t.Rect(kIdProbe);
  screen_.Move(probe.centre_x(), probe.centre_y());
  std::this_thread::sleep_for(50ms);
  screen_.Press(1);
  screen_.Release(1);
  // Handled, and no timer left running.
  EXPECT_TRUE(t.WaitIdle()) << "the probe outlived the release";
  EXPECT_EQ(t.Text(kIdPosition), "");
  EXPECT_EQ(t.Text(kIdColor), "");
  // And the probe is over: moving away takes no reading either.
  screen_.Move(probe.centre_x() + 300, probe.centre_y());
  EXPECT_TRUE(t.WaitIdle());
  EXPECT_EQ(t.Text(kIdPosition), "");
}

// Press, moves and release sent together, as a script or a quick hand gives them: the
// release ends the probe wherever it lands and however the events fall into Tinctra's
// reads, no grab is left behind, and a release so quick takes no reading. Each burst
// runs many times, so that a fault that strikes one run in two cannot pass.
TEST_F(ProgramTest, BurstOfPressMoveReleaseEndsTheProbe) {
  // The patches first: a window mapped later takes the focus, and a manager under load
  // may drop a quick click that has to focus the dialog again.
  Patches patches(screen_, 100, 650);
  ASSERT_TRUE(patches.started());
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  auto probe = t.Rect(kIdProbe);
  auto radix = t.Rect(kIdRadix);
  auto dialog = t.DialogRect();
  const int px = probe.centre_x(), py = probe.centre_y();
  const int ox = dialog.x + dialog.width + 150, oy = dialog.y + 40;  // the desktop
  using S = Screen;
  const struct {
    const char* what;
    std::vector<S::Input> burst;
  } cases[] = {
      {"press, release", {S::MoveTo(px, py), S::Down(), S::Up()}},
      {"press, move off, release", {S::MoveTo(px, py), S::Down(), S::MoveTo(ox, oy), S::Up()}},
      {"press, move over another program, release",
       {S::MoveTo(px, py), S::Down(), S::MoveTo(patches.cx(1), patches.cy()), S::Up(),
        S::MoveTo(ox, oy)}},
      {"press, moves over the dialog and off, release",
       {S::MoveTo(px, py), S::Down(), S::MoveTo(px + 40, py - 30), S::MoveTo(ox, oy),
        S::MoveTo(ox + 5, oy + 5), S::Up()}},
  };
  // A first click, whose handling may be slow on a loaded machine (the first time
  // through), before the runs.
  screen_.Click(radix.centre_x(), radix.centre_y());
  ASSERT_TRUE(t.WaitText(kIdRadix, "RGB(16)", 60s));
  bool decimal = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int run = 0; run < 12; ++run) {
      SCOPED_TRACE(run);
      screen_.Burst(c.burst);
      // A click on the radix button after it: once its caption changes, the burst has
      // been handled. A probe left running would take the click itself.
      screen_.Burst({S::MoveTo(radix.centre_x(), radix.centre_y()), S::Down(), S::Up()});
      decimal = !decimal;
      ASSERT_TRUE(t.WaitText(kIdRadix, decimal ? "RGB(10)" : "RGB(16)"));
      // The manager may hold the pointer a moment for a click of its own; ours is gone.
      EXPECT_TRUE(Eventually([&] { return !screen_.PointerGrabbed(); }));
      ASSERT_EQ(t.Text(kIdPosition), "");
    }
  }
}

// The window manager's frame around `client`: its ancestor that is a child of the root.
Window OutermostFrame(Display* dpy, Window client) {
  Window w = client;
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (!parent || parent == root) return w;
    w = parent;
  }
}

// Some managers move the frame without telling the client, by no ConfigureNotify real
// or synthetic. Here the test moves the manager's frame itself, which tells Tinctra
// nothing: after each move (across, down, both, back up and left) a click must still
// reach the radix button where it is shown, and at the end a probe must read.
TEST_F(ProgramTest, ControlsWorkWhereShownAfterASilentMoveOfTheFrame) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  Display* dpy = screen_.dpy();
  Window frame = OutermostFrame(dpy, t.dialog());
  ASSERT_TRUE(frame);
  // Override-redirect, so that the moves are not handed to the manager as requests.
  XSetWindowAttributes change{};
  change.override_redirect = True;
  XChangeWindowAttributes(dpy, frame, CWOverrideRedirect, &change);
  const struct {
    const char* what;
    int dx, dy;
  } moves[] = {{"x only", 260, 0}, {"y only", 0, 140}, {"both", 120, 90}, {"negative", -300, -250}};
  bool decimal = true;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.what);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, frame, &a));
    const auto before = t.DialogRect();
    XMoveWindow(dpy, frame, a.x + m.dx, a.y + m.dy);
    XSync(dpy, False);
    ASSERT_TRUE(Eventually([&] {
      const auto now = t.DialogRect();
      return now.x == before.x + m.dx && now.y == before.y + m.dy;
    }));
    ASSERT_TRUE(t.WaitIdle());  // the move's exposures painted
    auto radix = t.Rect(kIdRadix);
    screen_.Click(radix.centre_x(), radix.centre_y());
    decimal = !decimal;
    EXPECT_TRUE(t.WaitText(kIdRadix, decimal ? "RGB(10)" : "RGB(16)", 5s))
        << "the click missed the radix button";
    ASSERT_TRUE(t.WaitIdle());
  }
  t.StartProbe();
  auto dialog = t.DialogRect();
  const int x = dialog.x + dialog.width + 100, y = dialog.y + 30;
  screen_.Move(x, y);
  EXPECT_TRUE(WaitReadingAt(t, x, y));
  screen_.Release(1);
}

TEST_F(ProgramTest, PressElsewhereStartsNothing) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  auto dialog = t.DialogRect();
  const struct {
    const char* what;
    int x, y;
  } places[] = {
      {"OK", t.Rect(kIdOk).centre_x(), t.Rect(kIdOk).centre_y()},
      {"radix", t.Rect(kIdRadix).centre_x(), t.Rect(kIdRadix).centre_y()},
      {"colour", t.Rect(kIdColor).centre_x(), t.Rect(kIdColor).centre_y()},
      {"position", t.Rect(kIdPosition).centre_x(), t.Rect(kIdPosition).centre_y()},
      {"swatch", t.Rect(kIdSwatch).centre_x(), t.Rect(kIdSwatch).centre_y()},
      {"bar", t.Rect(kIdProgGreen).centre_x(), t.Rect(kIdProgGreen).centre_y()},
      {"label", t.Rect(kIdLabelRed).centre_x(), t.Rect(kIdLabelRed).centre_y()},
      {"surface", dialog.x + 2, dialog.y + dialog.height - 2},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    screen_.Move(p.x, p.y);
    std::this_thread::sleep_for(50ms);
    screen_.Press(1);
    // Off the dialog, so that no button takes the release as a click.
    screen_.Move(dialog.x + dialog.width + 200, dialog.y + 20);
    // A probe started would keep its timer running.
    EXPECT_TRUE(t.WaitIdle()) << "a probe started";
    screen_.Release(1);
    EXPECT_TRUE(t.WaitIdle());
    EXPECT_EQ(t.Text(kIdPosition), "");
    EXPECT_EQ(t.Text(kIdRadix), "RGB(10)");
    ASSERT_TRUE(t.process().Running());
  }
}

// ---------------------------------------------------------------- right button

// While the probe holds the capture the right button opens nothing, wherever it is
// clicked, and the left button's release still ends the probe.
TEST_F(ProgramTest, RightClickDuringAProbeOpensNothing) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  auto dialog = t.DialogRect();
  auto radix = t.Rect(kIdRadix);
  const struct {
    const char* what;
    int x, y;
  } places[] = {
      {"desktop", dialog.x + dialog.width + 120, dialog.y + 60},
      {"dialog surface", dialog.x + 2, dialog.y + dialog.height - 2},
      {"colour edit", t.Rect(kIdColor).centre_x(), t.Rect(kIdColor).centre_y()},
  };
  bool decimal = true;
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    t.StartProbe();
    screen_.Move(p.x, p.y);
    ASSERT_TRUE(WaitReadingAt(t, p.x, p.y));
    screen_.Press(3);
    screen_.Release(3);
    screen_.Release(1);
    // The click on the radix button is the dialog's: a menu would have taken it.
    screen_.Click(radix.centre_x(), radix.centre_y());
    decimal = !decimal;
    ASSERT_TRUE(t.WaitText(kIdRadix, decimal ? "RGB(10)" : "RGB(16)"));
    EXPECT_FALSE(AnyPopupMenu(screen_.dpy()));
    EXPECT_EQ(t.Text(kIdPosition), PositionOf(p.x, p.y));  // the probe is over
  }
}

// Outside a probe the right button opens the edit's own menu on a read-only edit, so
// that a reading can be copied with the mouse, and the system menu on the dialog's
// surface.
TEST_F(ProgramTest, RightClickOpensTheEditsMenuAndTheSystemMenu) {
  // The patches first: a window mapped later takes the focus, and a manager under load
  // may drop a quick click that has to focus the dialog again.
  Patches patches(screen_, 100, 650);
  ASSERT_TRUE(patches.started());
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  t.StartProbe();
  screen_.Move(patches.cx(3), patches.cy());
  ASSERT_TRUE(t.WaitText(kIdColor, kPatchCases[3].decimal, 60s));  // the first probe
  screen_.Release(1);
  // The swatch hands the focus on and opens no menu: the colour edit's opens at the
  // next click, which a menu open already would have taken.
  auto swatch = t.Rect(kIdSwatch);
  screen_.Click(swatch.centre_x(), swatch.centre_y(), 3);
  auto colour = t.Rect(kIdColor);
  const char kEditMenu[] =
      "元に戻す(&U)\n\n切り取り(&T)\nコピー(&C)\n貼り付け(&P)\n削除(&D)\n\nすべて選択(&A)";
  auto openEditMenu = [&] {
    screen_.Click(colour.centre_x(), colour.centre_y(), 3);
    return Eventually([&] { return PopupMenuEndingWith(screen_.dpy(), kEditMenu) != 0; });
  };
  ASSERT_TRUE(openEditMenu());
  screen_.Key("a");  // Select All
  ASSERT_TRUE(Eventually([&] { return !AnyPopupMenu(screen_.dpy()); }));
  ASSERT_TRUE(openEditMenu());
  // Paste is greyed in a read-only edit: its mnemonic leaves the menu open for Copy.
  screen_.Key("p");
  screen_.Key("c");
  ASSERT_TRUE(Eventually([&] { return !AnyPopupMenu(screen_.dpy()); }));
  EXPECT_TRUE(Eventually([&] { return screen_.Clipboard() == kPatchCases[3].decimal; }));
  EXPECT_EQ(t.Text(kIdColor), kPatchCases[3].decimal);
  // The dialog's own surface: the system menu.
  auto dialog = t.DialogRect();
  screen_.Click(dialog.x + 2, dialog.y + dialog.height - 2, 3);
  EXPECT_TRUE(Eventually([&] { return PopupMenuEndingWith(screen_.dpy(), kAboutItem) != 0; }));
  screen_.Key("Escape");
  EXPECT_TRUE(Eventually([&] { return !AnyPopupMenu(screen_.dpy()); }));
  ASSERT_TRUE(t.process().Running());
}

// ---------------------------------------------------------------- radix

TEST_F(ProgramTest, RadixKeepsEmptyAndInvalidTexts) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  auto radix = t.Rect(kIdRadix);
  for (const char* caption : {"RGB(16)", "RGB(10)", "RGB(16)"}) {
    screen_.Click(radix.centre_x(), radix.centre_y());
    ASSERT_TRUE(t.WaitText(kIdRadix, caption));
    EXPECT_EQ(t.Text(kIdColor), "");
  }
  // An invalid reading (over the dialog's own title bar) survives clicks alike.
  t.StartProbe();
  auto dialog = t.DialogRect();
  const int tx = dialog.centre_x(), ty = dialog.y - 10;
  screen_.Move(tx, ty);
  ASSERT_TRUE(WaitReadingAt(t, tx, ty));
  ASSERT_TRUE(t.WaitText(kIdColor, "Color Invalid."));
  screen_.Release(1);
  for (const char* caption : {"RGB(10)", "RGB(16)"}) {
    screen_.Click(radix.centre_x(), radix.centre_y());
    ASSERT_TRUE(t.WaitText(kIdRadix, caption));
    EXPECT_EQ(t.Text(kIdColor), "Color Invalid.");
  }
}

TEST_F(ProgramTest, RadixConvertsEachReadingBothWays) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  Patches patches(screen_, 100, 650);
  ASSERT_TRUE(patches.started());
  auto radix = t.Rect(kIdRadix);
  bool decimal = true;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& c = kPatchCases[i];
    t.StartProbe();
    screen_.Move(patches.cx(i), patches.cy());
    ASSERT_TRUE(WaitReadingAt(t, patches.cx(i), patches.cy()));
    ASSERT_TRUE(t.WaitText(kIdColor, decimal ? c.decimal : c.hex));
    screen_.Release(1);
    for (int click = 0; click < 2; ++click) {
      screen_.Click(radix.centre_x(), radix.centre_y());
      decimal = !decimal;
      ASSERT_TRUE(t.WaitText(kIdRadix, decimal ? "RGB(10)" : "RGB(16)"));
      EXPECT_EQ(t.Text(kIdColor), decimal ? c.decimal : c.hex);
    }
    screen_.Click(radix.centre_x(), radix.centre_y());
    decimal = !decimal;
    ASSERT_TRUE(t.WaitText(kIdColor, decimal ? c.decimal : c.hex));
  }
}

// ---------------------------------------------------------------- focus

TEST_F(ProgramTest, FocusReturnsToOkAfterRadixAndSwatchClicks) {
  const struct {
    const char* what;
    long id;
  } cases[] = {{"radix", kIdRadix}, {"swatch", kIdSwatch}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tinctra t(screen_);
    ASSERT_TRUE(t.started());
    auto r = t.Rect(c.id);
    screen_.Click(r.centre_x(), r.centre_y());
    ASSERT_TRUE(t.WaitIdle());
    // Typing reaches no edit: the swatch never keeps the focus.
    screen_.Key("a");
    screen_.Key("1");
    ASSERT_TRUE(t.WaitIdle());
    EXPECT_EQ(t.Text(kIdSwatch), "");
    ASSERT_TRUE(t.process().Running());
    screen_.Key("space");  // presses OK, which holds the focus
    EXPECT_TRUE(t.WaitExit());
  }
}

TEST_F(ProgramTest, TabOrderSkipsTheSwatch) {
  {
    // OK -> position text: Space there does nothing; Tab -> swatch -> handed to OK.
    Tinctra t(screen_);
    ASSERT_TRUE(t.started());
    screen_.Key("Tab");
    ASSERT_TRUE(t.WaitIdle());
    screen_.Key("space");
    ASSERT_TRUE(t.WaitIdle());
    ASSERT_TRUE(t.process().Running());
    screen_.Key("Tab");
    ASSERT_TRUE(t.WaitIdle());
    screen_.Key("space");
    EXPECT_TRUE(t.WaitExit());
  }
  {
    // Shift+Tab from OK reaches the swatch, which hands the focus straight back.
    Tinctra t(screen_);
    ASSERT_TRUE(t.started());
    screen_.Key("Tab", {"Shift_L"});
    ASSERT_TRUE(t.WaitIdle());
    screen_.Key("space");
    EXPECT_TRUE(t.WaitExit());
  }
}

// ---------------------------------------------------------------- ending

struct EndingCase {
  const char* what;
  std::function<void(Screen&, Tinctra&)> end;
};

void PressCloseButton(Screen& screen, Tinctra& t) {
  wintext::Rect frame;
  screen.FrameRect(t.dialog(), &frame);
  auto client = t.DialogRect();
  // openbox puts the close button at the right end of the title bar.
  screen.Click(frame.x + frame.width - 12, frame.y + (client.y - frame.y) / 2);
}

const EndingCase kEndings[] = {
    {"OK click",
     [](Screen& s, Tinctra& t) { s.Click(t.Rect(kIdOk).centre_x(), t.Rect(kIdOk).centre_y()); }},
    {"Enter", [](Screen& s, Tinctra&) { s.Key("Return"); }},
    {"Escape", [](Screen& s, Tinctra&) { s.Key("Escape"); }},
    {"Alt+F4", [](Screen& s, Tinctra&) { s.Key("F4", {"Alt_L"}); }},
    {"close button", PressCloseButton},
    {"system menu Close",
     [](Screen& s, Tinctra&) {
       s.Key("Menu");
       Eventually([&] { return PopupMenuEndingWith(s.dpy(), kAboutItem) != 0; });
       s.Key("c");
     }},
};

TEST_F(ProgramTest, EveryWayOfEndingEndsTheProcess) {
  for (const auto& c : kEndings) {
    SCOPED_TRACE(c.what);
    Tinctra t(screen_);
    ASSERT_TRUE(t.started());
    c.end(screen_, t);
    EXPECT_TRUE(t.WaitExit());
  }
}

TEST_F(ProgramTest, KeysEndTheDialogDuringAProbe) {
  for (const auto& c : kEndings) {
    const std::string what = c.what;
    if (what != "Enter" && what != "Escape" && what != "Alt+F4") continue;
    SCOPED_TRACE(c.what);
    Tinctra t(screen_);
    ASSERT_TRUE(t.started());
    t.StartProbe();
    auto dialog = t.DialogRect();
    screen_.Move(dialog.x + dialog.width + 100, dialog.y + 50);
    ASSERT_TRUE(WaitReadingAt(t, dialog.x + dialog.width + 100, dialog.y + 50));
    c.end(screen_, t);
    EXPECT_TRUE(t.WaitExit());
    screen_.Release(1);
  }
}

// ---------------------------------------------------------------- About box and help

TEST_F(ProgramTest, AboutBoxFromTheSystemMenu) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  const struct {
    const char* what;
    std::function<void(Screen&, Window)> close;
  } closings[] = {
      {"OK click",
       [](Screen& s, Window about) {
         Window ok = wintext::Control(s.dpy(), about, kIdOk);
         wintext::Rect r;
         wintext::RootRect(s.dpy(), ok, &r);
         s.Click(r.centre_x(), r.centre_y());
       }},
      {"Enter", [](Screen& s, Window) { s.Key("Return"); }},
      {"Escape", [](Screen& s, Window) { s.Key("Escape"); }},
      // OK is the box's only tab stop: after a Tab it certainly holds the focus.
      {"Space",
       [](Screen& s, Window) {
         s.Key("Tab");
         s.Key("space");
       }},
      {"Alt+F4", [](Screen& s, Window) { s.Key("F4", {"Alt_L"}); }},
  };
  wintext::Rect firstPlace;
  for (const auto& c : closings) {
    SCOPED_TRACE(c.what);
    OpenAboutBox(screen_);
    Window about = 0;
    ASSERT_TRUE(Eventually([&] { return (about = wintext::AboutBox(screen_.dpy())) != 0; }));
    EXPECT_TRUE(ShowsText(screen_.dpy(), about, "Tinctra    Ver 0.02"));
    EXPECT_TRUE(ShowsText(screen_.dpy(), about, "OK"));
    // Centred over the probe dialog, the same place each time.
    wintext::Rect box, dialog = t.DialogRect();
    ASSERT_TRUE(wintext::RootRect(screen_.dpy(), about, &box));
    EXPECT_NEAR(box.centre_x(), dialog.centre_x(), 2);
    EXPECT_NEAR(box.centre_y(), dialog.centre_y(), 2);
    if (firstPlace.width == 0) firstPlace = box;
    EXPECT_EQ(box.x, firstPlace.x);
    EXPECT_EQ(box.y, firstPlace.y);
    // While it is open the probe dialog takes no input.
    if (std::string(c.what) == "OK click") {
      screen_.Click(t.Rect(kIdRadix).centre_x(), t.Rect(kIdRadix).centre_y());
      t.StartProbe();
      screen_.Move(dialog.x - 100, dialog.y);
      // A probe started would keep its timer running.
      EXPECT_TRUE(t.WaitIdle()) << "a probe started under the About box";
      screen_.Release(1);
      EXPECT_EQ(t.Text(kIdRadix), "RGB(10)");
      EXPECT_EQ(t.Text(kIdPosition), "");
      EXPECT_TRUE(wintext::AboutBox(screen_.dpy()));
    }
    c.close(screen_, about);
    EXPECT_TRUE(Eventually([&] { return wintext::AboutBox(screen_.dpy()) == 0; }));
    ASSERT_TRUE(t.process().Running());
    ASSERT_TRUE(t.WaitIdle());
  }
  // The probe dialog works as before, the focus back on OK.
  screen_.Key("space");
  EXPECT_TRUE(t.WaitExit());
}

TEST_F(ProgramTest, AboutBoxOpensWithTheFocusOnOk) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  OpenAboutBox(screen_);
  ASSERT_TRUE(Eventually([&] { return wintext::AboutBox(screen_.dpy()) != 0; }));
  ASSERT_TRUE(t.WaitIdle());
  screen_.Key("space");
  EXPECT_TRUE(Eventually([&] { return wintext::AboutBox(screen_.dpy()) == 0; }));
}

TEST_F(ProgramTest, HelpKeyShowsTheFrameworksMessage) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started());
  screen_.Key("F1");
  // No help engine: the framework's message, captioned with the executable's name.
  Window box = 0;
  ASSERT_TRUE(Eventually([&] {
    auto found = wintext::TopLevels(screen_.dpy(), "tinctra");
    box = found.empty() ? 0 : found[0];
    return box != 0;
  }));
  EXPECT_TRUE(
      Eventually([&] { return ShowsText(screen_.dpy(), box, "ﾍﾙﾌﾟの起動に失敗しました。"); }));
  screen_.Key("Return");
  EXPECT_TRUE(Eventually([&] { return wintext::TopLevels(screen_.dpy(), "tinctra").empty(); }));
  ASSERT_TRUE(t.process().Running());
  screen_.Key("Escape");
  EXPECT_TRUE(t.WaitExit());
}

}  // namespace
}  // namespace e2e
