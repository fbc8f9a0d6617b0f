// The tinctra binary driven from outside; see tinctra.h.
#include "support/tinctra.h"

#include <X11/Xutil.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace support {

namespace {

std::vector<std::string> CommandLine(const Tinctra::Launch& launch) {
  std::vector<std::string> argv = launch.wrapper;
  argv.push_back(TinctraBinary());
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  return argv;
}

Process::Options Options(const Tinctra::Launch& launch) {
  Process::Options options;
  options.env = launch.env;
  return options;
}

}  // namespace

Tinctra::Tinctra(Screen& screen, const Launch& launch)
    : screen_(screen),
      others_(wintext::ProbeDialogs(screen.dpy())),
      process_(CommandLine(launch), Options(launch)) {
  Display* dpy = screen_.dpy();
  // The dialog of this process; under a wrapper such as strace, of a child of it: then
  // the one that was not there before.
  auto ours = [&]() -> Window {
    Window fresh = 0;
    for (Window w : wintext::ProbeDialogs(dpy)) {
      if (wintext::Pid(dpy, w) == process_.pid()) return w;
      if (std::find(others_.begin(), others_.end(), w) == others_.end()) fresh = w;
    }
    return fresh;
  };
  // Generous: the sanitized build under a full parallel suite starts slowly.
  Eventually(
      [&] {
        dialog_ = ours();
        return dialog_ != 0 || !process_.Running();
      },
      60s);
  if (dialog_ && !WaitActive(60s)) dialog_ = 0;
  shown_after_ = Clock::now() - launched_;
  // The first paint done before anything reads the screen, and a moment more for a
  // compositing manager to show it.
  if (dialog_ && WaitIdle(60s)) std::this_thread::sleep_for(300ms);
}

Tinctra::~Tinctra() {
  if (screen_.ok()) screen_.Release(1);
}

bool Tinctra::WaitActive(Clock::duration timeout) {
  Display* dpy = screen_.dpy();
  return Eventually(
      [&] {
        if (!wintext::Viewable(dpy, dialog_)) return false;
        if (!screen_.HasWindowManager()) return true;
        return screen_.ParentOf(dialog_) != screen_.root() && screen_.ActiveWindow() == dialog_ &&
               screen_.HasFocus(dialog_);
      },
      timeout);
}

std::string Tinctra::Describe(bool grab) {
  Display* dpy = screen_.dpy();
  const Window parent = screen_.ParentOf(dialog_);
  std::ostringstream s;
  s << "dialog " << (wintext::Viewable(dpy, dialog_) ? "viewable" : "not viewable")
    << (parent && parent != screen_.root() ? ", framed" : ", not framed")
    << (screen_.HasWindowManager() ? "" : ", no window manager")
    << (screen_.ActiveWindow() == dialog_ ? ", active" : ", not active")
    << (screen_.HasFocus(dialog_) ? ", focused" : ", not focused");
  if (grab) s << (screen_.PointerGrabbed() ? ", the pointer grabbed" : ", the pointer free");
  return s.str();
}

Window Tinctra::Control(long id) { return wintext::Control(screen_.dpy(), dialog_, id); }

std::string Tinctra::Text(long id) {
  Window w = Control(id);
  return w ? wintext::Text(screen_.dpy(), w) : std::string("<no control>");
}

wintext::Rect Tinctra::Rect(long id) {
  wintext::Rect r;
  Window w = id ? Control(id) : dialog_;
  if (w) wintext::RootRect(screen_.dpy(), w, &r);
  return r;
}

bool Tinctra::WaitText(long id, const std::string& text, Clock::duration timeout) {
  return Eventually([&] { return Text(id) == text; }, timeout);
}

bool Tinctra::WaitIdle(Clock::duration timeout) {
  const Deadline deadline(timeout);
  const char* display = DisplayString(screen_.dpy());
  auto left = [&] { return std::chrono::milliseconds(deadline.left_ms()); };
  if (!Ping(dialog_, timeout, display)) return false;
  // The program itself, also under a wrapper.
  const long pid = wintext::Pid(screen_.dpy(), dialog_).value_or(process_.pid());
  // Twice: a wait for a reply inside a tick looks the same as the pump's sleep, and the
  // answer to the ping comes once that tick is done, before its painting; the pump
  // sleeps only after writing that out.
  for (int i = 0; i < 2; ++i) {
    if (!Eventually([&] { return AsleepLongerThan(pid, 100ms); }, left(), 5ms)) return false;
    // Asleep, it has written all it had to the server, but the server may not have
    // carried it out yet: another client's request (a screen read) can go first. The
    // answer to a ping sent now follows all of it on the program's connection.
    if (!Ping(dialog_, left(), display)) return false;
  }
  return true;
}

bool Tinctra::WaitExit(Clock::duration timeout) { return process_.Wait(timeout).has_value(); }

void Tinctra::StartProbe() {
  auto r = Rect(wintext::kIdProbe);
  screen_.Move(r.centre_x(), r.centre_y());
  std::this_thread::sleep_for(50ms);
  screen_.Press(1);
}

// ---------------------------------------------------------------- idleness

bool Ping(Window w, Clock::duration timeout, const char* display) {
  Display* d = XOpenDisplay(display);
  if (!d) return false;
  Window root = DefaultRootWindow(d);
  // The answer goes to the root with SubstructureNotify and SubstructureRedirect: any
  // client that selects the first sees it.
  XSelectInput(d, root, SubstructureNotifyMask);
  static long token = 0x51A0;
  const long mine = ++token;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "_NET_WM_PING", False));
  ev.xclient.data.l[1] = mine;
  ev.xclient.data.l[2] = static_cast<long>(w);
  XSendEvent(d, w, False, NoEventMask, &ev);
  XFlush(d);
  const Atom protocols = ev.xclient.message_type;
  const Atom ping = static_cast<Atom>(ev.xclient.data.l[0]);
  const Deadline deadline(timeout);
  bool answered = false;
  while (!answered && !deadline.passed()) {
    while (!answered && XPending(d) > 0) {
      XEvent in;
      XNextEvent(d, &in);
      answered = in.type == ClientMessage && in.xclient.window == root &&
                 in.xclient.message_type == protocols &&
                 static_cast<Atom>(in.xclient.data.l[0]) == ping && in.xclient.data.l[1] == mine;
    }
    if (!answered) WaitReadable(ConnectionNumber(d), deadline);
  }
  XCloseDisplay(d);
  return answered;
}

bool AsleepLongerThan(long pid, Clock::duration period) {
  // "NR ARG1 ARG2 ... SP PC", the arguments in hex, while blocked in a system call;
  // "running" otherwise.
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long nr = -1;
  std::string fds, count, timeout;
  if (!(in >> nr >> fds >> count >> timeout)) return false;
  const unsigned long long third = std::stoull(timeout, nullptr, 16);
#ifdef SYS_poll
  if (nr == SYS_poll) {
    // poll(fds, n, timeout): an int of milliseconds, -1 for none; the register's upper
    // half is not the program's.
    const int ms = static_cast<int>(static_cast<uint32_t>(third & 0xffffffffull));
    return ms < 0 || std::chrono::milliseconds(ms) > period;
  }
#endif
  // ppoll(fds, n, timespec, sigmask): no timespec.
  return nr == SYS_ppoll && third == 0;
}

// ---------------------------------------------------------------- Patches

namespace {
Process::Options PipedStdout() {
  Process::Options options;
  options.out = Process::Stdout::kPipe;
  return options;
}
}  // namespace

Patches::Patches(Screen& screen, int x, int y)
    : process_({PatchesBinary(), "--at", std::to_string(x) + "," + std::to_string(y)},
               PipedStdout()),
      x_(x),
      y_(y) {
  auto line = process_.ReadLine(10s);
  if (!line) return;
  Window w = std::strtoul(line->c_str(), nullptr, 0);
  // Wait until the window manager has placed it and its first patch shows.
  if (Eventually([&] { return screen.Pixel(cx(0), cy()) == Rgb{255, 0, 16}; }, 10s)) window_ = w;
}

// ---------------------------------------------------------------- menus

Window PopupMenuEndingWith(Display* dpy, const std::string& lastItem) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    const std::string text = wintext::Text(dpy, children[i]);
    if (text.size() >= lastItem.size() &&
        text.compare(text.size() - lastItem.size(), lastItem.size(), lastItem) == 0 &&
        wintext::Viewable(dpy, children[i])) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

bool AnyPopupMenu(Display* dpy) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  bool found = false;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) return false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    XClassHint hint{};
    if (!XGetWindowAttributes(dpy, children[i], &a) || !a.override_redirect ||
        a.map_state != IsViewable || !XGetClassHint(dpy, children[i], &hint))
      continue;
    found = hint.res_class && std::string(hint.res_class) == "Tinctra";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  if (children) XFree(children);
  return found;
}

const char kAboutItem[] = "Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)...";

void OpenAboutBox(Screen& screen) {
  screen.Key("Menu");
  Eventually([&] { return PopupMenuEndingWith(screen.dpy(), kAboutItem) != 0; });
  screen.Key("a");
}

// ---------------------------------------------------------------- allowed texts

std::string CheckText(long id, const std::string& text) {
  static const std::regex decimal(R"(([ \d]{3}) : ([ \d]{3}) : ([ \d]{3}))");
  static const std::regex hex("[0-9a-f]{6}");
  static const std::regex position(R"(-?\d+ x -?\d+)");
  auto bad = [&](const char* what) { return std::string(what) + ": \"" + text + "\""; };
  switch (id) {
    case wintext::kIdColor: {
      std::smatch m;
      if (text.empty() || text == "Color Invalid." || std::regex_match(text, hex)) return "";
      if (std::regex_match(text, m, decimal)) {
        for (int i = 1; i <= 3; ++i) {
          std::string field = m[i].str();
          // Right-aligned in three columns, 0 to 255.
          if (!std::regex_match(field, std::regex(R"( {0,2}\d{1,3})")) || std::stoi(field) > 255)
            return bad("colour text out of range");
        }
        return "";
      }
      return bad("colour text");
    }
    case wintext::kIdPosition:
      return text.empty() || std::regex_match(text, position) ? "" : bad("position text");
    case wintext::kIdSwatch:
      return text.empty() || text == "         Color Invalid." ? "" : bad("swatch text");
    case wintext::kIdRadix:
      return text == "RGB(10)" || text == "RGB(16)" ? "" : bad("radix caption");
    case wintext::kIdOk:
      return text == "OK" ? "" : bad("OK caption");
    case wintext::kIdLabelRed:
      return text == "R" ? "" : bad("red label");
    case wintext::kIdLabelGreen:
      return text == "G" ? "" : bad("green label");
    case wintext::kIdLabelBlue:
      return text == "B" ? "" : bad("blue label");
    default:
      return "";
  }
}

std::string CheckAllTexts(Tinctra& tinctra) {
  for (long id :
       {wintext::kIdColor, wintext::kIdPosition, wintext::kIdSwatch, wintext::kIdRadix,
        wintext::kIdOk, wintext::kIdLabelRed, wintext::kIdLabelGreen, wintext::kIdLabelBlue}) {
    std::string why = CheckText(id, tinctra.Text(id));
    if (!why.empty()) return "control " + std::to_string(id) + ": " + why;
  }
  return "";
}

std::string Colour(unsigned long rgb) {
  char text[32];
  std::snprintf(text, sizeof text, "%3lu : %3lu : %3lu", (rgb >> 16) & 255, (rgb >> 8) & 255,
                rgb & 255);
  return text;
}

std::string TinctraBinary() {
  const char* installed = std::getenv("E2E_TINCTRA_BINARY");  // the package test's
  return installed && *installed ? installed : TINCTRA_BINARY;
}
std::string PatchesBinary() { return PATCHES_BINARY; }
std::string OutputDir() { return TEST_OUTPUT_DIR; }

bool LongSoak() {
  const char* v = std::getenv("SOAK_LONG");
  return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace support
