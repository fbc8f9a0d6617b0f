// The events' part of the backend's contract (backend.h includes it): whether events
// are at hand, reading the socket when the pump's poll() says so, and handing them, one
// small handler per X event type, to the window core's EventSink (events.h).
#pragma once

#include "platform/x11/events.h"

namespace x11 {

// Events at hand: queued, or read from the socket already (while waiting for a reply;
// Xlib takes them in one read, which may find nothing more).
bool events_pending();
// The connection's socket showed readable in the pump's poll(): reads it once. True when
// events are at hand.
bool read_ready();
// For a caller that does not wait: events_pending, else whether the socket is readable
// now (a poll() that does not wait), reading it once if so.
bool poll_connection();
void dispatch_events(EventSink& sink);  // handles what is queued, reporting it to `sink`
// For a handler that awaits another connection's answer (the pump's await_answer):
// handles only the events that make no message, the window manager's pings (answered)
// and exposures (reported to `sink`, which notes them for the next paint), reading
// what has come; every other event stays queued, in order, for dispatch_events.
void answer_while_awaiting(EventSink& sink);

}  // namespace x11
