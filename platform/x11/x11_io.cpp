// The connection's traffic, both ways, through Xlib's public calls. Xlib reads the
// events and errors and keeps them in its queue, in the order the server sent them;
// XCB, under the same connection, serves the replies the backend asks for itself.
// What XCB reads while it waits for such a reply (events, errors of Xlib's requests)
// stays in XCB's queue, where the socket's poll() cannot show it and only a read of
// Xlib's takes it: so the backend notes each such wait and has Xlib read once after it,
// before it answers whether events have come. Xlib's read does not block; with nothing
// there it finds nothing, which is the one system call here allowed to fail. Before the
// pump sleeps, XFlush writes what is buffered and reads once, taking whatever XCB holds
// (a read there cannot be left out: what XCB reads while it writes, when the socket is
// full, is also held).
#include "platform/x11/x11_io.h"

#include <X11/Xlib.h>
#include <poll.h>

namespace x11 {

namespace {
bool g_xcb_may_hold = false;     // XCB waited for a reply since Xlib last read
unsigned long g_flushed_at = 0;  // the next request's number after the last flush
}  // namespace

void xcb_waited() { g_xcb_may_hold = true; }

// With no request made since the last flush (every request is numbered, Xlib's and
// XCB's alike) nothing is buffered; with no wait of XCB's since, XCB holds nothing
// either, and a flush would only read the socket for nothing.
void send_buffered(Display* d) {
  if (XNextRequest(d) == g_flushed_at && !g_xcb_may_hold) return;
  XFlush(d);
  g_flushed_at = XNextRequest(d);
  g_xcb_may_hold = false;
}

void xlib_takes_back(Display* d) {
  // Taking the socket back from XCB is all XNextRequest does besides answering.
  (void)XNextRequest(d);
}

void sync(Display* d) {
  XSync(d, False);
  g_xcb_may_hold = false;
}

void take_read_events(Display* d) {
  // With events queued Xlib would not read; the call after they are handled does.
  if (!g_xcb_may_hold || XEventsQueued(d, QueuedAlready) > 0) return;
  g_xcb_may_hold = false;
  (void)XEventsQueued(d, QueuedAfterReading);
}

// A lost connection ends the process through the I/O error handler (x11_connection.cpp),
// which Xlib calls on the read that finds the socket closed.
void read_connection(Display* d) {
  if (XEventsQueued(d, QueuedAlready) > 0) return;
  g_xcb_may_hold = false;
  (void)XEventsQueued(d, QueuedAfterReading);
}

bool wait_readable(Display* d, int timeout_ms) {
  pollfd p{ConnectionNumber(d), POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  read_connection(d);
  return true;
}

}  // namespace x11
