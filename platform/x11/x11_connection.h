// The one connection to the X server, shared by every X-facing part of the layer.
// Opening it installs error handlers that never end the program: an expected error
// (a window that vanished, a read off the screen) is caught by an ErrorTrap around the
// request and turned into the API's failure answer; a lost connection ends the process
// with one line on stderr and a non-zero status.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// The display, opened on first use from $DISPLAY; nullptr when it cannot be opened.
Display* display();
int screen();
Window root();

// Catches X errors raised by the requests made while it lives (told apart by their
// serial numbers, so opening a trap costs no round trip). Call ok(), which syncs with
// the server once, to learn whether any of them failed.
class ErrorTrap {
 public:
  ErrorTrap();
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  bool ok();                                      // syncs, then reports whether no error arrived
  unsigned char error() const { return error_; }  // the first error code, 0 if none

 private:
  friend int handle_error(Display*, XErrorEvent*);
  ErrorTrap* outer_;
  unsigned long first_serial_ = 0;
  unsigned char error_ = 0;
};

}  // namespace x11
