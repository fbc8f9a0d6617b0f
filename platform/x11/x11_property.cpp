// The checked property read of x11_property.h.
#include "platform/x11/x11_property.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_reply.h"

namespace x11 {

namespace {

// The length asked for, in 32-bit units: enough for max_count elements of the format
// and one more, so that a longer property shows as bytes left over.
unsigned long units_for(int format, unsigned long max_count) {
  return (max_count * static_cast<unsigned long>(format) + 31) / 32 + 1;
}

// read_property's checks on what the server answered; `data` holds the elements as
// Xlib hands them (16-bit items as shorts, 32-bit ones as longs) when `xlib_layout`,
// else as on the wire (xcb: 32-bit items as 32 bits).
bool accept(Atom actual, int actual_format, unsigned long n, unsigned long left,
            const unsigned char* data, bool xlib_layout, Atom type, int format,
            unsigned long min_count, unsigned long max_count, Property* out) {
  bool ok = data && actual != None && (type == AnyPropertyType || actual == type) &&
            actual_format == format && left == 0 && n >= min_count && n <= max_count;
  if (!ok) return false;
  out->type = actual;
  out->items.clear();
  out->bytes.clear();
  if (format == 8) {
    out->bytes.assign(reinterpret_cast<const char*>(data), n);
  } else if (format == 16) {
    const auto* v = reinterpret_cast<const unsigned short*>(data);
    out->items.assign(v, v + n);
  } else if (xlib_layout) {
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < n; ++i) out->items.push_back(v[i] & 0xFFFFFFFFul);
  } else {
    const auto* v = reinterpret_cast<const uint32_t*>(data);
    out->items.assign(v, v + n);
  }
  return true;
}

}  // namespace

bool read_property(Window w, Atom prop, Atom type, int format, unsigned long min_count,
                   unsigned long max_count, Property* out, bool remove) {
  Display* d = display();
  if (!d || !w || !out) return false;
  Atom actual = None;
  int actual_format = 0;
  unsigned long n = 0, left = 0;
  unsigned char* data = nullptr;
  const unsigned long units = units_for(format, max_count);
  count_round_trip();
  ErrorTrap trap;
  int status = XGetWindowProperty(d, w, prop, 0, static_cast<long>(units), remove ? True : False,
                                  type, &actual, &actual_format, &n, &left, &data);
  bool ok = status == Success && accept(actual, actual_format, n, left, data, true, type, format,
                                        min_count, max_count, out);
  if (data) XFree(data);
  return ok;
}

PendingProperty request_property(Window w, Atom prop, Atom type, int format,
                                 unsigned long max_count) {
  PendingProperty p;
  Display* d = display();
  if (!d || !w || !prop) return p;
  xcb_connection_t* c = XGetXCBConnection(d);
  xcb_get_property_cookie_t cookie = xcb_get_property(
      c, 0, static_cast<xcb_window_t>(w), static_cast<xcb_atom_t>(prop),
      static_cast<xcb_atom_t>(type), 0, static_cast<uint32_t>(units_for(format, max_count)));
  p.sequence = cookie.sequence;
  p.sent = true;
  return p;
}

bool collect_property(PendingProperty* pending, Atom type, int format, unsigned long min_count,
                      unsigned long max_count, Property* out) {
  Display* d = display();
  if (!d || !pending || !pending->sent || !out) return false;
  pending->sent = false;  // a reply is taken once
  xcb_get_property_cookie_t cookie{pending->sequence};
  auto r = reply(XGetXCBConnection(d), xcb_get_property_reply, cookie);
  if (!r) return false;  // a vanished window: no property
  const int length = xcb_get_property_value_length(r.get());
  const unsigned long n = r->format ? static_cast<unsigned long>(length) / (r->format / 8u) : 0;
  // The count the server claims must agree with the bytes it sent.
  bool ok = length >= 0 && n == r->value_len &&
            accept(r->type, r->format, n, r->bytes_after,
                   static_cast<const unsigned char*>(xcb_get_property_value(r.get())), false, type,
                   format, min_count, max_count, out);
  return ok;
}

bool has_property(Window w, Atom prop, bool* gone) {
  Display* d = display();
  if (gone) *gone = true;
  if (!d || !w) return false;
  Atom actual = None;
  int format = 0;
  unsigned long n = 0, left = 0;
  unsigned char* data = nullptr;
  count_round_trip();
  int status = XGetWindowProperty(d, w, prop, 0, 0, False, AnyPropertyType, &actual, &format, &n,
                                  &left, &data);
  if (data) XFree(data);
  if (status != Success) return false;
  if (gone) *gone = false;
  return actual != None;
}

}  // namespace x11
