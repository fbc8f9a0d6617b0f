// Test helpers; see harness.h.
#include "harness.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/api/extensions.h"
#include "platform/x11/x11_connection.h"

namespace coretest {

// Creates recorder windows, sends them real X input and runs the message loop, so that tests can
// check what arrives. Messages go from pump_until through DispatchMessage into recorder, which
// logs them and offers them to g_hook before DefWindowProc. Simulated input travels by way of the
// X server, so its messages turn up only when a test pumps afterwards. OtherProgram has an X
// connection of its own and acts as a separate client. The hook, the log and the move switch are
// globals, and they keep their state from one test to the next until something resets them.
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_hook;
bool g_record_moves = false;

namespace {
std::vector<Seen> g_seen;

LRESULT CALLBACK recorder(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The filter affects the log only: cursor and hit-test queries, and moves while g_record_moves
  // is off, still reach the hook and DefWindowProc.
  if (m != WM_SETCURSOR && m != WM_NCHITTEST && (m != WM_MOUSEMOVE || g_record_moves))
    g_seen.push_back({h, m, w, l});
  LRESULT r = 0;
  // A hook that returns true ends the handling, and r stays 0 unless the hook wrote to it.
  if (g_hook && g_hook(h, m, w, l, &r)) return r;
  return DefWindowProc(h, m, w, l);
}

// The steady clock keeps changes of the system time from stretching or cutting a wait.
uint64_t ms_now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// This is the live log, not a copy: pumping can append to it and invalidate iterators held by the
// caller.
std::vector<Seen>& seen() { return g_seen; }
void clear_seen() { g_seen.clear(); }
std::vector<UINT> seen_messages(HWND hwnd) {
  std::vector<UINT> out;
  for (const Seen& s : g_seen) {
    if (s.hwnd == hwnd) out.push_back(s.message);
  }
  return out;
}

// Tests the condition after each dispatched message, so a state that the next message would undo
// is still noticed. The deadline is looked at only once the queue is empty: with ms = 0 the
// waiting messages are still dispatched before it returns false.
bool pump_until(const std::function<bool()>& done, int ms) {
  uint64_t end = ms_now() + ms;
  for (;;) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
      if (done()) return true;
    }
    if (done()) return true;
    if (ms_now() >= end) return false;
    // Requests still in Xlib's buffer must go out before the sleep, or the server could not answer
    // them.
    XFlush(x11::display());
    pollfd p{ConnectionNumber(x11::display()), POLLIN, 0};
    // The 5 ms limit brings the loop back to the condition and the deadline even when the
    // connection stays silent.
    poll(&p, 1, 5);
  }
}

void pump_for(int ms) {
  pump_until([] { return false; }, ms);
}

void register_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc{};
  wc.lpfnWndProc = recorder;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "CoreRecorder";
  RegisterClass(&wc);
  // The structure is reused, so the second class differs only in its name and in receiving
  // double-click messages.
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = "CoreRecorderDbl";
  RegisterClass(&wc);
}

Display* display() { return x11::display(); }

POINT primary_origin() {
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  // The monitor's rectangle is in screen coordinates; its root position is what
  // GetCursorPos subtracts, found from a pointer warp.
  Display* d = display();
  // With None as the source window the warp is unconditional. If GetCursorPos then reports (400,
  // 500), the origin is (100, 0). The pointer stays where it was put.
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 500, 500);
  XSync(d, False);
  POINT p;
  GetCursorPos(&p);
  return POINT{500 - p.x, 500 - p.y};
}

HWND make_top_level(const RECT& client, const char* title, DWORD ex_style, DWORD style) {
  register_classes();
  RECT r = client;
  // Grows the wanted client area by the frame, so that the client area, not the frame, has the
  // size and place asked for.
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
  // Messages that trail the activation are dispatched here rather than during the caller's first
  // step.
  pump_for(100);
  return h;
}

Window manager_active() {
  Display* d = display();
  Atom actual;
  int format;
  unsigned long n, left;
  unsigned char* data = nullptr;
  Window w = 0;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1,
                         False, AnyPropertyType, &actual, &format, &n, &left, &data) == Success &&
      data) {
    // Xlib delivers 32-bit property items as unsigned long, even where that type has 64 bits. A
    // missing or empty property leaves the result 0.
    if (n == 1) w = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
    XFree(data);
  }
  return w;
}

// A reparenting manager puts the window inside its own frame, so a parent other than the root
// shows that it has taken over. Viewable also requires that the frame is mapped.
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

HWND make_child(HWND parent, int id, const RECT& r, const char* cls, const char* text) {
  register_classes();
  // For a child window the menu argument carries the control ID.
  return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, parent,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

void move_pointer(int x, int y) {
  // Screen -1 means the one the pointer is on. The sync ensures that the server has processed the
  // motion before a following button press.
  XTestFakeMotionEvent(display(), -1, x, y, CurrentTime);
  XSync(display(), False);
}
void button(int b, bool down) {
  XTestFakeButtonEvent(display(), b, down, CurrentTime);
  XSync(display(), False);
}
void click(int x, int y, int b) {
  move_pointer(x, y);
  button(b, true);
  button(b, false);
}
void key(const char* name, bool down) {
  KeyCode kc = XKeysymToKeycode(display(), XStringToKeysym(name));
  XTestFakeKeyEvent(display(), kc, down, CurrentTime);
  XSync(display(), False);
}
void tap(const char* name) {
  key(name, true);
  key(name, false);
}

OtherProgram::OtherProgram() : d_(XOpenDisplay(nullptr)) {}
OtherProgram::~OtherProgram() {
  if (d_) XCloseDisplay(d_);
}

// Gives the direct parent, which is the root until the manager reparents the window, or 0 if the
// query fails.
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
  // USPosition marks the place as the user's choice, which managers normally respect.
  sh->flags = USPosition | PWinGravity;
  sh->x = x;
  sh->y = y;
  sh->win_gravity = StaticGravity;  // the client lands exactly at (x, y)
  XSetWMNormalHints(d_, win, sh);
  XFree(sh);
  XStoreName(d_, win, "other program");
  XMapWindow(d_, win);
  XSync(d_, False);
  // Waits at most 3 seconds without pumping the calling program's messages, and returns the window
  // even if no frame appeared.
  uint64_t end = ms_now() + 3000;
  while (ms_now() < end) {
    XWindowAttributes wa;
    XGetWindowAttributes(d_, win, &wa);
    Window frame = frame_of(win);
    if (wa.map_state == IsViewable && frame != root) break;
    usleep(5000);
  }
  usleep(100000);  // let the manager finish placing and drawing it
  XClearWindow(d_, win);
  XSync(d_, False);
  return win;
}

void OtherProgram::destroy(Window w) {
  XDestroyWindow(d_, w);
  XSync(d_, False);
}

std::string run(const std::string& command) {
  std::string out;
  // The deleter closes the pipe and waits for the command on return; it is not called for a null
  // pointer.
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

}  // namespace coretest
