// The seams of the caret (caret.cpp) with the pump, painting and window destruction.
// The caret blinks from the pump: no timer message of its own, so a program's timers
// and its message order stay what they would be without one.
#pragma once

#include <cstdint>

#include "platform/api/windows.h"

namespace user {

// Called by the pump before it looks for a message and before it sleeps: blinks when
// due; returns ms until the next blink, -1 for none.
int64_t caret_blink(uint64_t now);
// BeginPaint hides the caret of the window being painted and EndPaint shows it again,
// so that painting over it never leaves half a caret behind.
void caret_before_paint(HWND h);
void caret_after_paint(HWND h);
// A window goes: its caret with it.
void caret_forget_window(HWND h);

}  // namespace user
