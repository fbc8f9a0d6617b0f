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
// Writes what Xlib has buffered for the server and reads nothing (x11_io.cpp).
void send_buffered(Display* d);

// Reading the connection (x11_io.cpp): through XCB, handing what it read to Xlib's
// queue, where the backend takes events with XNextEvent and the like.
// Moves what XCB has read already into Xlib's queue, making no system call.
void take_read_events(Display* d);
// Reads the socket once, for when poll() said it is readable; a lost connection ends the
// process through the I/O error handler.
void read_connection(Display* d);
// Waits up to `timeout_ms` for the socket and reads it once when it is readable; true
// when it was. What XCB has read already is for take_read_events, called first.
bool wait_readable(Display* d, int timeout_ms);
// After requests sent through XCB: Xlib takes the connection back at once, which costs
// no system call (left to its next request, it would read the socket first).
void xlib_takes_back(Display* d);
// XSync without Xlib's reads: one round trip through XCB, after which every error of the
// requests before it has reached the error handler and every event is in Xlib's queue.
void sync(Display* d);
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
