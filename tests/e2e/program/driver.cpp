// Processes, XTest input and screen reads for the end-to-end tests.
#include "driver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <thread>

// Starts programs, feeds the X server synthetic pointer and key events, and reads back pixels,
// cursor, clipboard and focus. A Process owns one child and its piped output; a Screen owns one
// display connection, over which input goes out and the screen is read. Tinctra and Patches each
// start a program through a Process, then poll the Screen until its window really shows, and
// record the window only then. The programs react in their own time, so waiting goes through
// Eventually wherever there is a state to look for, and fixed pauses fill the rest.
extern char** environ;

namespace e2e {

// The condition is tried before the clock is read, so a zero timeout still gets one try; Running
// relies on that. The deadline is checked only between tries, so a slow condition can overrun it.
bool Eventually(const std::function<bool()>& done, Clock::duration timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

std::string ToString(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// ---------------------------------------------------------------- Process

Process::Process(const std::vector<std::string>& argv, bool captureStdout) {
  // The pointers borrow argv's strings, which outlive the spawn call. The first entry is used as a
  // path: posix_spawn does not search PATH.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipefd[2] = {-1, -1};
  if (captureStdout) {
    // Close-on-exec keeps both pipe ends out of the child, while the duplicate made on descriptor
    // 1 loses the flag and stays open there.
    if (pipe2(pipefd, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  }
  // A pid of -1 marks a failed start; Wait, Running and the destructor all take it as no child.
  if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (captureStdout) {
    // With the parent's copy of the write end closed, read reports end of file once the child's
    // side is gone, instead of leaving ReadLine to run into its timeout.
    close(pipefd[1]);
    out_ = pipefd[0];
  }
}

Process::~Process() {
  // Once the status has been collected the system may give the pid to another process, so only an
  // uncollected child is killed. The waitpid after it reaps the child.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (out_ >= 0) close(out_);
}

// Gives the raw wait status, not the exit code: exit code 1 arrives as 256 and needs WEXITSTATUS.
// The status is kept in status_ because a child can be reaped only once; later calls return the
// kept value. Empty means still running at the timeout, or never started.
std::optional<int> Process::Wait(Clock::duration timeout) {
  if (status_ || pid_ <= 0) return status_;
  Eventually(
      [&] {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
      },
      timeout);
  return status_;
}

bool Process::Running() { return pid_ > 0 && !Wait(0s); }

// Bytes read past the newline stay in pending_ for the next call: after reading "ab\ncd" it
// returns "ab" and keeps "cd". At the timeout or end of file an unfinished line is not returned.
std::optional<std::string> Process::ReadLine(Clock::duration timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    auto nl = pending_.find('\n');
    if (nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (out_ < 0 || left.count() <= 0) return std::nullopt;
    pollfd pfd{out_, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buf[256];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    pending_.append(buf, static_cast<size_t>(n));
  }
}

// ---------------------------------------------------------------- Screen

Screen::Screen() : dpy_(XOpenDisplay(nullptr)) {
  if (!dpy_) throw std::runtime_error("cannot open the display");
  // Xlib's default handler ends the process on a protocol error, and a window of another program
  // can vanish between two requests.
  wintext::IgnoreXErrors();
}

Screen::~Screen() { XCloseDisplay(dpy_); }

void Screen::Move(int x, int y) {
  // Screen -1 means the one the pointer is on. XSync returns when the server has handled the
  // request, which does not mean that the program under test has seen the event.
  XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
  XSync(dpy_, False);
}

void Screen::Press(unsigned button) {
  XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
  XSync(dpy_, False);
}

void Screen::Release(unsigned button) {
  XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
  XSync(dpy_, False);
}

void Screen::Click(int x, int y, unsigned button) {
  Move(x, y);
  std::this_thread::sleep_for(30ms);
  Press(button);
  std::this_thread::sleep_for(30ms);
  Release(button);
}

// One XSync after the whole list lets the events arrive back to back, without the pauses that
// Click makes.
void Screen::Burst(const std::vector<Input>& inputs) {
  for (const Input& in : inputs) {
    if (in.kind == Input::kMove) {
      XTestFakeMotionEvent(dpy_, -1, in.x, in.y, CurrentTime);
    } else {
      XTestFakeButtonEvent(dpy_, in.button, in.kind == Input::kPress, CurrentTime);
    }
  }
  XSync(dpy_, False);
}

// Tests by trying: AlreadyGrabbed means another client holds the pointer. A grab that succeeds is
// dropped at once, and other failures count as not grabbed.
bool Screen::PointerGrabbed() {
  int r = XGrabPointer(dpy_, DefaultRootWindow(dpy_), False, ButtonPressMask, GrabModeAsync,
                       GrabModeAsync, None, None, CurrentTime);
  if (r == GrabSuccess) XUngrabPointer(dpy_, CurrentTime);
  XSync(dpy_, False);
  return r == AlreadyGrabbed;
}

std::optional<std::string> Screen::Clipboard() {
  Atom clipboard = XInternAtom(dpy_, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
  Atom into = XInternAtom(dpy_, "_TEST_CLIPBOARD", False);
  if (XGetSelectionOwner(dpy_, clipboard) == None) return std::nullopt;
  // The selection's owner delivers its answer as a property on a window of the requestor, so a
  // small unmapped one is made for this call.
  Window w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(dpy_, clipboard, utf8, into, w, CurrentTime);
  XFlush(dpy_);
  std::optional<std::string> text;
  XEvent e;
  bool answered =
      Eventually([&] { return XCheckTypedWindowEvent(dpy_, w, SelectionNotify, &e) == True; }, 5s);
  // An owner that cannot supply UTF-8 text answers with the property None.
  if (answered && e.xselection.property == into) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 262144 bytes are read. Requiring format 8 keeps
    // out replies that are not byte strings, such as the start of an incremental transfer.
    if (XGetWindowProperty(dpy_, w, into, 0, 1 << 16, True, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success &&
        data && format == 8)
      text = std::string(reinterpret_cast<char*>(data), n);
    if (data) XFree(data);
  }
  XDestroyWindow(dpy_, w);
  XSync(dpy_, False);
  return text;
}

// Modifiers go down in the given order and come up in reverse around the key. Only the keycode of
// a keysym is used, so a shifted character needs its Shift key among the modifiers.
void Screen::Key(const std::string& keysym, const std::vector<std::string>& modifiers) {
  auto code = [&](const std::string& name) {
    KeySym sym = XStringToKeysym(name.c_str());
    if (sym == NoSymbol) throw std::runtime_error("no keysym " + name);
    return XKeysymToKeycode(dpy_, sym);
  };
  // A few milliseconds between the events, as a typing hand leaves them.
  auto send = [&](KeyCode key, bool down) {
    XTestFakeKeyEvent(dpy_, key, down, CurrentTime);
    XSync(dpy_, False);
    std::this_thread::sleep_for(15ms);
  };
  for (const auto& m : modifiers) send(code(m), true);
  send(code(keysym), true);
  send(code(keysym), false);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) send(code(*it), false);
}

namespace {

// Scales one channel to 0..255, rounded to nearest. For mask 0xF800 the shift is 11 and max is 31,
// so a channel value of 16 gives (4080 + 15) / 31 = 132. A zero mask has to return early, as the
// shift loop would find no set bit to stop at.
int Component(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  unsigned long max = mask >> shift;
  return static_cast<int>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

}  // namespace

// Returns the colours row by row from the top, so (x, y) within the rectangle is at y * width + x.
// The root window's image includes the windows on it. The result is empty when the server refuses,
// as for a rectangle reaching off the screen.
std::vector<Rgb> Screen::Pixels(const wintext::Rect& r) {
  std::vector<Rgb> out;
  XImage* image =
      XGetImage(dpy_, DefaultRootWindow(dpy_), r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
  if (!image) return out;
  Visual* visual = DefaultVisual(dpy_, DefaultScreen(dpy_));
  const bool colormapped = !visual->red_mask || !visual->green_mask || !visual->blue_mask;
  std::map<unsigned long, Rgb> cells;  // a colormapped screen: the cells' colours
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      if (!colormapped) {
        out.push_back({Component(p, visual->red_mask), Component(p, visual->green_mask),
                       Component(p, visual->blue_mask)});
        continue;
      }
      auto it = cells.find(p);
      // Each distinct cell value costs one round trip to the server, not each pixel. Colormap
      // channels have 16 bits; the shift by 8 keeps the upper byte, so 0xFFFF becomes 255.
      if (it == cells.end()) {
        XColor c{};
        c.pixel = p;
        XQueryColor(dpy_, DefaultColormap(dpy_, DefaultScreen(dpy_)), &c);
        it = cells.emplace(p, Rgb{c.red >> 8, c.green >> 8, c.blue >> 8}).first;
      }
      out.push_back(it->second);
    }
  }
  XDestroyImage(image);
  return out;
}

Rgb Screen::Pixel(int x, int y) {
  auto p = Pixels({x, y, 1, 1});
  // No real pixel has negative components, so a failed read cannot pass for black or any other
  // colour.
  return p.empty() ? Rgb{-1, -1, -1} : p[0];
}

CursorLook Screen::CurrentCursor() {
  CursorLook c;
  if (XFixesCursorImage* image = XFixesGetCursorImage(dpy_)) {
    c.serial = image->cursor_serial;
    c.width = image->width;
    c.height = image->height;
    c.xhot = image->xhot;
    c.yhot = image->yhot;
    // 32-bit ARGB values in longs, sign-extended by Xlib on 64-bit machines.
    for (int i = 0; i < image->width * image->height; ++i)
      c.argb.push_back(image->pixels[i] & 0xFFFFFFFFul);
    XFree(image);
  }
  return c;
}

void Screen::Screenshot(const std::string& path) {
  const int w = DisplayWidth(dpy_, DefaultScreen(dpy_));
  const int h = DisplayHeight(dpy_, DefaultScreen(dpy_));
  auto pixels = Pixels({0, 0, w, h});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  // A binary PPM is this header followed by three bytes per pixel, in the same row order that
  // Pixels gives.
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (const auto& p : pixels) {
    unsigned char rgb[3] = {static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                            static_cast<unsigned char>(p.b)};
    std::fwrite(rgb, 1, 3, f);
  }
  std::fclose(f);
}

// The focus may sit on an inner window, so this climbs the parents to the first one with WM_STATE,
// which window managers set on the top-level windows they manage. It returns 0 when nothing has
// the focus, when the focus follows the pointer, or when the climb reaches the root.
Window Screen::FocusedTopLevel() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
  while (focus && focus != PointerRoot && focus != DefaultRootWindow(dpy_)) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy_, focus, wmState, 0, 1, False, AnyPropertyType, &type, &format, &n,
                       &after, &data);
    if (data) XFree(data);
    if (type != None) return focus;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy_, focus, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    focus = parent;
  }
  return 0;
}

// Grows the client rectangle by the window manager's borders. A client at (100, 100) of 300 by 200
// with extents 4, 4, 24, 4 becomes (96, 76) of 308 by 228. Without the property the client
// rectangle is returned as it is, still with true.
bool Screen::FrameRect(Window client, wintext::Rect* out) {
  if (!wintext::RootRect(dpy_, client, out)) return false;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(dpy_, client, XInternAtom(dpy_, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                     XA_CARDINAL, &type, &format, &n, &after, &data);
  if (data && n == 4) {
    // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits.
    const unsigned long* e = reinterpret_cast<const unsigned long*>(data);  // l, r, t, b
    out->x -= static_cast<int>(e[0]);
    out->y -= static_cast<int>(e[2]);
    out->width += static_cast<int>(e[0] + e[1]);
    out->height += static_cast<int>(e[2] + e[3]);
  }
  if (data) XFree(data);
  return true;
}

// ---------------------------------------------------------------- Tinctra

namespace {

// The wrapper's words come first, then the binary, then its arguments, so the wrapper's first word
// is what gets spawned.
std::vector<std::string> WithBinary(std::vector<std::string> args,
                                    std::vector<std::string> wrapper) {
  args.insert(args.begin(), TinctraBinary());
  args.insert(args.begin(), wrapper.begin(), wrapper.end());
  return args;
}

}  // namespace

// The dialogs already open must be listed before the process starts, or its own could be taken for
// an old one. Members are initialised in the order the class declares them, so others_ has to stay
// declared before process_.
Tinctra::Tinctra(Screen& screen, std::vector<std::string> args, std::vector<std::string> wrapper)
    : screen_(screen),
      others_(wintext::ProbeDialogs(screen.dpy())),
      process_(WithBinary(std::move(args), std::move(wrapper))) {
  Display* dpy = screen_.dpy();
  // The dialog of this process; under a wrapper such as strace, of a child of it: then
  // the one that was not there before.
  auto ours = [&]() -> Window {
    Window fresh = 0;
    for (Window w : wintext::ProbeDialogs(dpy)) {
      // A matching pid settles it at once; a merely new dialog is kept only as the fallback.
      if (wintext::Pid(dpy, w) == process_.pid()) return w;
      if (std::find(others_.begin(), others_.end(), w) == others_.end()) fresh = w;
    }
    return fresh;
  };
  Eventually(
      [&] {
        dialog_ = ours();
        return dialog_ && wintext::Viewable(dpy, dialog_) && screen_.FocusedTopLevel() == dialog_;
      },
      60s);  // the sanitized build under a full parallel suite starts slowly
  // The wait may have ended by timeout with a dialog found but not focused. Clearing dialog_ then
  // leaves zero as the sign that it never became ready.
  if (dialog_ && screen_.FocusedTopLevel() != dialog_) dialog_ = 0;
  // Let the first paint land before anything reads the screen.
  std::this_thread::sleep_for(300ms);
}

// The button state belongs to the server and would outlive a test that stops in mid-probe. This
// body runs before the members are destroyed, so the release goes out before process_ is killed.
Tinctra::~Tinctra() { screen_.Release(1); }

Window Tinctra::Control(long id) { return wintext::Control(screen_.dpy(), dialog_, id); }

std::string Tinctra::Text(long id) { return wintext::Text(screen_.dpy(), Control(id)); }

wintext::Rect Tinctra::Rect(long id) {
  wintext::Rect r;
  wintext::RootRect(screen_.dpy(), Control(id), &r);
  return r;
}

wintext::Rect Tinctra::DialogRect() {
  wintext::Rect r;
  wintext::RootRect(screen_.dpy(), dialog_, &r);
  return r;
}

bool Tinctra::WaitText(long id, const std::string& text, Clock::duration timeout) {
  return Eventually([&] { return Text(id) == text; }, timeout);
}

// An end by a signal counts as well as a normal exit; the status itself is not examined.
bool Tinctra::WaitExit(Clock::duration timeout) { return process_.Wait(timeout).has_value(); }

// Leaves button 1 down on the middle of the icon, so the probe goes on until the caller releases
// it or this object is destroyed.
void Tinctra::StartProbe() {
  auto r = Rect(wintext::kIdProbe);
  screen_.Move(r.centre_x(), r.centre_y());
  std::this_thread::sleep_for(50ms);
  screen_.Press(1);
}

// ---------------------------------------------------------------- Patches

Patches::Patches(Screen& screen, int x, int y)
    : process_({PatchesBinary(), "--at", std::to_string(x) + "," + std::to_string(y)}, true),
      x_(x),
      y_(y) {
  auto line = process_.ReadLine(10s);
  if (!line) return;
  // The first output line is the window's number; base 0 accepts it in decimal or, with 0x, in
  // hexadecimal.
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
    // The size test has to come first: for a shorter text the unsigned subtraction would wrap
    // round.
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
    // XGetClassHint stands last because it allocates the strings: whenever the loop continues
    // here, there is nothing to free.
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

// Compared byte for byte with the end of a menu's text, ampersand included. The letter after the
// ampersand is the mnemonic that OpenAboutBox types.
const char kAboutItem[] = "Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)...";

// The wait keeps the letter from reaching the dialog before the menu is up. Its result is not
// looked at, so the caller has to check that the box appeared.
void OpenAboutBox(Screen& screen) {
  screen.Key("Menu");
  Eventually([&] { return PopupMenuEndingWith(screen.dpy(), kAboutItem) != 0; });
  screen.Key("a");
}

std::string TinctraBinary() {
  const char* installed = std::getenv("E2E_TINCTRA_BINARY");  // the package test's
  // A variable that is set but empty counts as unset, and the built-in path is used.
  return installed && *installed ? installed : TINCTRA_BINARY;
}
std::string PatchesBinary() { return PATCHES_BINARY; }
std::string OutputDir() { return E2E_OUTPUT_DIR; }

}  // namespace e2e
