// The seam between the pump and painting (paint.cpp). The queue hands out WM_PAINT
// last, made on demand for the first visible window needing paint rather than posted;
// DispatchMessage counts a window's validations around its WM_PAINT handler so that a
// handler that validates nothing is not asked again at once, for ever.
#pragma once

#include "platform/api/windows.h"
#include "platform/model/message_queue.h"

namespace user {

// The WM_PAINT for the first window in z-order (top-levels in creation order, then
// their children) that needs paint and passes `filter`; false when none does.
bool paint_message(const MessageFilter& filter, MSG* out);
// BeginPaint and ValidateRect calls made for `hwnd` so far (0 for a window that is gone).
unsigned validations_of(HWND hwnd);
// After a WM_PAINT handler: validates the window when the handler made no validation
// since `validations_before`; whatever a handler that did validate invalidated
// afterwards is kept.
void validate_after_paint(HWND hwnd, unsigned validations_before);
// A window's WS_VISIBLE bit or its place in the family changed: a window needing
// paint that was hidden may be visible now.
void visibility_changed();

}  // namespace user
