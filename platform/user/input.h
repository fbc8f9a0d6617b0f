// The seams of mouse and keyboard input (input.cpp) with the pump, focus, the pointer
// and window destruction. Where a mouse message goes is judged when the pump takes it
// from the queue, not when X reported the event; GetKeyState answers for the message
// being handled, so the key state moves on when the pump hands out a key or button
// message.
#pragma once

#include "platform/api/windows.h"

namespace user {

// The pump took `m` from the queue: the key and button state follows it.
void note_retrieved(const MSG& m);
// The pump is about to look for a message: queued mouse messages go where the capture
// says now (see input.cpp).
void reroute_queued_mouse();
// Whether the capture holds a pointer grab (a drag that began in our window, a button
// still down): losing the activation to another program then keeps the capture.
bool capture_grabbed();
// A window goes: the capture is released when it or a child holds it; its clicks and
// typed characters are forgotten.
void release_capture_of(HWND h);
void input_forget_window(HWND h);
// The buttons the server says are down now (MK_*), as a pointer query learnt them: a
// release that X gave to another program ends a captured drag.
void note_server_buttons(unsigned mouse_keys, int root_x, int root_y);

}  // namespace user
