// The seam between the window core (platform/user) and drawing (platform/gdi): what
// GDI needs to know about a window to make a device context for it. X-free: native
// ids are plain integers (X window, pixmap and cursor ids).
#pragma once

#include "platform/api/windows.h"

namespace user {

// What a device context of `hwnd` draws on or reads from. For one of our windows the
// drawable is its own X window; for another program's window (as WindowFromPoint finds
// it) it is that program's X client window; for the desktop (NULL or the root) the root.
struct NativeTarget {
  unsigned long drawable = 0;  // X window id; 0 when the window is gone
  bool own = false;            // one of our windows
  RECT client_on_screen{};     // the client area in root coordinates (pixels)
};

// Fills `out` for `hwnd`; false when the window no longer exists. Cheap for our own
// windows; for another program's window it may reuse what WindowFromPoint just learnt.
bool native_target(HWND hwnd, NativeTarget* out);

// Our window behind an X window id, or NULL.
HWND hwnd_from_native(unsigned long xid);

}  // namespace user
