// The checked property read of x11_property.h.
#include "platform/x11/x11_property.h"

#include <cstdint>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"

namespace x11 {

bool read_property(Window w, Atom prop, Atom type, int format, unsigned long min_count,
                   unsigned long max_count, Property* out, bool remove) {
  Display* d = display();
  if (!d || !w || !out) return false;
  Atom actual = None;
  int actual_format = 0;
  unsigned long n = 0, left = 0;
  unsigned char* data = nullptr;
  // The length is asked in 32-bit units: enough for max_count elements of the format
  // and one more, so that a longer property shows as bytes left over.
  const unsigned long units = (max_count * static_cast<unsigned long>(format) + 31) / 32 + 1;
  count_round_trip();
  ErrorTrap trap;
  int status = XGetWindowProperty(d, w, prop, 0, static_cast<long>(units), remove ? True : False,
                                  type, &actual, &actual_format, &n, &left, &data);
  bool ok = status == Success && data && actual != None &&
            (type == AnyPropertyType || actual == type) && actual_format == format && left == 0 &&
            n >= min_count && n <= max_count;
  if (ok) {
    out->type = actual;
    out->items.clear();
    out->bytes.clear();
    if (format == 8) {
      out->bytes.assign(reinterpret_cast<const char*>(data), n);
    } else if (format == 16) {
      // Xlib hands 16-bit items as shorts, 32-bit ones as longs (sign-extended).
      const auto* v = reinterpret_cast<const unsigned short*>(data);
      out->items.assign(v, v + n);
    } else {
      const auto* v = reinterpret_cast<const unsigned long*>(data);
      for (unsigned long i = 0; i < n; ++i) out->items.push_back(v[i] & 0xFFFFFFFFul);
    }
  }
  if (data) XFree(data);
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
