// The window core's side of the backend's event contract (platform/x11/events.h): one
// handler per kind of event, each in the file that owns what it changes, and the sink
// that the pump hands to x11::dispatch_events, which calls them.
#pragma once

#include "platform/x11/events.h"

namespace user {

using x11::KeyInput;
using x11::PointerInput;

void on_pointer(const PointerInput& in);                           // input.cpp
void on_key(const KeyInput& in);                                   // input.cpp
void on_expose(unsigned long window, const RECT& area);            // paint.cpp
void on_configure(unsigned long window);                           // geometry.cpp
void on_frame_extents(unsigned long window, const RECT& extents);  // geometry.cpp
void on_focus_in(unsigned long window);                            // focus.cpp
void on_focus_out(unsigned long window);                           // focus.cpp
void on_events_drained();                                          // focus.cpp
void on_close_request(unsigned long window);                       // defproc.cpp
void on_wm_state(unsigned long window);                            // defproc.cpp
void on_unmapped(unsigned long window);                            // defproc.cpp

// The handlers above as the backend's EventSink.
x11::EventSink& event_sink();

}  // namespace user
