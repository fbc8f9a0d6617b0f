// The owner of what XCB hands back: a reply, an error or an event is one block from
// malloc that the receiver frees. Reply frees it on every way out of a scope, and
// reply() waits for the answer to a request sent before, dropping an error that came in
// its place (every caller here takes an error for "no answer": a window gone, a point
// off the screen), and notes that XCB may have read events on the way (x11_io.h).
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "platform/x11/x11_io.h"

namespace x11 {

struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeBlock>;

// The reply to `cookie`, by its request's reply function (xcb_get_property_reply and the
// like); null when an error came in its place.
template <typename T, typename Cookie>
Reply<T> reply(xcb_connection_t* c, T* (*get)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
               Cookie cookie) {
  xcb_generic_error_t* error = nullptr;
  Reply<T> r(get(c, cookie, &error));
  std::free(error);
  xcb_waited();
  return r;
}

}  // namespace x11
