// The connection: opening the display with the error handlers described in
// x11_connection.h; connect(), which sets up what every other part relies on (the
// atoms, whether a window manager runs, RandR's events, the locale of Xlib's text
// conversions); and the round-trip counter.
#include "platform/x11/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_accessibility.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_io.h"
#include "platform/x11/x11_property.h"
#include "platform/x11/x11_startup.h"
#include "platform/x11/x11_window.h"

namespace x11 {

namespace {
Display* g_display = nullptr;
bool g_tried = false;
ErrorTrap* g_trap = nullptr;  // innermost active trap

int handle_io_error(Display*) {
  std::fprintf(stderr, "tinctra: lost the connection to the X server; exiting\n");
  std::fflush(stderr);
  std::_Exit(1);
}
}  // namespace

// Errors outside any trap are ones we did not expect; they are reported on stderr
// (in debug terms) but never end the program, unlike Xlib's default handler.
int handle_error(Display* dpy, XErrorEvent* ev) {
  for (ErrorTrap* t = g_trap; t; t = t->outer_) {
    if (ev->serial >= t->first_serial_) {
      if (!t->error_) t->error_ = ev->error_code;
      return 0;
    }
  }
  if (std::getenv("TINCTRA_X_DEBUG")) {
    char text[128];
    XGetErrorText(dpy, ev->error_code, text, sizeof text);
    std::fprintf(stderr, "tinctra: X error %s (request %d.%d)\n", text, ev->request_code,
                 ev->minor_code);
  }
  return 0;
}

Display* display() {
  if (!g_tried) {
    g_tried = true;
    XSetErrorHandler(handle_error);
    XSetIOErrorHandler(handle_io_error);
    g_display = XOpenDisplay(nullptr);
  }
  return g_display;
}

int screen() { return display() ? DefaultScreen(g_display) : 0; }

Window root() { return display() ? RootWindow(g_display, DefaultScreen(g_display)) : 0; }

ErrorTrap::ErrorTrap() : outer_(g_trap) {
  if (g_display) first_serial_ = XNextRequest(g_display);
  g_trap = this;
}

// Errors of this trap's requests that arrive after it ended (ok() never called) are
// dropped by handle_error like any other unexpected error.
ErrorTrap::~ErrorTrap() { g_trap = outer_; }

bool ErrorTrap::ok() {
  if (g_display) sync(g_display);
  return error_ == 0;
}

// ---------------------------------------------------------------- connecting
namespace {

Atoms g_atoms;
bool g_connected = false;
bool g_connect_failed = false;
bool g_wm = false;
uint64_t g_round_trips = 0;
int g_randr_event = -1;

void intern_atoms(Display* d) {
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "WM_STATE",
                         "WM_TRANSIENT_FOR",
                         "_NET_WM_NAME",
                         "_NET_WM_ICON",
                         "_NET_WM_PID",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_SKIP_TASKBAR",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_WINDOW_TYPE_DIALOG",
                         "_NET_FRAME_EXTENTS",
                         "_NET_REQUEST_FRAME_EXTENTS",
                         "_NET_ACTIVE_WINDOW",
                         "_NET_WM_MOVERESIZE",
                         "_NET_WORKAREA",
                         "_NET_CURRENT_DESKTOP",
                         "_NET_SUPPORTING_WM_CHECK",
                         "_NET_WM_PING",
                         "_MOTIF_WM_HINTS",
                         "UTF8_STRING",
                         "TARGETS",
                         "CLIPBOARD",
                         "_TINCTRA_CONTROL_ID",
                         "_TINCTRA_SELECTION",
                         "TIMESTAMP",
                         "MULTIPLE",
                         "ATOM_PAIR",
                         "AT_SPI_BUS"};
  constexpr int n = sizeof names / sizeof names[0];
  static_assert(sizeof(Atoms) == n * sizeof(Atom), "one name per atom");
  XInternAtoms(d, const_cast<char**>(names), n, False, reinterpret_cast<Atom*>(&g_atoms));
  count_round_trip();
}

bool read_window_property(Window w, Atom prop, Window* out) {
  Property p;
  if (!read_property(w, prop, XA_WINDOW, 32, 1, 1, &p)) return false;
  *out = static_cast<Window>(p.items[0]);
  return true;
}

void detect_window_manager() {
  Window check = 0, check2 = 0;
  g_wm = read_window_property(root(), g_atoms.net_supporting_wm_check, &check) && check &&
         read_window_property(check, g_atoms.net_supporting_wm_check, &check2) && check2 == check;
}

}  // namespace

const Atoms& atoms() { return g_atoms; }
void count_round_trip(int n) { g_round_trips += n; }
uint64_t round_trips() { return g_round_trips; }
int randr_event_base() { return g_randr_event; }

bool connect_failed() { return g_connect_failed; }

bool connect() {
  if (g_connected) return true;
  Display* d = display();
  if (!d) {
    if (!g_connect_failed) {
      g_connect_failed = true;
      const char* name = std::getenv("DISPLAY");
      std::fprintf(stderr, "tinctra: cannot open the X display%s%s\n", name ? " " : "",
                   name ? name : " (DISPLAY is not set)");
    }
    return false;
  }
  g_connected = true;
  take_startup_id();
  intern_atoms(d);
  request_accessibility_bus();  // answered by the round trip that follows
  detect_window_manager();
  XSelectInput(d, root(), PropertyChangeMask | StructureNotifyMask);
  int error_base;
  if (XRRQueryExtension(d, &g_randr_event, &error_base)) {
    XRRSelectInput(d, root(),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  } else {
    g_randr_event = -1;
  }
  watch_compositor();
  // Xlib converts window names to compound text in the user's character set: take
  // LC_CTYPE (only that, so that number formats stay the C library's) from the
  // environment when X supports it. No input method is ever opened (see on_key in
  // x11_events.cpp).
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (ctype && std::strcmp(ctype, "C") == 0) {
    if (!std::setlocale(LC_CTYPE, "") || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C");
  }
  return true;
}

int connection_fd() { return display() ? ConnectionNumber(display()) : -1; }
bool has_window_manager() { return g_wm; }
Xid root_window() { return root(); }
void flush() {
  if (Display* d = display()) send_buffered(d);
}

}  // namespace x11
