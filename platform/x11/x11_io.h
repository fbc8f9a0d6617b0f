// The connection's traffic, both ways (x11_io.cpp): sending what is buffered, taking
// events and errors into Xlib's queue, and syncing with the server.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// Writes what Xlib has buffered for the server (one write), then reads once, taking what
// XCB holds and what has come (XFlush).
void send_buffered(Display* d);
// XCB waited for a reply (reply() in x11_reply.h says so): what it read on the way is in
// its queue, not Xlib's, until Xlib next reads.
void xcb_waited();
// After such a wait, with nothing queued: Xlib takes what XCB read, in one read of the
// socket, which may find nothing more. Else no system call.
void take_read_events(Display* d);
// Reads the socket once, for when poll() said it is readable; a lost connection ends the
// process through the I/O error handler.
void read_connection(Display* d);
// Waits up to `timeout_ms` for the socket and reads it once when it is readable; true
// when it was.
bool wait_readable(Display* d, int timeout_ms);
// After requests sent through XCB: Xlib takes the connection back at once, which costs
// no system call (left to its next request, it would do so then).
void xlib_takes_back(Display* d);
// XSync: one round trip, after which every error of the requests before it has reached
// the error handler and every event is in Xlib's queue.
void sync(Display* d);

}  // namespace x11
