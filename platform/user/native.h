// The seam between the window core (platform/user) and drawing (platform/gdi): what
// GDI needs to know about a window to make a device context for it. X-free: native
// ids are plain integers (X window, pixmap and cursor ids).
//
// Which window is which, as WindowFromPoint finds them and native_target describes
// them (GetDC, ScreenToClient and GetPixel must agree on this):
// - One of our windows: its own X window; client coordinates are that X window's
//   coordinates (our child windows have no non-client area).
// - Another program's window: WindowFromPoint descends from the root to the deepest X
//   window under the point. If some window on that path carries WM_STATE (it is a
//   managed client, or inside one), the deepest window is the answer and its whole X
//   window is its client area. If none does, the point is on the window manager's
//   decoration (title bar, border): the answer is the framed program's client window,
//   so the point lies outside its client area (ScreenToClient gives, say, a negative
//   y) and GetPixel answers CLR_INVALID. A root child with no managed client inside
//   (another program's override-redirect popup) is client area throughout.
// - The desktop (the root, or a NULL window for GetDC): client coordinates are API
//   screen coordinates (origin: the primary monitor's top-left), so client (0, 0) is
//   the root position of that corner and `clip` covers exactly the root.
#pragma once

#include "platform/api/windows.h"

namespace user {

struct NativeTarget {
  unsigned long drawable = 0;  // X window id; 0 when the window is gone
  bool own = false;            // one of our windows
  // Where client (0, 0) lies on the root is (client_on_screen.left, .top); the
  // rectangle is the client area in root coordinates (pixels). For the desktop it is
  // the root's size placed at the primary monitor's corner, and may pass the root's
  // right and bottom edges: `clip` says what is really there.
  RECT client_on_screen{};
  RECT clip{};  // client coordinates that exist: a DC is limited to them
};

// Fills `out` for `hwnd`; false when the window no longer exists. Cheap for our own
// windows; for another program's window it reuses what WindowFromPoint learnt while
// handling the same message, else asks the server (one round trip).
bool native_target(HWND hwnd, NativeTarget* out);

// Our window behind an X window id, or NULL.
HWND hwnd_from_native(unsigned long xid);

}  // namespace user
