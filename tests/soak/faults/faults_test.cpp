// Faults Tinctra must survive, driven from outside against the real binary on a real X
// server with openbox: windows vanishing under the probe, a window of another depth,
// the window manager killed and restarted, the X server killed, and a burst of random
// keyboard and mouse input. Each ends with the dialog still answering (or, for the lost
// server, with one line on stderr and a non-zero exit), and only ever the texts the
// program can show.
#include <X11/Xatom.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "support/tinctra.h"
#include "support/xserver.h"

namespace soak {
namespace {

using namespace support;
using support::Screen;  // not Xlib's

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.ok()) << "no X display";
    screen_.CloseStrayWindows();
  }
  Screen screen_;
};

// Probes over one window of a known colour and waits for its reading.
void ExpectReading(Screen& screen, Tinctra& t, unsigned long rgb) {
  Window w = screen.SolidWindow(1300, 300, 120, 120, rgb);
  // Well past the double-click time since any earlier press on the probe: a second
  // press there within it is a double-click, which starts nothing.
  std::this_thread::sleep_for(700ms);
  t.StartProbe();
  screen.Move(1360, 360);
  bool hex = t.Text(wintext::kIdRadix) == "RGB(16)";
  char text[8];
  std::snprintf(text, sizeof text, "%06lx", rgb);
  EXPECT_TRUE(t.WaitText(wintext::kIdColor, hex ? std::string(text) : Colour(rgb)))
      << "reading over 0x" << text << ": \"" << t.Text(wintext::kIdColor) << "\"";
  EXPECT_TRUE(t.WaitText(wintext::kIdPosition, "1360 x 360"));
  screen.Release();
  screen.Destroy(w);
}

// Ends the dialog with a click on OK; it must exit with status 0. The click comes once
// the dialog is active (a window manager that has just framed it activates it when it
// gets round to it); when it does not end the dialog, the report says what state the
// dialog was in and whether a second click ends it (the first was lost) or not.
void ExpectCleanExit(Screen& screen, Tinctra& t) {
  bool active = t.WaitActive();
  std::string before = t.Describe();
  wintext::Rect ok = t.Rect(wintext::kIdOk);
  screen.Move(ok.centre_x(), ok.centre_y());
  screen.Press();
  screen.Release();
  auto status = t.process().Wait(30s);
  if (!status) {
    std::string after = t.Describe(true);
    screen.Press();
    screen.Release();
    bool second = t.process().Wait(10s).has_value();
    FAIL() << "Tinctra did not end after a click on OK (" << (active ? "" : "never active; ")
           << "before the click: " << before << "; 30 s after: " << after << "; "
           << (second ? "a second click ended it" : "a second click did not end it either") << ")";
  }
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}

// Windows are created and destroyed under the pointer as fast as the server takes
// them, while the probe reads there: many ticks find a window that is gone by the time
// its pixel is read.
TEST_F(FaultTest, WindowsVanishingUnderTheProbe) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started()) << t.process().Stderr();
  t.StartProbe();
  screen_.Move(800, 700);
  std::atomic<bool> stop{false};
  std::atomic<long> churned{0};
  std::thread churn([&] {
    Screen other;
    unsigned long colour = 0x102030;
    while (!stop) {
      Window w = other.SolidWindow(760, 660, 80, 80, colour);
      other.Destroy(w);
      colour = (colour * 2654435761ul + 12345) & 0xffffff;
      ++churned;
    }
  });
  auto end = Clock::now() + (LongSoak() ? 60s : 4s);
  int step = 0;
  std::string complaint;
  while (Clock::now() < end && complaint.empty() && t.process().Running()) {
    screen_.Move(800 + step % 7, 700 + step % 5);  // new positions keep the ticks visible
    ++step;
    complaint = CheckAllTexts(t);
    std::this_thread::sleep_for(30ms);
  }
  stop = true;
  churn.join();
  ASSERT_TRUE(t.process().Running()) << "Tinctra ended during the churn: " << t.process().Stderr();
  EXPECT_EQ(complaint, "");
  EXPECT_GT(churned.load(), 100);
  screen_.Move(811, 712);
  EXPECT_TRUE(t.WaitText(wintext::kIdPosition, "811 x 712")) << "the ticks stopped";
  screen_.Release();
  ExpectReading(screen_, t, 0x123456);
  ExpectCleanExit(screen_, t);
}

// A 32-bit ARGB window (another depth than the screen's) filled with an opaque colour:
// the probe reads the colour the screen shows there.
TEST_F(FaultTest, WindowOfAnotherDepth) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started()) << t.process().Stderr();
  Window argb = screen_.SolidWindow(1500, 700, 100, 100, 0x2040c0, 32);
  ASSERT_NE(argb, 0u) << "no 32-bit visual";
  t.StartProbe();
  screen_.Move(1550, 750);
  EXPECT_TRUE(t.WaitText(wintext::kIdPosition, "1550 x 750"));
  EXPECT_TRUE(t.WaitText(wintext::kIdColor, Colour(0x2040c0)))
      << "over the ARGB window: \"" << t.Text(wintext::kIdColor) << "\"";
  screen_.Release();
  EXPECT_TRUE(t.process().Running());
  ExpectReading(screen_, t, 0xff0010);
  ExpectCleanExit(screen_, t);
}

// Windows that reach past the screen's edges: a pixel read there must come from the
// part on the screen (an image read across the edge fails in X, which must not turn a
// visible colour into "Color Invalid." or a crash).
TEST_F(FaultTest, WindowsPartlyOffTheScreen) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started()) << t.process().Stderr();
  const struct {
    const char* where;
    int x, y, w, h;  // the window, in root coordinates
    int px, py;      // where the probe reads
    unsigned long rgb;
  } cases[] = {
      {"right edge", 1850, 400, 200, 100, 1919, 450, 0x336699},
      {"top-left corner", -60, -60, 120, 120, 0, 0, 0xc0ffee},
      {"bottom edge", 300, 1030, 100, 200, 350, 1079, 0x804020},
  };
  for (const auto& c : cases) {
    Window w = screen_.SolidWindow(c.x, c.y, c.w, c.h, c.rgb);
    std::this_thread::sleep_for(700ms);  // no double-click with the previous press
    t.StartProbe();
    screen_.Move(c.px, c.py);
    EXPECT_TRUE(
        t.WaitText(wintext::kIdPosition, std::to_string(c.px) + " x " + std::to_string(c.py)))
        << c.where;
    EXPECT_TRUE(t.WaitText(wintext::kIdColor, Colour(c.rgb)))
        << c.where << ": \"" << t.Text(wintext::kIdColor) << "\"";
    screen_.Release();
    screen_.Destroy(w);
    ASSERT_TRUE(t.process().Running()) << c.where << ": " << t.process().Stderr();
  }
  ExpectCleanExit(screen_, t);
}

pid_t SiblingNamed(const char* name) {
  pid_t parent = getppid();
  DIR* proc = opendir("/proc");
  pid_t found = 0;
  while (dirent* e = proc ? readdir(proc) : nullptr) {
    pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string comm = line.substr(open + 1, close - open - 1);
    int ppid = 0;
    std::sscanf(line.c_str() + close + 2, "%*c %d", &ppid);
    if (comm == name && ppid == parent) found = pid;
  }
  if (proc) closedir(proc);
  return found;
}

// The window manager dies in the middle of a probe and another one takes over: the
// probe goes on throughout, and the dialog is managed again and still answers.
TEST_F(FaultTest, WindowManagerKilledAndRestarted) {
  pid_t wm = SiblingNamed("openbox");
  ASSERT_GT(wm, 0) << "no openbox beside the test";
  Tinctra t(screen_);
  ASSERT_TRUE(t.started()) << t.process().Stderr();
  Window root = DefaultRootWindow(screen_.dpy());
  ASSERT_NE(screen_.ParentOf(t.dialog()), root) << "the dialog was never framed";
  t.StartProbe();
  screen_.Move(500, 500);
  ASSERT_TRUE(t.WaitText(wintext::kIdPosition, "500 x 500"));
  kill(wm, SIGKILL);
  EXPECT_TRUE(Eventually([&] { return screen_.ParentOf(t.dialog()) == root; }))
      << "the dialog was not handed back to the root";
  screen_.Move(520, 530);
  EXPECT_TRUE(t.WaitText(wintext::kIdPosition, "520 x 530")) << "the ticks stopped with the WM";
  screen_.Release();
  EXPECT_TRUE(t.WaitIdle()) << "the probe outlived the release";
  ASSERT_TRUE(t.process().Running()) << t.process().Stderr();

  WindowManager openbox;
  EXPECT_TRUE(Eventually([&] { return screen_.ParentOf(t.dialog()) != root; }, 30s))
      << "the new window manager did not frame the dialog: openbox " << openbox.process().State()
      << " (\"" << openbox.process().Stderr() << "\")";
  std::this_thread::sleep_for(300ms);
  screen_.CloseStrayWindows();
  EXPECT_EQ(CheckAllTexts(t), "");
  ExpectReading(screen_, t, 0x00ff00);
  ExpectCleanExit(screen_, t);
}

// An X server of the test's own, with openbox, killed under Tinctra.
struct ServerCase {
  const char* name;
  bool probing;
  int signal;
};

void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

class XServerKilled : public ::testing::TestWithParam<ServerCase> {};

TEST_P(XServerKilled, EndsWithOneLineAndNonZeroStatus) {
  const ServerCase& c = GetParam();
  XServer server;
  ASSERT_TRUE(server.started()) << "the extra Xvfb did not start: " << server.Describe();
  const std::string& display = server.display();
  {
    // A window manager as on the main server (its settings its defaults, as tools/xsession
    // gives them), so that the dialog is found the same way.
    WindowManager openbox(display);
    std::string why;
    ASSERT_TRUE(openbox.WaitReady(&why))
        << "openbox did not start: " << why << ", Xvfb on " << display << " " << server.Describe();
    // The test's connection is closed before the server dies: Xlib ends any process
    // whose connection breaks, and the test must live on to judge Tinctra.
    Screen extra(display.c_str());
    ASSERT_TRUE(extra.ok());
    extra.CloseStrayWindows();
    Tinctra t(extra, Tinctra::Launch{{}, {}, {"DISPLAY=" + display}});
    ASSERT_TRUE(t.started()) << t.process().Stderr();
    if (c.probing) {
      Window w = extra.SolidWindow(700, 500, 100, 100, 0x808080);
      t.StartProbe();
      extra.Move(750, 550);
      EXPECT_TRUE(t.WaitText(wintext::kIdColor, Colour(0x808080)));
      (void)w;
    }
    extra.Close();
    server.Kill(c.signal);
    auto status = t.process().Wait(30s);
    ASSERT_TRUE(status.has_value()) << "Tinctra hangs without its X server";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0)
        << "wait status " << *status << (WIFSIGNALED(*status) ? " (killed by a signal)" : "");
    std::string err = t.process().Stderr();
    EXPECT_FALSE(err.empty()) << "nothing on stderr";
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "not exactly one line: \"" << err << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, XServerKilled,
                         ::testing::Values(ServerCase{"IdleKill", false, SIGKILL},
                                           ServerCase{"ProbingKill", true, SIGKILL},
                                           ServerCase{"IdleTerm", false, SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// Serves "PASTED" as PRIMARY and CLIPBOARD, so that pastes have something to paste.
class Selections {
 public:
  explicit Selections(Display* dpy) : dpy_(dpy) {
    owner_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, XA_PRIMARY, owner_, CurrentTime);
    XSetSelectionOwner(dpy, XInternAtom(dpy, "CLIPBOARD", False), owner_, CurrentTime);
    XSync(dpy, False);
  }
  void Serve() {
    Atom targets = XInternAtom(dpy_, "TARGETS", False);
    Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
    while (XPending(dpy_)) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (ev.type != SelectionRequest) continue;
      const XSelectionRequestEvent& r = ev.xselectionrequest;
      XSelectionEvent reply{};
      reply.type = SelectionNotify;
      reply.requestor = r.requestor;
      reply.selection = r.selection;
      reply.target = r.target;
      reply.time = r.time;
      reply.property = r.property ? r.property : r.target;
      if (r.target == targets) {
        Atom list[] = {utf8, XA_STRING};
        XChangeProperty(dpy_, r.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list), 2);
      } else if (r.target == utf8 || r.target == XA_STRING) {
        XChangeProperty(dpy_, r.requestor, reply.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>("PASTED"), 6);
      } else {
        reply.property = None;
      }
      XSendEvent(dpy_, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    }
    XFlush(dpy_);
  }

 private:
  Display* dpy_;
  Window owner_;
};

// Random typing, pastes, clicks everywhere but on OK, and rapid presses on the probe:
// the dialog stays up, shows only texts it can show, and answers afterwards. Keys that
// end the dialog by design (Enter, Escape, Space on OK, Alt+F4) and F1's help are left
// out, and so are right clicks on the dialog's own surface, which open the system menu
// (its Close ends the dialog, its Move hands the window to the window manager). The
// dialog must not move. SOAK_SEED picks another sequence; each run prints its seed, and
// SOAK_TRACE=1 prints every action.
TEST_F(FaultTest, RandomInput) {
  Tinctra t(screen_);
  ASSERT_TRUE(t.started()) << t.process().Stderr();
  Selections selections(screen_.dpy());
  unsigned seed = std::getenv("SOAK_SEED") ? std::atoi(std::getenv("SOAK_SEED")) : 20261220;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  const std::vector<std::string> keys = {
      "a",         "z",      "0",    "9",     "minus",  "period",  "slash", "colon",
      "BackSpace", "Delete", "Left", "Right", "Up",     "Down",    "Home",  "End",
      "Tab",       "x",      "v",    "c",     "Insert", "Page_Up", "Next"};
  const std::vector<std::vector<std::string>> mods = {{}, {}, {"Shift_L"}, {"Control_L"}};
  wintext::Rect dlg = t.Rect(0), ok = t.Rect(wintext::kIdOk);
  auto on_ok = [&](int x, int y) {
    return x >= ok.x - 3 && x < ok.x + ok.width + 3 && y >= ok.y - 3 && y < ok.y + ok.height + 3;
  };
  auto end = Clock::now() + (LongSoak() ? 60s : 5s);
  long actions = 0;
  std::vector<std::string> log;  // what was done, for the report of a failure
  auto note = [&](const std::string& what) {
    log.push_back(what);
    if (std::getenv("SOAK_TRACE")) std::printf("%ld: %s\n", actions, what.c_str());
  };
  std::string complaint;
  while (Clock::now() < end && t.process().Running() && complaint.empty()) {
    switch (pick(10)) {
      case 0:
      case 1:
      case 2: {  // a key, perhaps with Shift or Control (Ctrl+V pastes)
        const std::string& key = keys[pick(keys.size())];
        const auto& mod = mods[pick(mods.size())];
        note("key " + (mod.empty() ? "" : mod[0] + "+") + key);
        screen_.Key(key, mod);
        break;
      }
      case 3: {  // a paste into an edit: click in it, then Ctrl+V or a middle click
        long ids[] = {wintext::kIdColor, wintext::kIdPosition, wintext::kIdSwatch};
        long id = ids[pick(3)];
        wintext::Rect r = t.Rect(id);
        note("paste into " + std::to_string(id));
        screen_.Move(r.x + 1 + pick(std::max(1, r.width - 2)), r.centre_y());
        screen_.Press();
        screen_.Release();
        if (pick(2)) {
          screen_.Key("v", {"Control_L"});
        } else {
          screen_.Press(2);
          screen_.Release(2);
        }
        break;
      }
      case 4:
      case 5: {  // a click anywhere on the dialog but OK, sometimes double, or a right
                 // click on a control (on the dialog's own surface a right click opens
                 // the system menu, whose Close and Move a further click may choose)
        unsigned button = pick(4) ? 1 : 3;
        int x, y;
        if (button == 1) {
          do {
            x = dlg.x + pick(dlg.width);
            y = dlg.y + pick(dlg.height);
          } while (on_ok(x, y));
        } else {
          // Not the labels: statics without SS_NOTIFY let the click through to the
          // dialog beneath.
          const long controls[] = {wintext::kIdColor,     wintext::kIdPosition, wintext::kIdSwatch,
                                   wintext::kIdProbe,     wintext::kIdRadix,    wintext::kIdProgRed,
                                   wintext::kIdProgGreen, wintext::kIdProgBlue};
          wintext::Rect r = t.Rect(controls[pick(8)]);
          x = r.x + 1 + pick(std::max(1, r.width - 2));
          y = r.y + 1 + pick(std::max(1, r.height - 2));
        }
        screen_.Move(x, y);
        int clicks = pick(3) ? 1 : 2;
        note("click " + std::to_string(button) + " x" + std::to_string(clicks) + " at " +
             std::to_string(x) + "," + std::to_string(y));
        for (int k = clicks; k > 0; --k) {
          screen_.Press(button);
          screen_.Release(button);
        }
        break;
      }
      case 6:
      case 7: {  // a short probe wandering off the dialog
        note("probe");
        t.StartProbe();
        for (int k = pick(4); k > 0; --k) {
          screen_.Move(pick(1920), pick(1080));
          std::this_thread::sleep_for(std::chrono::milliseconds(pick(150)));
        }
        screen_.Release();
        break;
      }
      case 8: {  // rapid presses on the probe
        note("rapid presses on the probe");
        wintext::Rect p = t.Rect(wintext::kIdProbe);
        screen_.Move(p.centre_x(), p.centre_y());
        for (int k = 0; k < 20; ++k) {
          screen_.Press();
          screen_.Release();
        }
        break;
      }
      case 9: {  // the radix button
        note("radix button");
        wintext::Rect r = t.Rect(wintext::kIdRadix);
        screen_.Move(r.centre_x(), r.centre_y());
        screen_.Press();
        screen_.Release();
        break;
      }
    }
    ++actions;
    selections.Serve();
    if (actions % 5 == 0) complaint = CheckAllTexts(t);
    wintext::Rect now = t.Rect(0);
    if (now.x != dlg.x || now.y != dlg.y)
      complaint = "the dialog moved from " + std::to_string(dlg.x) + "," + std::to_string(dlg.y) +
                  " to " + std::to_string(now.x) + "," + std::to_string(now.y);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + pick(30)));
  }
  std::printf("%ld random actions\n", actions);
  if (!complaint.empty() || !t.process().Running()) {
    std::printf("the last actions:\n");
    for (size_t i = log.size() > 10 ? log.size() - 10 : 0; i < log.size(); ++i)
      std::printf("  %zu: %s\n", i, log[i].c_str());
  }
  ASSERT_TRUE(t.process().Running()) << "Tinctra ended under random input after " << actions
                                     << " actions: " << t.process().Stderr();
  EXPECT_EQ(complaint, "");
  EXPECT_EQ(CheckAllTexts(t), "");
  for (long id : {wintext::kIdColor, wintext::kIdPosition, wintext::kIdSwatch}) {
    EXPECT_EQ(t.Text(id).find("PASTED"), std::string::npos) << "pasted into control " << id;
  }
  ExpectReading(screen_, t, 0x123456);
  ExpectCleanExit(screen_, t);
}

}  // namespace
}  // namespace soak
