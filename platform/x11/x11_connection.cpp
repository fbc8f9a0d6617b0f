// Opens the display and installs the error handlers described in x11_connection.h.
#include "platform/x11/x11_connection.h"

#include <cstdio>
#include <cstdlib>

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
  if (g_display) first_serial_ = NextRequest(g_display);
  g_trap = this;
}

// Errors of this trap's requests that arrive after it ended (ok() never called) are
// dropped by handle_error like any other unexpected error.
ErrorTrap::~ErrorTrap() { g_trap = outer_; }

bool ErrorTrap::ok() {
  if (g_display) XSync(g_display, False);
  return error_ == 0;
}

}  // namespace x11
