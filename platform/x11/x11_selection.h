// The selections' events, for the event handlers (x11_selection.cpp).
#pragma once

#include <X11/Xlib.h>

#include "platform/x11/backend.h"

namespace x11 {

void handle_selection_request(const XSelectionRequestEvent& ev);
void handle_selection_clear(const XSelectionClearEvent& ev);

}  // namespace x11
