// The seams of mouse and keyboard input (input.cpp) with the pump, focus, the pointer
// and window destruction. Where a mouse message goes is judged when the pump takes it
// from the queue, not when X reported the event; GetKeyState answers for the message
// being handled, so the key state moves on when the pump hands out a key or button
// message.
#pragma once

#include "platform/api/windows.h"

namespace user {

// The pump took `m` from the queue: the key and button state follows it, as on Windows,
// rather than X's reports.
void note_retrieved(const MSG& m);
// The pump is about to look for a message: queued mouse messages go where the capture
// says now. A handler that releases the capture sends the presses queued behind its
// release to the window under the pointer (X delivered them to our grab window
// meanwhile), and one that takes it gets the moves already queued. Behind a press
// still waiting, no message is dropped: the press's handler may yet take the capture
// for them.
void reroute_queued_mouse();
// Whether the capture holds a pointer grab (a drag that began in our window, a button
// still down): losing the activation to another program then keeps the capture.
bool capture_grabbed();
// A window goes: the capture is released when it or a child holds it; its clicks and
// typed characters are forgotten.
void release_capture_of(HWND h);
void input_forget_window(HWND h);
// The buttons the server says are down now (MK_*), as a pointer query learnt them (the
// probe's tick asks ten times a second). A button up whose release we never had (over
// another program, our grab taken from us, no event would tell us until the pointer
// comes back) ends a captured drag as that release would have.
void note_server_buttons(unsigned mouse_keys, int root_x, int root_y);
// The program asked where the pointer is (GetCursorPos): under a pointer grab, that
// question is what lets the server report the next motion (input.cpp, motion hints).
void note_pointer_asked();
// A motion hint left to the program's questions is re-armed once the program has
// stopped asking: the pump re-arms it when due each time it looks for a message, and
// sleeps no longer than until then (milliseconds, 0 when due, -1 when no hint waits).
int64_t motion_rearm_in(uint64_t now);
void rearm_motion_if_due(uint64_t now);

}  // namespace user
