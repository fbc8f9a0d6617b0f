// The connection's traffic, both ways (x11_io.cpp): sending what is buffered, reading
// the socket when poll() says it is readable, and syncing with the server.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// Writes what Xlib has buffered for the server and reads nothing.
void send_buffered(Display* d);

// Reading the connection: through XCB, handing what it read to Xlib's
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

}  // namespace x11
