// The descent's part of the backend's contract (backend.h includes it): what lies under
// a point of the screen, and another program's window's rectangle. The pointer query
// asks, in its own round trip, the questions of the next look (x11_pointer.cpp).
#pragma once

#include "platform/api/windows.h"

namespace x11 {

using Xid = unsigned long;

// What lies under a root position, found by descending from `start` (the root's child
// from query_pointer, or 0 to ask the server again): one of our windows (from the
// backend's own map) or the frame holding one; a window inside another program's
// managed client (a window on the path carries WM_STATE); the decoration of a frame
// (no window on the path carries WM_STATE); or the root.
struct Hit {
  enum Kind { kNone, kRoot, kOwn, kClient, kFrame } kind = kNone;
  Xid window = 0;  // kOwn: our top-level; kClient: the client window (WM_STATE) or
                   // the deepest window inside it; kFrame: the framed client
  RECT client{};   // kClient, kFrame: that window's rectangle on the root
};
Hit window_at(int root_x, int root_y, Xid start);
// A foreign window's rectangle on the root; false when it is gone.
bool foreign_rect(Xid w, RECT* rect);

// For the pointer query. It drops what the last query asked ahead and no look read;
// asks, before its own request, about the path the last look found (nothing when there
// is none); and gives its answer, for the look at that position to read.
void drop_look_ahead();
void ask_ahead();
void pointer_answered(int root_x, int root_y, Xid root_child);

}  // namespace x11
