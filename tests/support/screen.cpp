// The test's X connection: input, screen reads, window manager state; see screen.h.
#include "support/screen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <thread>

namespace support {

// Drives and inspects an X display over a connection separate from the code under test. Input goes
// out as XTest events, pixels come back through XGetImage as 8-bit colours, and window manager
// state is read from properties on the root and client windows. The input methods end in a sync,
// so the server has processed an event when they return, though the program receiving it may not
// have. WaitRootShows opens a second connection and looks again whenever damage is reported.
std::string ToString(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

namespace {

// Scales one channel of a pixel to 0..255, rounded to nearest. With mask 0xF800 and pixel 0x8000
// the shift is 11, max is 31 and the value 16, giving (16 * 255 + 15) / 31 = 132. The test for an
// empty mask comes first because the loop below would find no set bit to stop at.
int Component(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  unsigned long max = mask >> shift;
  return static_cast<int>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

// A window property of type `type` read as one long, when it has one.
std::optional<unsigned long> CardinalProperty(Display* dpy, Window w, const char* name, Atom type) {
  // Xlib hands format 32 data over as an array of longs, even where a long has 64 bits, hence the
  // cast to unsigned long below. A missing property or one of another type comes back with no
  // items and leaves the value empty.
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> value;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1, False, type, &actual, &format,
                         &count, &after, &data) == Success &&
      data && count == 1 && format == 32)
    value = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return value;
}

}  // namespace

std::vector<Rgb> ReadPixels(Display* dpy, Window w, const wintext::Rect& r) {
  std::vector<Rgb> out;
  // An empty rectangle gives an empty result without asking the server, as does a failed XGetImage
  // below; callers tell failure by the empty vector.
  if (r.width <= 0 || r.height <= 0) return out;
  XImage* image = XGetImage(dpy, w, r.x, r.y, static_cast<unsigned>(r.width),
                            static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
  if (!image) return out;
  // Without channel masks a pixel value is an index into the colormap and has to be looked up.
  const bool colormapped = !image->red_mask || !image->green_mask || !image->blue_mask;
  std::map<unsigned long, Rgb> cells;  // a colormapped screen: the cells' colours
  out.reserve(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      if (!colormapped) {
        out.push_back({Component(p, image->red_mask), Component(p, image->green_mask),
                       Component(p, image->blue_mask)});
        continue;
      }
      // XQueryColor is a round trip to the server, so each distinct pixel value is asked for once
      // per call. XColor channels have 16 bits; the shift by 8 keeps the high byte, 0xFFFF
      // becoming 255.
      auto it = cells.find(p);
      if (it == cells.end()) {
        XColor c{};
        c.pixel = p;
        XQueryColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), &c);
        it = cells.emplace(p, Rgb{c.red >> 8, c.green >> 8, c.blue >> 8}).first;
      }
      out.push_back(it->second);
    }
  }
  XDestroyImage(image);
  return out;
}

Rgb ReadPixel(Display* dpy, Window w, int x, int y) {
  auto p = ReadPixels(dpy, w, {x, y, 1, 1});
  // Component values are never negative, so this result equals no colour that can be on the
  // screen.
  return p.empty() ? Rgb{-1, -1, -1} : p[0];
}

// ---------------------------------------------------------------- the connection

Screen::Screen(const char* display) : dpy_(XOpenDisplay(display)) {
  // A failed open leaves dpy_ null, which a caller can check through dpy().
  if (dpy_) wintext::IgnoreXErrors();
}

Screen::~Screen() { Close(); }

void Screen::Close() {
  if (dpy_) XCloseDisplay(dpy_);
  // Close may be called before the destructor, which calls it again; the null makes the second
  // call do nothing.
  dpy_ = nullptr;
}

void Screen::Sync() { XSync(dpy_, False); }

// ---------------------------------------------------------------- input

void Screen::Move(int x, int y) {
  // Screen -1 stands for the screen the pointer is on.
  XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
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

void Screen::Click(int x, int y, unsigned button) {
  Move(x, y);
  std::this_thread::sleep_for(30ms);
  Press(button);
  std::this_thread::sleep_for(30ms);
  Release(button);
}

void Screen::KeyEvent(KeySym keysym, bool down) {
  // A keysym the keyboard map lacks has no key to press.
  if (KeyCode code = XKeysymToKeycode(dpy_, keysym))
    XTestFakeKeyEvent(dpy_, code, down, CurrentTime);
  Sync();
}

void Screen::Key(const std::string& keysym, const std::vector<std::string>& modifiers) {
  auto sym = [](const std::string& name) {
    KeySym s = XStringToKeysym(name.c_str());
    if (s == NoSymbol) throw std::runtime_error("no keysym " + name);
    return s;
  };
  // The pause after each event keeps presses and releases apart in time.
  auto send = [&](const std::string& name, bool down) {
    KeyEvent(sym(name), down);
    std::this_thread::sleep_for(15ms);
  };
  for (const auto& m : modifiers) send(m, true);
  send(keysym, true);
  send(keysym, false);
  // Modifiers are let go in reverse order, so Control, Shift and a key end with Shift up, then
  // Control.
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) send(*it, false);
}

// Sends the events without a sync or pause between them, unlike Move and Press, so that they can
// pile up in the receiver's queue before it handles the first.
void Screen::Burst(const std::vector<Input>& inputs) {
  for (const Input& in : inputs) {
    if (in.kind == Input::kMove) {
      XTestFakeMotionEvent(dpy_, -1, in.x, in.y, CurrentTime);
    } else {
      XTestFakeButtonEvent(dpy_, in.button, in.kind == Input::kPress, CurrentTime);
    }
  }
  Sync();
}

void Screen::PointerAt(int* x, int* y) {
  Window root_return = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(dpy_, root(), &root_return, &child, x, y, &wx, &wy, &mask);
}

// Checks that pointer motion gets through to the program by moving one pixel aside and back,
// waiting for each position to be seen. The pointer ends where it began. The step goes right,
// except at the right edge: on a screen 1920 wide, x 1919 goes to 1918.
bool PointerInputHandled(Screen& screen,
                         const std::function<bool(const std::function<bool()>&)>& pump_until,
                         const std::function<bool(int, int)>& motion_at) {
  int x = 0, y = 0;
  screen.PointerAt(&x, &y);
  const int aside = x + 1 < DisplayWidth(screen.dpy(), DefaultScreen(screen.dpy())) ? x + 1 : x - 1;
  screen.Move(aside, y);
  bool ok = pump_until([&] { return motion_at(aside, y); });
  screen.Move(x, y);
  // The wait stands before ok in the condition so that it runs even when the first one failed, and
  // the motion back is still pumped.
  return pump_until([&] { return motion_at(x, y); }) && ok;
}

// ---------------------------------------------------------------- the screen

Rgb Screen::Pixel(int x, int y) { return ReadPixel(dpy_, root(), x, y); }

std::vector<Rgb> Screen::Pixels(const wintext::Rect& r) { return ReadPixels(dpy_, root(), r); }

void Screen::Screenshot(const std::string& path) {
  const int w = DisplayWidth(dpy_, DefaultScreen(dpy_));
  const int h = DisplayHeight(dpy_, DefaultScreen(dpy_));
  auto pixels = Pixels({0, 0, w, h});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  // A binary PPM: this text header, then three bytes per pixel, row by row from the top, the order
  // in which Pixels returns them.
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (const auto& p : pixels) {
    unsigned char rgb[3] = {static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                            static_cast<unsigned char>(p.b)};
    std::fwrite(rgb, 1, 3, f);
  }
  std::fclose(f);
}

// If the server gives no cursor image, the result stays as default-constructed.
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

// Waits until every point shows its colour, looking again after damage instead of at fixed
// intervals. Without the Damage extension there is a single look and no waiting.
bool WaitRootShows(const std::vector<RootPoint>& points, Clock::duration timeout) {
  // A connection of its own, so that the damage reports are the only events on it.
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  int event_base = 0, error_base = 0;
  const bool damage = XDamageQueryExtension(dpy, &event_base, &error_base);
  Window root = DefaultRootWindow(dpy);
  // Made before the first look, so that no painting after it goes unreported.
  Damage watch = damage ? XDamageCreate(dpy, root, XDamageReportNonEmpty) : 0;
  auto shown = [&] {
    XSync(dpy, False);
    for (const RootPoint& p : points)
      if (ReadPixel(dpy, root, p.x, p.y) != p.colour) return false;
    return true;
  };
  const Deadline deadline(timeout);
  bool ok = shown();
  while (!ok && damage && !deadline.passed()) {
    // XPending comes first because Xlib may already have read events into its own queue, where
    // waiting on the socket would not notice them.
    if (!XPending(dpy) && !WaitReadable(ConnectionNumber(dpy), deadline)) continue;
    bool painted = false;
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == event_base + XDamageNotify) painted = true;
    }
    if (!painted) continue;
    // With XDamageReportNonEmpty a new event comes when the damage goes from empty to non-empty,
    // so it must be emptied to be reported again. Emptying it before the look means that painting
    // during the look raises another event.
    XDamageSubtract(dpy, watch, None, None);
    ok = shown();
  }
  if (watch) XDamageDestroy(dpy, watch);
  XCloseDisplay(dpy);
  return ok;
}

// ---------------------------------------------------------------- windows

bool Screen::HasWindowManager() {
  auto check = CardinalProperty(dpy_, root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  XWindowAttributes attrs;
  // A window manager that was killed leaves its announcement behind on the root.
  return check && *check != 0 && XGetWindowAttributes(dpy_, *check, &attrs);
}

Window Screen::ActiveWindow() {
  return CardinalProperty(dpy_, root(), "_NET_ACTIVE_WINDOW", XA_WINDOW).value_or(0);
}

bool Screen::HasFocus(Window w) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  // The focus may be on a child of w, so the search climbs from the focus window to the root. No
  // focus (0) and PointerRoot are not windows and end it at once.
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

// Climbs from the focus window to the first one carrying WM_STATE, the property a window manager
// puts on the client windows it manages. Returns 0 if the root is reached without finding one.
Window Screen::FocusedTopLevel() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
  while (focus && focus != PointerRoot && focus != root()) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy_, focus, wmState, 0, 1, False, AnyPropertyType, &type, &format, &n,
                       &after, &data);
    if (data) XFree(data);
    // The type is None just when the property does not exist; its content does not matter here.
    if (type != None) return focus;
    focus = ParentOf(focus);
  }
  return 0;
}

// Finds a grab by trying to take one: the server answers AlreadyGrabbed while another client holds
// the pointer. A grab that succeeds is given back at once, so the probe leaves the pointer free.
// Other failures count as not grabbed.
bool Screen::PointerGrabbed() {
  int r = XGrabPointer(dpy_, root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                       None, CurrentTime);
  if (r == GrabSuccess) XUngrabPointer(dpy_, CurrentTime);
  Sync();
  return r == AlreadyGrabbed;
}

// The root has no parent, so 0 means either the root or a failed query; FocusedTopLevel's climb
// ends on both.
Window Screen::ParentOf(Window w) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy_, w, &root, &parent, &children, &n)) return 0;
  if (children) XFree(children);
  return parent;
}

// Widens the client's rectangle by the frame the window manager announces. A client at 100, 100 of
// 200 x 150 with extents 1, 1, 20, 5 gives 99, 80 and 202 x 175. Without the property the client's
// own rectangle is returned.
bool Screen::FrameRect(Window client, wintext::Rect* out) {
  if (!wintext::RootRect(dpy_, client, out)) return false;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(dpy_, client, XInternAtom(dpy_, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                     XA_CARDINAL, &type, &format, &n, &after, &data);
  if (data && n == 4) {
    const unsigned long* e = reinterpret_cast<const unsigned long*>(data);  // l, r, t, b
    out->x -= static_cast<int>(e[0]);
    out->y -= static_cast<int>(e[2]);
    out->width += static_cast<int>(e[0] + e[1]);
    out->height += static_cast<int>(e[2] + e[3]);
  }
  if (data) XFree(data);
  return true;
}

void Screen::RequestClose(Window client) {
  // _NET_CLOSE_WINDOW to the root: the window manager answers with WM_DELETE_WINDOW, as
  // it does for a click on its close button.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = client;
  e.xclient.message_type = XInternAtom(dpy_, "_NET_CLOSE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = 2;  // source: a pager or the like, as a user's click
  // With these masks the event goes to clients that selected substructure events on the root,
  // which is how a window manager receives requests.
  XSendEvent(dpy_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  Sync();
}

std::optional<std::string> Screen::Clipboard() {
  Atom clipboard = XInternAtom(dpy_, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
  Atom into = XInternAtom(dpy_, "_TEST_CLIPBOARD", False);
  if (XGetSelectionOwner(dpy_, clipboard) == None) return std::nullopt;
  // The owner writes its answer into a property of this window, which goes away with the window at
  // the end.
  Window w = XCreateSimpleWindow(dpy_, root(), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(dpy_, clipboard, utf8, into, w, CurrentTime);
  XFlush(dpy_);
  std::optional<std::string> text;
  XEvent e;
  bool answered =
      Eventually([&] { return XCheckTypedWindowEvent(dpy_, w, SelectionNotify, &e) == True; }, 5s);
  // An owner that cannot supply UTF8_STRING answers with property None, which leaves the text
  // empty. The length below is in units of 4 bytes, so at most 256 KiB are read.
  if (answered && e.xselection.property == into) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, w, into, 0, 1 << 16, True, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success &&
        data && format == 8)
      text = std::string(reinterpret_cast<char*>(data), n);
    if (data) XFree(data);
  }
  XDestroyWindow(dpy_, w);
  Sync();
  return text;
}

Window Screen::SolidWindow(int x, int y, int w, int h, unsigned long rgb, int depth) {
  XSetWindowAttributes attrs{};
  // Override-redirect keeps the window manager from framing or moving the window, so it appears
  // exactly at x, y.
  attrs.override_redirect = True;
  unsigned long mask = CWOverrideRedirect | CWBackPixel | CWBorderPixel;
  Visual* visual = CopyFromParent;
  if (depth == 32) {
    XVisualInfo info;
    if (!XMatchVisualInfo(dpy_, DefaultScreen(dpy_), 32, TrueColor, &info)) return 0;
    visual = info.visual;
    // A window whose visual differs from its parent's needs a colormap made for that visual and a
    // border pixel of its own; inheriting either from the root gives a BadMatch error.
    attrs.colormap = XCreateColormap(dpy_, root(), visual, AllocNone);
    mask |= CWColormap;
    rgb |= 0xff000000ul;  // opaque: what the screen shows is exactly the colour
  } else {
    depth = CopyFromParent;
  }
  attrs.background_pixel = rgb;
  attrs.border_pixel = 0;
  Window win = XCreateWindow(dpy_, root(), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                             0, depth, InputOutput, visual, mask, &attrs);
  XMapRaised(dpy_, win);
  Sync();
  return win;
}

void Screen::Destroy(Window w) {
  XDestroyWindow(dpy_, w);
  Sync();
}

void Screen::CloseStrayWindows() {
  // XDestroyWindow works on windows of other clients too, so the owner need not cooperate.
  for (Window w : wintext::TopLevels(dpy_, "Openbox Syntax Error")) XDestroyWindow(dpy_, w);
  Sync();
}

}  // namespace support
