// Processes, input, windows and the allowed texts for the soak and fault tests.
#include "soak_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace soak {

// The condition is tested before the clock on each pass, so it runs at least once even with a zero
// timeout, and once more after the last sleep. A slow `done` is not interrupted and can overrun
// the deadline.
bool Eventually(const std::function<bool()>& done, Clock::duration timeout) {
  auto end = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// An empty value counts as off, like "0". The comparison is with the whole string, so "00" or "no"
// turns the long soak on.
bool LongSoak() {
  const char* v = std::getenv("SOAK_LONG");
  return v && *v && std::strcmp(v, "0") != 0;
}

std::string TinctraBinary() { return TINCTRA_BINARY; }

// Each field is padded with spaces to three columns, the form CheckText accepts: 0x0a00ff gives "
// 10 :   0 : 255".
std::string Colour(unsigned long rgb) {
  char text[32];
  std::snprintf(text, sizeof text, "%3lu : %3lu : %3lu", (rgb >> 16) & 255, (rgb >> 8) & 255,
                rgb & 255);
  return text;
}

// ---------------------------------------------------------------- Process
Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 bool with_stdout) {
  // mkstemp writes the real name over the X's, so this has to be a writable array, and the name is
  // copied only after the call.
  char templ[] = "/tmp/soak-stderr-XXXXXX";
  int fd = mkstemp(templ);
  err_path_ = templ;
  // A failed fork leaves -1 here, which Running takes as not running and State reports as "not
  // started".
  pid_ = fork();
  if (pid_ == 0) {
    if (fd >= 0) dup2(fd, 2);
    // Opened for reading and writing because it serves as stdin and, unless stdout is wanted in
    // the file, as stdout too.
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(with_stdout && fd >= 0 ? fd : null, 1);
    }
    // putenv keeps the pointer it is given, so each string is duplicated and left allocated. This
    // happens after the fork, so the test's own environment is unchanged.
    for (const auto& e : env) putenv(strdup(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The first argument is used as the path itself, without a PATH search. On success this call
    // does not return.
    execv(args[0], args.data());
    // Reached only when execv failed. Stderr is already redirected, so the message turns up in
    // Stderr(). _exit leaves without running the exit handlers or flushing the stdio buffers
    // inherited from the test.
    std::fprintf(stderr, "cannot run %s\n", args[0]);
    _exit(127);
  }
  // The child holds its own copies of the descriptor, and Stderr() opens the file again by its
  // path.
  if (fd >= 0) close(fd);
}

Process::~Process() {
  // Running comes first so that no signal goes to a pid that has been reaped, which the system may
  // have given to another process.
  if (Running()) {
    kill(pid_, SIGKILL);
    Wait(5s);
  }
  unlink(err_path_.c_str());
}

// The waitpid that finds the child ended also reaps it, and that works only once. The status is
// therefore kept, and later calls answer from it.
bool Process::Running() {
  if (status_ || pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    return false;
  }
  return true;
}

// A child that has already ended returns at once with its stored status. The value is the raw wait
// status, to be read with WIFEXITED and its kin. A timeout leaves the child running.
std::optional<int> Process::Wait(Clock::duration timeout) {
  Eventually([this] { return !Running(); }, timeout);
  return status_;
}

std::string Process::State() {
  // This call must come before status_ is read, since it is what fills it in when the child has
  // just ended.
  if (Running()) return "running";
  if (!status_) return "not started";
  if (WIFSIGNALED(*status_)) return "killed by signal " + std::to_string(WTERMSIG(*status_));
  return "exited with status " + std::to_string(WEXITSTATUS(*status_));
}

std::string Process::Stderr() const {
  std::ifstream in(err_path_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---------------------------------------------------------------- TempDir
TempDir::TempDir() {
  char templ[] = "/tmp/soak-home-XXXXXX";
  // On failure path_ stays empty, which the destructor checks before it removes anything.
  if (mkdtemp(templ)) path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// ---------------------------------------------------------------- Screen
Screen::Screen(const char* display) : dpy_(XOpenDisplay(display)) {
  if (dpy_) wintext::IgnoreXErrors();
}

Screen::~Screen() {
  if (dpy_) XCloseDisplay(dpy_);
}

// XSync returns once the server has processed every request sent so far. The client that receives
// the resulting events may still have to handle them, so tests poll for the effect.
void Screen::Sync() { XSync(dpy_, False); }

void Screen::Move(int x, int y) {
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
  Sync();
}

void Screen::Press(unsigned button) {
  XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
  Sync();
}

void Screen::Release(unsigned button) {
  XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
  Sync();
}

void Screen::Key(const std::string& keysym, const std::vector<std::string>& modifiers) {
  auto code = [this](const std::string& name) {
    return XKeysymToKeycode(dpy_, XStringToKeysym(name.c_str()));
  };
  // Modifiers go down in order and come up in reverse: "v" with Control_L is Control down, v down,
  // v up, Control up.
  for (const auto& m : modifiers) XTestFakeKeyEvent(dpy_, code(m), True, CurrentTime);
  KeyCode k = code(keysym);
  // XKeysymToKeycode gives 0 for a keysym the keyboard lacks. The key is then skipped, but the
  // modifiers are still released below so that none stays held.
  if (k) {
    XTestFakeKeyEvent(dpy_, k, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, k, False, CurrentTime);
  }
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
    XTestFakeKeyEvent(dpy_, code(*it), False, CurrentTime);
  Sync();
}

Window Screen::SolidWindow(int x, int y, int w, int h, unsigned long rgb, int depth) {
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  // The border pixel is set even though the border is 0 wide: the default copies the parent's
  // border, which X refuses with BadMatch when the depths differ.
  unsigned long mask = CWOverrideRedirect | CWBackPixel | CWBorderPixel;
  Visual* visual = CopyFromParent;
  if (depth == 32) {
    XVisualInfo info;
    if (!XMatchVisualInfo(dpy_, DefaultScreen(dpy_), 32, TrueColor, &info)) return 0;
    visual = info.visual;
    // A window whose visual is not its parent's needs a colormap made for that visual, or its
    // creation fails with BadMatch.
    attrs.colormap = XCreateColormap(dpy_, DefaultRootWindow(dpy_), visual, AllocNone);
    mask |= CWColormap;
    rgb |= 0xff000000ul;  // opaque: what the screen shows is exactly the colour
  } else {
    // Any depth other than 32, the default 24 included, means the root's own depth and visual.
    depth = CopyFromParent;
  }
  attrs.background_pixel = rgb;
  attrs.border_pixel = 0;
  Window win = XCreateWindow(dpy_, DefaultRootWindow(dpy_), x, y, w, h, 0, depth, InputOutput,
                             visual, mask, &attrs);
  XMapRaised(dpy_, win);
  Sync();
  return win;
}

void Screen::Destroy(Window w) {
  XDestroyWindow(dpy_, w);
  Sync();
}

bool Screen::HasWindowManager() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property still returns Success, with a count of 0, so the count is checked as well.
  // Xlib hands back 32-bit items as longs, which is why the data can be read as a Window.
  if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_),
                         XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) != Success) {
    return false;
  }
  Window check = data && count == 1 ? *reinterpret_cast<Window*>(data) : 0;
  if (data) XFree(data);
  XWindowAttributes attrs;
  // A window manager that was killed leaves its announcement behind on the root.
  return check != 0 && XGetWindowAttributes(dpy_, check, &attrs);
}

Window Screen::ActiveWindow() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window active = 0;
  if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_),
                         XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    if (count == 1) active = *reinterpret_cast<Window*>(data);
    // Freed whatever the count is, since Xlib allocates a buffer even for a property that exists
    // but is empty.
    XFree(data);
  }
  return active;
}

bool Screen::HasFocus(Window w) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  // Climbs from the focused window towards the root, so focus on a control inside `w` counts as
  // focus in `w`. 0 and PointerRoot are special focus values, not windows, and end the walk.
  for (Window at = focus; at != 0 && at != PointerRoot;) {
    if (at == w) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy_, at, &root, &parent, &children, &n)) return false;
    if (children) XFree(children);
    if (at == root) return false;
    at = parent;
  }
  return false;
}

bool Screen::PointerGrabbed() {
  // The server refuses with AlreadyGrabbed while another client holds the pointer. Other refusals,
  // such as GrabFrozen, are reported as not grabbed.
  int r = XGrabPointer(dpy_, DefaultRootWindow(dpy_), False, 0, GrabModeAsync, GrabModeAsync, None,
                       None, CurrentTime);
  if (r == GrabSuccess) XUngrabPointer(dpy_, CurrentTime);
  Sync();
  return r == AlreadyGrabbed;
}

void Screen::CloseStrayWindows() {
  for (Window w : wintext::TopLevels(dpy_, "Openbox Syntax Error")) XDestroyWindow(dpy_, w);
  Sync();
}

// ---------------------------------------------------------------- Tinctra
Tinctra::Tinctra(Screen& screen, const std::vector<std::string>& env)
    : screen_(screen), process_({TinctraBinary()}, env) {
  // The process was started in the initializer list. Watching it as well as the dialog ends the
  // wait early if it dies at startup, leaving dialog_ 0 and started() false.
  Eventually(
      [this] {
        dialog_ = wintext::ProbeDialog(screen_.dpy());
        return dialog_ != 0 || !process_.Running();
      },
      60s);  // generous: the sanitized build under a full parallel suite starts slowly
  if (dialog_ && WaitActive()) std::this_thread::sleep_for(300ms);  // let it paint
}

bool Tinctra::WaitActive(Clock::duration timeout) {
  Display* dpy = screen_.dpy();
  return Eventually(
      [&] {
        if (!wintext::Viewable(dpy, dialog_)) return false;
        // Asked on every poll, so the stricter conditions below apply as soon as a window manager
        // appears. Without one, being viewable is enough.
        if (!screen_.HasWindowManager()) return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy, dialog_, &root, &parent, &children, &n)) return false;
        if (children) XFree(children);
        // A parent other than the root means the window manager has put its frame around the
        // dialog. The active window is the manager's claim and the focus is the server's state;
        // both must agree.
        return parent != root && screen_.ActiveWindow() == dialog_ && screen_.HasFocus(dialog_);
      },
      timeout);
}

std::string Tinctra::Describe(bool grab) {
  Display* dpy = screen_.dpy();
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  bool framed = XQueryTree(dpy, dialog_, &root, &parent, &children, &n) && parent != root;
  if (children) XFree(children);
  std::ostringstream s;
  s << "dialog " << (wintext::Viewable(dpy, dialog_) ? "viewable" : "not viewable")
    << (framed ? ", framed" : ", not framed")
    << (screen_.HasWindowManager() ? "" : ", no window manager")
    << (screen_.ActiveWindow() == dialog_ ? ", active" : ", not active")
    << (screen_.HasFocus(dialog_) ? ", focused" : ", not focused");
  // Comes last so that the trial grab cannot disturb the states gathered above.
  if (grab) s << (screen_.PointerGrabbed() ? ", the pointer grabbed" : ", the pointer free");
  return s.str();
}

std::string Tinctra::Text(long id) {
  Window w = wintext::Control(screen_.dpy(), dialog_, id);
  // The marker differs from an empty text, which some controls may show, so CheckText rejects it
  // for each control it knows.
  return w ? wintext::Text(screen_.dpy(), w) : std::string("<no control>");
}

wintext::Rect Tinctra::Rect(long id) {
  wintext::Rect r;
  // An id of 0 stands for the dialog itself. When the window is not found, the default rectangle
  // is returned.
  Window w = id ? wintext::Control(screen_.dpy(), dialog_, id) : dialog_;
  if (w) wintext::RootRect(screen_.dpy(), w, &r);
  return r;
}

bool Tinctra::WaitText(long id, const std::string& text, Clock::duration timeout) {
  return Eventually([&] { return Text(id) == text; }, timeout);
}

void Tinctra::StartProbe() {
  // The place is looked up on each call, so it holds even if the dialog has moved. The caller must
  // call Release to end the probe.
  wintext::Rect probe = Rect(wintext::kIdProbe);
  screen_.Move(probe.centre_x(), probe.centre_y());
  screen_.Press();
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
      // regex_match needs the whole text to fit: "12ab34" passes, "12AB34" and "12ab3" do not.
      if (text.empty() || text == "Color Invalid." || std::regex_match(text, hex)) return "";
      if (std::regex_match(text, m, decimal)) {
        // The pattern above takes any mix of digits and spaces, so each field is checked again: "
        // 7" passes, "1 2" and "300" fail. The shape is tested before stoi, which would throw on a
        // field of spaces alone.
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
    // An id without a case passes with any text, so a new control needs a case here and an entry
    // in the list of CheckAllTexts.
    default:
      return "";
  }
}

std::string CheckAllTexts(Tinctra& tinctra) {
  for (long id :
       {wintext::kIdColor, wintext::kIdPosition, wintext::kIdSwatch, wintext::kIdRadix,
        wintext::kIdOk, wintext::kIdLabelRed, wintext::kIdLabelGreen, wintext::kIdLabelBlue}) {
    // The texts are read one after another while the program runs, so each is judged alone;
    // whether the colour's base matches the radix caption is not checked.
    std::string why = CheckText(id, tinctra.Text(id));
    if (!why.empty()) return "control " + std::to_string(id) + ": " + why;
  }
  return "";
}

}  // namespace soak
