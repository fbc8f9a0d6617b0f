// Reading window properties, which any client can set to anything: on the root (the
// work area, the current desktop, the manager's check window), on other programs'
// windows (WM_STATE) and on our own (_NET_FRAME_EXTENTS, a selection's transfer). Every
// read goes through read_property, which checks the type, the format and the count
// before any element is looked at.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace x11 {

struct Property {
  Atom type = None;                  // the type it actually has
  std::vector<unsigned long> items;  // format 16 or 32: the elements, zero-extended
  std::string bytes;                 // format 8: the bytes
};

// Reads `prop` of `w` (one round trip, counted; errors for a vanished window trapped).
// True only when the property exists with the type `type` (AnyPropertyType: any type)
// and the format `format`, and holds from `min_count` to `max_count` elements; more
// than `max_count` is refused rather than cut. `remove` deletes it once read.
bool read_property(Window w, Atom prop, Atom type, int format, unsigned long min_count,
                   unsigned long max_count, Property* out, bool remove = false);

// The same read in two halves, so that the reply can travel with a later round trip:
// request_property sends the request without waiting; collect_property takes the reply
// (waiting only if it has not come yet) and applies read_property's checks.
struct PendingProperty {
  unsigned int sequence = 0;
  bool sent = false;
};
PendingProperty request_property(Window w, Atom prop, Atom type, int format,
                                 unsigned long max_count);
bool collect_property(PendingProperty* pending, Atom type, int format, unsigned long min_count,
                      unsigned long max_count, Property* out);

// Whether `w` has `prop` at all, of any type (reads no data); false when `w` is gone.
// `gone` (optional) tells a vanished window from a missing property.
bool has_property(Window w, Atom prop, bool* gone = nullptr);

}  // namespace x11
