// The seams of activation and focus (focus.cpp) with input and window destruction.
#pragma once

#include "platform/api/windows.h"

namespace user {

// A disabled window whose owned window is up (a modal dialog) sends the user there: a
// click or the X focus on `top` activates the enabled window it owns.
void activate_enabled_popup(HWND top);
// `h` is being hidden or destroyed: a focus inside it moves up to its parent (for a
// child) or goes (for a top-level window), and an active top-level window hands the
// activation to its owner when the owner can take it.
void focus_forget_window(HWND h);

}  // namespace user
