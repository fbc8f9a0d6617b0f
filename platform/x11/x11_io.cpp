// The connection's traffic, both ways. Xlib, asked whether events have come, reads the
// socket every time, and with nothing there that read fails (EAGAIN): XPending, XFlush,
// the first Xlib request after requests sent through XCB, and every reply Xlib waits for
// end that way, several times a tick. So the backend reads the connection itself,
// through XCB: the socket only when poll() has said it is readable, once, and what XCB
// read meanwhile (while waiting for a reply) without a read at all. What is read is
// handed to Xlib's queue in the order it came, events queued and errors to the error
// handler, so that the rest of the backend goes on taking events through Xlib. Sending
// writes Xlib's buffered requests without reading.
#include "platform/x11/x11_io.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlibint.h>
#undef min  // Xlibint.h's, which the C++ library's would meet
#undef max
#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_reply.h"

namespace x11 {

void send_buffered(Display* d) {
  LockDisplay(d);
  _XSend(d, nullptr, 0);  // an empty buffer sends nothing and makes no system call
  UnlockDisplay(d);
}

void xlib_takes_back(Display* d) {
  // Taking the socket back is all XNextRequest does besides answering.
  (void)XNextRequest(d);
}

void sync(Display* d) {
  // GetInputFocus, as XSync asks, but waited for through XCB: Xlib's own wait reads the
  // socket again after the reply, with nothing left there. Sending it makes Xlib write
  // what it holds first, so the reply comes after the answers to all of it.
  xcb_connection_t* c = XGetXCBConnection(d);
  reply(c, xcb_get_input_focus_reply, xcb_get_input_focus(c));
  xlib_takes_back(d);
  take_read_events(d);  // the errors and events read on the way, to Xlib's queue
}

namespace {

// The full request number of an answer that carries its low 32 bits: the latest one
// sent that ends in them.
uint64_t widen(Display* d, uint32_t low) {
  const uint64_t sent = X_DPY_GET_REQUEST(d);
  uint64_t full = (sent & ~uint64_t{0xffffffff}) | low;
  if (full > sent && full >= (uint64_t{1} << 32)) full -= uint64_t{1} << 32;
  return full;
}

// Hands one answer read by XCB to Xlib. Xlib numbers an event after the last request it
// knows was read, and takes an event older than that for one 65536 requests newer; the
// events read while waiting for a reply are older than the reply, so each is handed over
// with its own request number as the last one read, and the newest number is restored
// after.
void hand_over(Display* d, Reply<xcb_generic_event_t> answer) {
  xcb_generic_event_t* e = answer.get();
  LockDisplay(d);
  const uint64_t before = X_DPY_GET_LAST_REQUEST_READ(d);
  X_DPY_SET_LAST_REQUEST_READ(d, widen(d, e->full_sequence));
  if (e->response_type == 0) {
    _XError(d, reinterpret_cast<xError*>(e));
  } else {
    // XCB keeps the full sequence number after the first 32 bytes; the wire form Xlib
    // decodes has a long event's data there.
    if ((e->response_type & 0x7f) == XCB_GE_GENERIC) {
      auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(e);
      if (ge->length) std::memmove(&ge->full_sequence, ge + 1, size_t{ge->length} * 4);
    }
    _XEnq(d, reinterpret_cast<xEvent*>(e));
  }
  if (X_DPY_GET_LAST_REQUEST_READ(d) < before) X_DPY_SET_LAST_REQUEST_READ(d, before);
  UnlockDisplay(d);
}

}  // namespace

void take_read_events(Display* d) {
  xcb_connection_t* c = XGetXCBConnection(d);
  while (Reply<xcb_generic_event_t> e{xcb_poll_for_queued_event(c)}) hand_over(d, std::move(e));
}

void read_connection(Display* d) {
  xcb_connection_t* c = XGetXCBConnection(d);
  take_read_events(d);
  // With XCB's queue empty this reads the socket once; poll() said there is something,
  // so the read finds it (it may be only part of an event: the rest wakes poll() again).
  if (Reply<xcb_generic_event_t> e{xcb_poll_for_event(c)}) hand_over(d, std::move(e));
  if (xcb_connection_has_error(c)) {
    LockDisplay(d);
    _XIOError(d);  // ends the process (x11_connection.cpp)
    UnlockDisplay(d);
  }
  take_read_events(d);
}

bool wait_readable(Display* d, int timeout_ms) {
  pollfd p{ConnectionNumber(d), POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  read_connection(d);
  return true;
}

}  // namespace x11
