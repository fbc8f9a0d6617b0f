// Test helpers; see harness.h.
#include "harness.h"

#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/api/extensions.h"
#include "platform/x11/backend.h"
#include "platform/x11/x11_connection.h"
#include "support/screen.h"

namespace coretest {

using namespace std::chrono_literals;

// Called by recorder for each message before DefWindowProc. Returning true ends the handling
// there, and what it stored through the last pointer becomes the message's result; an empty
// function means no hook.
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_hook;
bool g_record_moves = false;
// Screen position of the last WM_MOUSEMOVE that pump_until retrieved; settle compares it with
// where the pointer was sent. The message loop at the end of settle does not update it.
POINT g_last_motion{-1, -1};

namespace {
std::vector<Seen> g_seen;

// Records a message before the hook sees it, so one that the hook consumes is still listed. Hit
// tests and cursor requests are left out, and so are mouse moves unless g_record_moves is set.
LRESULT CALLBACK recorder(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_SETCURSOR && m != WM_NCHITTEST && (m != WM_MOUSEMOVE || g_record_moves))
    g_seen.push_back({h, m, w, l});
  LRESULT r = 0;
  if (g_hook && g_hook(h, m, w, l, &r)) return r;
  return DefWindowProc(h, m, w, l);
}

// The input's own connection, as a user's mouse and keyboard are another client.
support::Screen& input() {
  // Opened at the first use and kept until the process ends, so all simulated input goes through
  // one connection.
  static support::Screen screen;
  return screen;
}
}  // namespace

std::vector<Seen>& seen() { return g_seen; }
void clear_seen() { g_seen.clear(); }
std::vector<UINT> seen_messages(HWND hwnd) {
  std::vector<UINT> out;
  for (const Seen& s : g_seen) {
    if (s.hwnd == hwnd) out.push_back(s.message);
  }
  return out;
}

// Dispatches messages until done() holds or ms have passed, and returns whether it held. The
// condition is tested once more before the deadline, so even a wait of 0 ms gets an answer.
bool pump_until(const std::function<bool()>& done, int ms) {
  const support::Deadline deadline(std::chrono::milliseconds{ms});
  for (;;) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_MOUSEMOVE) g_last_motion = m.pt;
      TranslateMessage(&m);
      DispatchMessage(&m);
      // Tested after every message, so the pump stops at the first one that satisfies it and
      // leaves the rest queued.
      if (done()) return true;
    }
    if (done()) return true;
    if (deadline.passed()) return false;
    // Xlib buffers requests; without the flush we could sleep on the socket waiting for replies to
    // something never sent.
    XFlush(x11::display());
    // Until our connection has something, or a few milliseconds for timers.
    support::WaitReadable(ConnectionNumber(x11::display()), support::Deadline(5ms));
  }
}

void pump_for(int ms) {
  pump_until([] { return false; }, ms);
}

void settle(bool pointer) {
  // Only with `pointer`: a pointer query is news to the window core (it ends a drag
  // whose release went elsewhere).
  POINT cursor{};
  char cls[32] = "";
  if (pointer) {
    GetCursorPos(&cursor);
    if (HWND under = WindowFromPoint(cursor))
      GetClassName(GetAncestor(under, GA_ROOT), cls, sizeof cls);
  }
  // Motion reaches our queue only with the capture held or the pointer over one of our windows;
  // elsewhere the wait would be for a message that never comes. The prefix test also accepts
  // CoreRecorderDbl, and an empty cls fails it.
  if (pointer && (GetCapture() || std::string(cls).rfind("CoreRecorder", 0) == 0)) {
    int rx = 0, ry = 0;
    input().PointerAt(&rx, &ry);
    const POINT off{rx - cursor.x, ry - cursor.y};  // root less screen coordinates
    support::PointerInputHandled(
        input(), [](const std::function<bool()>& done) { return pump_until(done); },
        [&](int x, int y) { return g_last_motion.x + off.x == x && g_last_motion.y + off.y == y; });
  }
  // XSync brings in the events caused by what we sent so far. Handling them may send more
  // requests, hence the repeat until nothing is pending.
  do {
    XSync(x11::display(), False);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  } while (x11::events_pending());
}

// Both window makers call this, so only the first call registers. The two classes share recorder
// and differ in CS_DBLCLKS alone.
void register_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc{};
  wc.lpfnWndProc = recorder;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "CoreRecorder";
  RegisterClass(&wc);
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = "CoreRecorderDbl";
  RegisterClass(&wc);
}

Display* display() { return x11::display(); }

// Returns what to add to screen coordinates to get root coordinates. With the primary monitor
// starting at root x 960, the warp to 500 reads back as -460, and 500 - (-460) gives 960. The
// pointer is left at root (500, 500).
POINT primary_origin() {
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  // The monitor's rectangle is in screen coordinates; its root position is what
  // GetCursorPos subtracts, found from a pointer warp.
  Display* d = display();
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 500, 500);
  XSync(d, False);
  POINT p;
  GetCursorPos(&p);
  return POINT{500 - p.x, 500 - p.y};
}

// Takes the wanted client area in screen coordinates and grows it by the frame for CreateWindowEx.
// The waits' results are not passed on: nullptr means only that creation failed.
HWND make_top_level(const RECT& client, const char* title, DWORD ex_style, DWORD style) {
  register_classes();
  RECT r = client;
  AdjustWindowRectEx(&r, style, FALSE, ex_style);
  HWND h = CreateWindowEx(ex_style, "CoreRecorder", title, style, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  if (!h) return nullptr;
  ShowWindow(h, SW_SHOW);
  // Framed and mapped by the manager, given the X focus, and so activated; and the
  // manager itself counts it active (until then it takes clicks for focusing).
  wait_managed(h);
  pump_until(
      [&] { return GetForegroundWindow() == h && manager_active() == tinctra::native_window(h); });
  pump_for(100);
  return h;
}

Window manager_active() { return input().ActiveWindow(); }

// Waits until the window is viewable and its parent is no longer the root, which is how a
// reparenting manager shows that it has framed it.
bool wait_managed(HWND h) {
  Display* d = display();
  Window xid = tinctra::native_window(h);
  return pump_until([&] {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, xid, &a) || a.map_state != IsViewable) return false;
    Window root, parent;
    Window* kids = nullptr;
    unsigned n;
    if (!XQueryTree(d, xid, &root, &parent, &kids, &n)) return false;
    if (kids) XFree(kids);
    return parent != root;
  });
}

// The rectangle is relative to the parent's client area. For a child window the menu argument
// carries the id.
HWND make_child(HWND parent, int id, const RECT& r, const char* cls, const char* text) {
  register_classes();
  return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, parent,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

void move_pointer(int x, int y) { input().Move(x, y); }
void button(int b, bool down) {
  down ? input().Press(static_cast<unsigned>(b)) : input().Release(static_cast<unsigned>(b));
}
void click(int x, int y, int b) {
  move_pointer(x, y);
  button(b, true);
  button(b, false);
}
void key(const char* name, bool down) { input().KeyEvent(XStringToKeysym(name), down); }
void tap(const char* name) {
  key(name, true);
  key(name, false);
}

OtherProgram::OtherProgram() : d_(XOpenDisplay(nullptr)) {}
// Closing the connection destroys this program's windows, but the frames belong to the manager and
// go a little later. A fresh connection watches the root's children for up to 3 seconds until none
// of them is left, so the next test starts without them.
OtherProgram::~OtherProgram() {
  if (!d_) return;
  XCloseDisplay(d_);
  if (frames_.empty()) return;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  support::Eventually(
      [&] {
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return false;
        std::vector<Window> top(kids, kids + n);
        if (kids) XFree(kids);
        for (Window f : frames_)
          if (std::find(top.begin(), top.end(), f) != top.end()) return false;
        return true;
      },
      3s, 5ms);
  XCloseDisplay(d);
}

// The immediate parent: the root itself while no manager has framed the window, 0 if the query
// fails.
Window OtherProgram::frame_of(Window w) {
  Window root, parent;
  Window* kids = nullptr;
  unsigned n;
  if (!XQueryTree(d_, w, &root, &parent, &kids, &n)) return 0;
  if (kids) XFree(kids);
  return parent;
}

Window OtherProgram::make_window(int x, int y, int w, int h, unsigned long pixel) {
  Window root = DefaultRootWindow(d_);
  XSetWindowAttributes a{};
  a.background_pixel = pixel;
  a.event_mask = StructureNotifyMask | ExposureMask;
  Window win = XCreateWindow(d_, root, x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWEventMask, &a);
  XSizeHints* sh = XAllocSizeHints();
  // USPosition marks the position as the user's choice, which managers generally honour over their
  // own placement.
  sh->flags = USPosition | PWinGravity;
  sh->x = x;
  sh->y = y;
  sh->win_gravity = StaticGravity;  // the client lands exactly at (x, y)
  XSetWMNormalHints(d_, win, sh);
  XFree(sh);
  XStoreName(d_, win, "other program");
  XMapWindow(d_, win);
  XSync(d_, False);
  support::Eventually(
      [&] {
        XWindowAttributes wa;
        return XGetWindowAttributes(d_, win, &wa) && wa.map_state == IsViewable &&
               frame_of(win) != root;
      },
      3s, 5ms);
  Window frame = frame_of(win);
  if (frame && frame != root) frames_.push_back(frame);
  std::this_thread::sleep_for(100ms);  // let the manager finish placing and drawing it
  // Repaints the whole window with its background pixel, so that a pixel read finds that colour.
  XClearWindow(d_, win);
  XSync(d_, False);
  return win;
}

Window OtherProgram::make_unmanaged_window(int x, int y, int w, int h, unsigned long pixel) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = pixel;
  Window win = XCreateWindow(d_, DefaultRootWindow(d_), x, y, w, h, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(d_, win);
  XSync(d_, False);  // no manager in between: viewable once the server has the map
  return win;
}

// The sync means the server has destroyed the window by the time this returns.
void OtherProgram::destroy(Window w) {
  XDestroyWindow(d_, w);
  XSync(d_, False);
}

std::string run(const std::string& command) {
  // The X tools print a text in the locale's character set, and escape what it cannot
  // hold: xprop shows "絶対座標" as octal escapes in the C locale. They are given a
  // UTF-8 locale, which every Debian system has, whatever the user's.
  const std::string shell = "export LC_ALL=C.UTF-8; " + command;
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(shell.c_str(), "r"), pclose);
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

}  // namespace coretest
