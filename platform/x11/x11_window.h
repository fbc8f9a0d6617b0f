// What the rest of the backend asks of our windows' part (x11_window.cpp): the map of our
// windows and their frames, the frame extents, and the time of the latest event.
#pragma once

#include <X11/Xlib.h>

#include "platform/x11/backend.h"

namespace x11 {

// Our top-level window that a window manager's frame holds (from ReparentNotify).
void remember_frame(Xid top_level, Xid frame);
Xid own_top_level_in_frame(Xid frame);
Xid top_level_of(Xid w);  // our top-level for one of our X windows, else 0
Time last_event_time();
void note_event_time(Time t);
bool read_frame_extents(Xid w, RECT* ext);  // _NET_FRAME_EXTENTS as left, top, right, bottom

}  // namespace x11
