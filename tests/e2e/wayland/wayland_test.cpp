// Tinctra on a Wayland desktop, through Xwayland, on a private headless compositor
// (tools/wlsession): a probe reads Wayland-native windows and the desktop from 1x1
// captures where the compositor offers them (sway), X windows and Tinctra's own dialog
// through X as ever, positions exactly, on a scaled output too; without a capture
// protocol (weston) those readings are "Color Invalid."; a compositor that stops
// answering or dies neither hangs nor crashes Tinctra, and one that takes its time
// (tools/wlslow, a compositor of our own) gives every reading within the bound. The
// pointer is the compositor's,
// moved by our virtual pointer (wlpointer) under sway, by XTest on the Xvfb that the
// nested weston runs in.
#include <gtest/gtest.h>
// After gtest, whose names the X headers' macros (None, Bool) would take.
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/screen.h"
#include "support/tinctra.h"
#include "support/wait.h"

namespace {

using namespace support;
using wintext::kIdColor;
using wintext::kIdPosition;
using wintext::kIdProbe;

const char kDesktop[] = " 51 : 102 : 153";  // tools/wlsession's background, 0x336699
const char kFootColour[] = "aa3311";
const char kFoot[] = "170 :  51 :  17";
const char kFace[] = "192 : 192 : 192";  // the dialog's face
const char kInvalid[] = "Color Invalid.";

std::string PositionOf(int x, int y) { return std::to_string(x) + " x " + std::to_string(y); }

// The output of a command (its first line), or nothing when it failed.
std::optional<std::string> Run(const std::string& command) {
  FILE* f = popen(command.c_str(), "r");
  if (!f) return std::nullopt;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  if (pclose(f) != 0) return std::nullopt;
  return out;
}

bool Sway(const std::string& command) {
  return Run("swaymsg -q -- '" + command + "' 2>&1").has_value();
}

// The compositor's own view of a point, through Tinctra's Wayland pixel source alone.
std::string Captured(int x, int y) {
  auto out = Run(std::string(WLPIXEL_BINARY) + " " + std::to_string(x) + " " + std::to_string(y) +
                 " 2>/dev/null");
  if (!out) return "";
  auto words = out->substr(0, out->find('\n'));
  return words.substr(words.rfind(' ') + 1);
}

// A helper program spoken to a line at a time on its stdin and stdout.
class Coprocess {
 public:
  explicit Coprocess(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC)) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~Coprocess() {
    if (to_) fclose(to_);
    if (from_) fclose(from_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Says a line and returns the answer.
  std::string Ask(const std::string& line) {
    if (!to_) return "";
    std::fprintf(to_, "%s\n", line.c_str());
    std::fflush(to_);
    return Answer();
  }
  std::string Answer() {
    char buf[256];
    if (!from_ || !std::fgets(buf, sizeof buf, from_)) return "";
    std::string s(buf);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

// The compositor's pointer, through wlpointer: each command is answered once the
// compositor has handled it.
class VirtualPointer {
 public:
  VirtualPointer(int width, int height)
      : process_({WLPOINTER_BINARY, "0", "0", std::to_string(width), std::to_string(height)}) {
    ready_ = process_.Answer() == "ready";
  }
  bool ready() const { return ready_; }
  bool Move(int x, int y) { return Say("move " + std::to_string(x) + " " + std::to_string(y)); }
  bool Press() { return Say("press"); }
  bool Release() { return Say("release"); }

 private:
  bool Say(const std::string& line) { return process_.Ask(line) == "ok"; }
  Coprocess process_;
  bool ready_ = false;
};

// A Wayland-native window of one colour: foot with its background set, running
// nothing visible, floating where the test puts it (sway).
class NativeWindow {
 public:
  NativeWindow(int x, int y, int width, int height)
      : process_({"/usr/bin/foot", "--config=/dev/null", "--app-id=tinctra-colour",
                  "--override=colors.background=" + std::string(kFootColour),
                  "--override=colors.foreground=" + std::string(kFootColour),
                  "--override=cursor.color=" + std::string(kFootColour) + " " + kFootColour,
                  "sleep", "1000"}) {
    const std::string at = "[app_id=\"tinctra-colour\"] ";
    placed_ = Eventually([&] {
      return Sway(at + "resize set " + std::to_string(width) + " " + std::to_string(height)) &&
             Sway(at + "move absolute position " + std::to_string(x) + " " + std::to_string(y));
    });
    // Shown where asked, corner to corner.
    placed_ = placed_ && Eventually([&] {
                return Captured(x, y) == kFootColour &&
                       Captured(x + width - 1, y + height - 1) == kFootColour;
              });
  }
  bool placed() const { return placed_; }

 private:
  Process process_;
  bool placed_ = false;
};

// The X peer's four patches (tools/patches), its client at (x, y) of the layout: placed
// by sway, seen where asked once the compositor shows its first patch there.
class XPatches {
 public:
  XPatches(int x, int y) : process_({PatchesBinary()}, {{}, Process::Stdout::kPipe}) {
    if (!process_.ReadLine(10s)) return;
    placed_ = Eventually([&] {
      return Sway("[title=\"^Tinctra patches$\"] move absolute position " + std::to_string(x) +
                  " " + std::to_string(y));
    });
    placed_ = placed_ && Eventually([&] {
                return Captured(x, y) == "ff0010" && Captured(x + 399, y + 99) == "123456";
              });
  }
  bool placed() const { return placed_; }

 private:
  Process process_;
  bool placed_ = false;
};

// A running Tinctra on a Wayland desktop, its probe dialog shown: the window managers
// of Xwayland do not frame windows as an X manager does (sway's not at all), so the
// dialog is found by its process and waited for until it is viewable and painted.
class WlTinctra {
 public:
  explicit WlTinctra(Display* dpy, const std::vector<std::string>& env = {})
      : dpy_(dpy), process_({TinctraBinary()}, {env, Process::Stdout::kInherit}) {
    Eventually(
        [&] {
          for (Window w : wintext::ProbeDialogs(dpy_))
            if (wintext::Pid(dpy_, w) == process_.pid() && wintext::Viewable(dpy_, w)) dialog_ = w;
          return dialog_ != 0 || !process_.Running();
        },
        60s);
    // The first paint done before anything reads the dialog.
    if (dialog_) std::this_thread::sleep_for(300ms);
  }
  bool started() const { return dialog_ != 0; }
  Window dialog() const { return dialog_; }
  Process& process() { return process_; }
  Window Control(long id) { return wintext::Control(dpy_, dialog_, id); }
  std::string Text(long id) { return wintext::Text(dpy_, Control(id)); }
  wintext::Rect Rect(long id) {
    wintext::Rect r;
    wintext::RootRect(dpy_, id ? Control(id) : dialog_, &r);
    return r;
  }
  wintext::Rect DialogRect() { return Rect(0); }
  bool WaitText(long id, const std::string& text, Clock::duration timeout = 20s) {
    return Eventually([&] { return Text(id) == text; }, timeout);
  }

 private:
  Display* dpy_;
  Process process_;
  Window dialog_ = 0;
};

class WaylandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("WAYLAND_DISPLAY"), nullptr) << "runs under tools/wlsession";
    width_ = DisplayWidth(screen_.dpy(), DefaultScreen(screen_.dpy()));
    height_ = DisplayHeight(screen_.dpy(), DefaultScreen(screen_.dpy()));
  }

  // Tinctra, its dialog at (x, y) of the layout.
  std::unique_ptr<WlTinctra> StartTinctra(int x, int y, const std::vector<std::string>& env = {}) {
    auto t = std::make_unique<WlTinctra>(screen_.dpy(), env);
    if (!t->started()) return nullptr;
    Sway("[class=\"Tinctra\"] move absolute position " + std::to_string(x) + " " +
         std::to_string(y));
    if (!Eventually([&] {
          auto r = t->DialogRect();
          return r.x == x && r.y == y;
        }))
      return nullptr;
    return t;
  }

  // Presses on the probe icon with the compositor's pointer.
  bool StartProbe(WlTinctra& t, VirtualPointer& p) {
    auto r = t.Rect(kIdProbe);
    return p.Move(r.centre_x(), r.centre_y()) && p.Press();
  }

  // Moves there and waits for the reading of that point.
  bool ReadAt(WlTinctra& t, VirtualPointer& p, int x, int y) {
    return p.Move(x, y) && t.WaitText(kIdPosition, PositionOf(x, y));
  }

  support::Screen screen_;
  int width_ = 0, height_ = 0;
};

// One output: the native window, the desktop, an X window and the dialog, each read
// exactly, at their edges too; the probe cursor is in the compositor's captures (it
// draws it in software) but never in the reading.
TEST_F(WaylandTest, ReadsNativeWindowsDesktopXWindowsAndItsOwnDialog) {
  VirtualPointer pointer(width_, height_);
  ASSERT_TRUE(pointer.ready());
  NativeWindow foot(700, 100, 300, 200);
  ASSERT_TRUE(foot.placed());
  XPatches patches(100, 450);
  ASSERT_TRUE(patches.placed());
  auto t = StartTinctra(300, 100);
  ASSERT_TRUE(t);
  auto dialog = t->DialogRect();
  ASSERT_TRUE(StartProbe(*t, pointer));
  const struct {
    int x, y;
    const char* text;
  } cases[] = {
      {850, 200, kFoot},              // a Wayland-native window
      {999, 299, kFoot},              // its last pixel
      {1000, 299, kDesktop},          // the desktop just beside it
      {700, 100, kFoot},              // its first
      {699, 100, kDesktop},           //
      {1100, 600, kDesktop},          // the desktop
      {150, 500, "255 :   0 :  16"},  // an X window, through X
      {199, 500, "255 :   0 :  16"},  // the last column of its red patch
      {200, 500, "  0 :   0 :   0"},  // the first of its black one
      {499, 549, " 18 :  52 :  86"},  // its last pixel
      {500, 549, kDesktop},
      {dialog.x + 2, dialog.y + 2, kFace},  // Tinctra's own dialog
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PositionOf(c.x, c.y));
    ASSERT_TRUE(ReadAt(*t, pointer, c.x, c.y));
    EXPECT_TRUE(t->WaitText(kIdColor, c.text)) << t->Text(kIdColor);
  }
  // The compositor draws the probe cursor into its captures, the cursor left out or
  // not: its white just below the tip, with the tip at (1100, 600). The reading at the
  // tip is still the desktop's (Tinctra's cursor leaves its tip pixel clear there).
  ASSERT_TRUE(ReadAt(*t, pointer, 1100, 600));
  EXPECT_TRUE(t->WaitText(kIdColor, kDesktop));
  EXPECT_EQ(Captured(1101, 601), "ffffff");
  EXPECT_EQ(Captured(1100, 600), "336699");
  EXPECT_TRUE(pointer.Release());
}

// Two outputs side by side, the second at scale 2 (tools/wlsession --output 1280x720
// --output 1280x720@2: 640 x 360 of the layout from x 1280).
TEST_F(WaylandTest, TwoOutputsOneScaledByTwo) {
  ASSERT_EQ(width_, 1920);
  VirtualPointer pointer(width_, height_);
  ASSERT_TRUE(pointer.ready());
  NativeWindow foot(1400, 50, 200, 150);
  ASSERT_TRUE(foot.placed());
  auto t = StartTinctra(100, 100);
  ASSERT_TRUE(t);
  ASSERT_TRUE(StartProbe(*t, pointer));
  const struct {
    int x, y;
    const char* text;
  } cases[] = {
      {1500, 100, kFoot},   {1599, 199, kFoot},    {1600, 199, kDesktop},
      {1399, 50, kDesktop}, {1400, 50, kFoot},     {1900, 350, kDesktop},
      {1280, 0, kDesktop},  {1279, 700, kDesktop}, {600, 600, kDesktop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PositionOf(c.x, c.y));
    ASSERT_TRUE(ReadAt(*t, pointer, c.x, c.y));
    EXPECT_TRUE(t->WaitText(kIdColor, c.text)) << t->Text(kIdColor);
  }
  EXPECT_TRUE(pointer.Release());
}

// A compositor that stops answering gives "Color Invalid." within the reading's bound
// and the dialog goes on; once it answers again, so do the readings.
TEST_F(WaylandTest, CompositorThatStopsAnsweringGivesNoColourUntilItAnswers) {
  const char* pid_text = std::getenv("TINCTRA_WL_COMPOSITOR_PID");
  ASSERT_NE(pid_text, nullptr);
  const pid_t compositor = std::atoi(pid_text);
  VirtualPointer pointer(width_, height_);
  ASSERT_TRUE(pointer.ready());
  auto t = StartTinctra(100, 100);
  ASSERT_TRUE(t);
  ASSERT_TRUE(StartProbe(*t, pointer));
  ASSERT_TRUE(ReadAt(*t, pointer, 900, 500));
  ASSERT_TRUE(t->WaitText(kIdColor, kDesktop));
  ASSERT_EQ(kill(compositor, SIGSTOP), 0);
  EXPECT_TRUE(t->WaitText(kIdColor, kInvalid, 5s));
  ASSERT_EQ(kill(compositor, SIGCONT), 0);
  EXPECT_TRUE(t->WaitText(kIdColor, kDesktop));
  EXPECT_TRUE(t->process().Running());
  EXPECT_TRUE(pointer.Release());
}

// A compositor that takes its time: the desktop's pixels come from a compositor of our
// own (tools/wlslow, which answers each capture a set time after it was asked, with a
// colour made from the point) while the X side is sway's Xwayland. Captures answered
// in 35 and in 70 ms give every reading its colour, the colour of its own point, and
// never "Color Invalid.", as every change of the colour text shows; past the reading's
// bound every reading is "Color Invalid." without a hang; and the dialog answers pings
// all along, while Tinctra spends most of each tick awaiting a capture.
TEST_F(WaylandTest, ASlowCompositorGivesEveryReadingWithinTheBound) {
  VirtualPointer pointer(width_, height_);
  ASSERT_TRUE(pointer.ready());
  Coprocess slow({WLSLOW_BINARY, std::to_string(width_), std::to_string(height_), "0"});
  const std::string socket = slow.Answer();
  ASSERT_EQ(socket.rfind("wayland-slow-", 0), 0u) << socket;
  auto t = StartTinctra(100, 100, {"WAYLAND_DISPLAY=" + socket});
  ASSERT_TRUE(t);
  ASSERT_TRUE(StartProbe(*t, pointer));
  auto colour_of = [](int x, int y) {
    char text[32];
    std::snprintf(text, sizeof text, "%3d : %3d : %3d", x & 255, y & 255, 0x99);
    return std::string(text);
  };
  // The connection to the compositor is made at the first reading of the desktop.
  ASSERT_TRUE(ReadAt(*t, pointer, 900, 500));
  ASSERT_TRUE(t->WaitText(kIdColor, colour_of(900, 500)));

  // Every value the colour text takes, read as it changes.
  Display* dpy = screen_.dpy();
  const Window colour = t->Control(kIdColor);
  const Atom name = XInternAtom(dpy, "_NET_WM_NAME", False);
  XSelectInput(dpy, colour, PropertyChangeMask);
  XSync(dpy, False);
  std::vector<std::string> invalid_at;
  auto watch_until = [&](const std::function<bool()>& done) {
    const Deadline deadline(20s);
    for (;;) {
      while (XPending(dpy) > 0) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type != PropertyNotify || e.xproperty.window != colour || e.xproperty.atom != name)
          continue;
        if (t->Text(kIdColor) == kInvalid) invalid_at.push_back(t->Text(kIdPosition));
      }
      if (done()) return true;
      if (deadline.passed()) return false;
      WaitReadable(ConnectionNumber(dpy), Deadline(10ms));
    }
  };
  for (int delay : {35, 70}) {
    SCOPED_TRACE(delay);
    ASSERT_EQ(slow.Ask("delay " + std::to_string(delay)), "ok");
    for (int i = 0; i < 6; ++i) {
      const int x = 700 + 41 * i, y = 300 + 29 * i;
      SCOPED_TRACE(PositionOf(x, y));
      ASSERT_TRUE(pointer.Move(x, y));
      EXPECT_TRUE(watch_until([&] {
        return t->Text(kIdPosition) == PositionOf(x, y) && t->Text(kIdColor) == colour_of(x, y);
      }));
      // More readings of the same point, which change the text only if one fails.
      const Deadline more(400ms);
      watch_until([&] { return more.passed(); });
      EXPECT_TRUE(Ping(t->dialog(), 5s));
    }
  }
  EXPECT_TRUE(invalid_at.empty()) << invalid_at.size() << " readings \"Color Invalid.\", first at "
                                  << invalid_at.front();
  EXPECT_EQ(t->Text(kIdColor), colour_of(700 + 41 * 5, 300 + 29 * 5));

  ASSERT_EQ(slow.Ask("delay 150"), "ok");
  EXPECT_TRUE(t->WaitText(kIdColor, kInvalid, 5s));
  EXPECT_TRUE(Ping(t->dialog(), 5s));
  ASSERT_EQ(slow.Ask("delay 0"), "ok");
  ASSERT_TRUE(ReadAt(*t, pointer, 901, 501));
  EXPECT_TRUE(t->WaitText(kIdColor, colour_of(901, 501)));
  EXPECT_TRUE(t->process().Running());
  EXPECT_TRUE(pointer.Release());
}

// Killed mid-probe, the compositor takes Xwayland with it: Tinctra ends with its one
// line for a lost display and a failure status, neither hanging nor crashing. The test
// reads the dialog on a connection of its own that it closes before the kill (Xlib
// would end the test with the server).
TEST(WaylandKill, CompositorKilledMidProbe) {
  const char* pid_text = std::getenv("TINCTRA_WL_COMPOSITOR_PID");
  ASSERT_NE(pid_text, nullptr);
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  wintext::IgnoreXErrors();  // a window that goes while the dialog is looked for
  VirtualPointer pointer(DisplayWidth(dpy, DefaultScreen(dpy)),
                         DisplayHeight(dpy, DefaultScreen(dpy)));
  ASSERT_TRUE(pointer.ready());
  Process tinctra({TinctraBinary()});
  Window dialog = 0;
  ASSERT_TRUE(Eventually(
      [&] {
        for (Window w : wintext::ProbeDialogs(dpy))
          if (wintext::Pid(dpy, w) == tinctra.pid() && wintext::Viewable(dpy, w)) dialog = w;
        return dialog != 0;
      },
      60s));
  std::this_thread::sleep_for(300ms);
  wintext::Rect icon;
  ASSERT_TRUE(wintext::RootRect(dpy, wintext::Control(dpy, dialog, kIdProbe), &icon));
  ASSERT_TRUE(pointer.Move(icon.centre_x(), icon.centre_y()));
  ASSERT_TRUE(pointer.Press());
  ASSERT_TRUE(pointer.Move(900, 500));
  ASSERT_TRUE(Eventually(
      [&] { return wintext::Text(dpy, wintext::Control(dpy, dialog, kIdColor)) == kDesktop; }));
  XCloseDisplay(dpy);
  ASSERT_EQ(kill(std::atoi(pid_text), SIGKILL), 0);
  auto status = tinctra.Wait(15s);
  ASSERT_TRUE(status.has_value()) << "Tinctra hangs";
  EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_NE(WEXITSTATUS(*status), 0);
  EXPECT_EQ(tinctra.Stderr(), "tinctra: lost the connection to the X server; exiting\n");
}

// Without a capture protocol (weston) nothing changes: the desktop is "Color Invalid."
// and X windows, Tinctra's own dialog among them, read through X as ever. Weston runs
// nested on an Xvfb, whose pointer, moved by XTest, is weston's; it places windows as
// it likes, so the points are taken from where the dialog is.
// Probes on the nested weston: each probe reads Tinctra's dialog, the desktop beside it
// and the dialog again; `between` runs between probes.
void ProbeOnWeston(Display* dpy, int width, int height, WlTinctra& t, int probes,
                   const std::function<void()>& between) {
  const char* outer = std::getenv("TINCTRA_WL_OUTER_DISPLAY");
  ASSERT_NE(outer, nullptr) << "runs under tools/wlsession --compositor weston";
  Display* host = XOpenDisplay(outer);
  ASSERT_NE(host, nullptr);
  auto move = [&](int x, int y) {
    XTestFakeMotionEvent(host, 0, x, y, 0);
    XSync(host, False);
  };
  auto icon = t.Rect(kIdProbe);
  auto dialog = t.DialogRect();
  // Into weston's window from outside it: weston follows a pointer that entered.
  const int outside = DisplayWidth(host, DefaultScreen(host)) - 1;
  move(outside, 0);
  for (int probe = 0; probe < probes; ++probe) {
    if (probe) between();
    move(icon.centre_x(), icon.centre_y());
    // Xwayland learns where the pointer is once it is over one of its windows.
    ASSERT_TRUE(Eventually([&] {
      Window root, child;
      int rx, ry, wx, wy;
      unsigned mask;
      return XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rx, &ry, &wx, &wy, &mask) &&
             rx == icon.centre_x() && ry == icon.centre_y();
    }));
    XTestFakeButtonEvent(host, 1, True, 0);
    XSync(host, False);
    auto read = [&](int x, int y, const char* text) {
      SCOPED_TRACE(PositionOf(x, y));
      move(x, y);
      ASSERT_TRUE(t.WaitText(kIdPosition, PositionOf(x, y)));
      EXPECT_TRUE(t.WaitText(kIdColor, text)) << t.Text(kIdColor);
    };
    read(dialog.x + 2, dialog.y + 2, kFace);
    // The desktop, beside the dialog on the side with more room.
    const int x = dialog.x > width - (dialog.x + dialog.width)
                      ? dialog.x / 2
                      : (dialog.x + dialog.width + width) / 2;
    read(x, height / 2, kInvalid);
    read(dialog.x + 2, dialog.y + 2, kFace);
    XTestFakeButtonEvent(host, 1, False, 0);
    XSync(host, False);
  }
  XCloseDisplay(host);
}

// Without a capture protocol (weston) and without a screen-cast portal: the desktop is
// "Color Invalid." and X windows, Tinctra's own dialog among them, read through X as
// ever. Weston runs nested on an Xvfb, whose pointer, moved by XTest, is weston's; it
// places windows as it likes, so the points are taken from where the dialog is.
TEST_F(WaylandTest, WithoutCaptureTheDesktopIsColorInvalid) {
  WlTinctra t(screen_.dpy());
  ASSERT_TRUE(t.started());
  ProbeOnWeston(screen_.dpy(), width_, height_, t, 1, [] {});
}

// Without a capture protocol, the first reading of a compositor's pixel asks the
// screen-cast portal (one of our own here, on the session bus of the test), with
// Tinctra's dialog as the consent dialog's parent. The user refuses: the readings stay
// as they were, X windows readable, and the next probe asks nothing again.
TEST_F(WaylandTest, WithoutCaptureThePortalIsAskedOnceAndARefusalStands) {
  Process portal({"/usr/bin/python3", TINCTRA_FAKE_PORTAL, "refuse"},
                 Process::Options{{}, Process::Stdout::kPipe});
  auto ready = portal.ReadLine(20s);
  ASSERT_TRUE(ready && *ready == "ready");
  WlTinctra t(screen_.dpy());
  ASSERT_TRUE(t.started());
  char parent[32];
  std::snprintf(parent, sizeof parent, "x11:%lx", t.dialog());
  std::vector<std::string> asked;
  auto take_lines = [&](Clock::duration quiet) {
    while (auto line = portal.ReadLine(quiet)) asked.push_back(*line);
  };
  ProbeOnWeston(screen_.dpy(), width_, height_, t, 2, [&] { take_lines(1500ms); });
  take_lines(1500ms);
  int starts = 0;
  for (const std::string& l : asked)
    if (l.rfind("Start ", 0) == 0) {
      ++starts;
      EXPECT_EQ(l, std::string("Start parent=") + parent);
    }
  EXPECT_EQ(starts, 1);
}

// The whole road on weston: the first reading of a compositor pixel asks the portal
// (ours), which grants a stream of a real PipeWire (private, run_pipewire.sh) whose
// node is a source of our own (pw_source: a 64x32 frame, column c and row r showing
// red 64, green 5r, blue 3c) laid over the whole 1024x768 output. From its first frame
// every reading comes from the stream, the dialog's too: the point is mapped by the
// frame's size against the monitor's. Between probes the stream is paused; the next
// probe reads the stream again.
TEST_F(WaylandTest, WithoutCaptureThePortalsStreamIsRead) {
  const char* pw_socket = std::getenv("TINCTRA_TEST_PIPEWIRE_SOCKET");
  ASSERT_NE(pw_socket, nullptr) << "runs under tests/ui/portal/run_pipewire.sh";
  Process source(
      {TINCTRA_PW_SOURCE, "good"},
      Process::Options{{std::string("PIPEWIRE_REMOTE=") + pw_socket}, Process::Stdout::kPipe});
  auto node = source.ReadLine(20s);
  ASSERT_TRUE(node);
  Process portal({"/usr/bin/python3", TINCTRA_FAKE_PORTAL, "pipewire", *node,
                  std::to_string(width_), std::to_string(height_), pw_socket},
                 Process::Options{{}, Process::Stdout::kPipe});
  auto ready = portal.ReadLine(20s);
  ASSERT_TRUE(ready && *ready == "ready");
  WlTinctra t(screen_.dpy());
  ASSERT_TRUE(t.started());
  const char* outer = std::getenv("TINCTRA_WL_OUTER_DISPLAY");
  ASSERT_NE(outer, nullptr) << "runs under tools/wlsession --compositor weston";
  Display* host = XOpenDisplay(outer);
  ASSERT_NE(host, nullptr);
  auto move = [&](int x, int y) {
    XTestFakeMotionEvent(host, 0, x, y, 0);
    XSync(host, False);
  };
  auto streamed = [&](int x, int y) {
    char text[32];
    std::snprintf(text, sizeof text, "%3d : %3d : %3d", 64, 5 * (y * 32 / height_),
                  3 * (x * 64 / width_));
    return std::string(text);
  };
  auto icon = t.Rect(kIdProbe);
  auto dialog = t.DialogRect();
  move(DisplayWidth(host, DefaultScreen(host)) - 1, 0);
  const int desk_x = dialog.x > width_ - (dialog.x + dialog.width)
                         ? dialog.x / 2
                         : (dialog.x + dialog.width + width_) / 2;
  for (int probe = 0; probe < 2; ++probe) {
    SCOPED_TRACE(probe ? "second probe" : "first probe");
    move(icon.centre_x(), icon.centre_y());
    ASSERT_TRUE(Eventually([&] {
      Window root, child;
      int rx, ry, wx, wy;
      unsigned mask;
      return XQueryPointer(screen_.dpy(), DefaultRootWindow(screen_.dpy()), &root, &child, &rx, &ry,
                           &wx, &wy, &mask) &&
             rx == icon.centre_x() && ry == icon.centre_y();
    }));
    XTestFakeButtonEvent(host, 1, True, 0);
    XSync(host, False);
    for (auto [x, y] : {std::pair{desk_x, height_ / 2}, std::pair{desk_x, height_ / 4},
                        std::pair{dialog.x + 2, dialog.y + 2}}) {
      SCOPED_TRACE(PositionOf(x, y));
      move(x, y);
      ASSERT_TRUE(t.WaitText(kIdPosition, PositionOf(x, y)));
      EXPECT_TRUE(t.WaitText(kIdColor, streamed(x, y))) << t.Text(kIdColor);
    }
    XTestFakeButtonEvent(host, 1, False, 0);
    XSync(host, False);
    std::this_thread::sleep_for(1s);  // past the pause
  }
  XCloseDisplay(host);
}

}  // namespace
