// The pointer's part of the backend's contract (backend.h includes it): the pointer's
// position and buttons, the grabs of the pointer and the keyboard, cursors.
#pragma once

#include "platform/api/windows.h"

namespace x11 {

using Xid = unsigned long;

// One XQueryPointer on the root: the position and the root's child under it. With
// `look_ahead`, for a window_at of the position that follows, the same round trip also
// asks again about the windows the last window_at went through.
bool query_pointer(int* root_x, int* root_y, Xid* child, unsigned* mouse_keys,
                   bool look_ahead = false);
bool grab_pointer(Xid w, unsigned long cursor);
void ungrab_pointer();
void change_grab_cursor(unsigned long cursor);
// Every key to us while a menu is open, whichever window has the X focus (our key
// events are reported as usual); false when another program holds the keyboard.
bool grab_keyboard(Xid w);
void ungrab_keyboard();
void define_cursor(Xid w, unsigned long cursor);
unsigned long blank_cursor();  // shows no cursor at all (SetCursor(NULL))
void warp_pointer(int root_x, int root_y);
unsigned double_click_time();

}  // namespace x11
