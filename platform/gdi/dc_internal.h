// Device contexts as the window core makes them: GetDC, GetWindowDC, BeginPaint and
// their releases live in platform/user and call these to create and free the DC
// objects that the rest of GDI draws with.
#pragma once

#include "platform/api/windows.h"

namespace gdi {

// A DC drawing on `drawable` (an X window id) in client coordinates. `clip` is the
// client-relative rectangle drawing and pixel reads are limited to (the update region
// for a paint DC, the client rectangle otherwise); `client_on_screen` places the client
// area on the root. A drawable other than the root is used in its own coordinates (the
// X window is the client area); for the root, client (0, 0) lies at client_on_screen's
// top-left. GetPixel reads the drawable itself, one request a read (see dc.cpp), and
// answers CLR_INVALID outside `clip` and off every monitor without asking the server.
// A `paint` DC (BeginPaint's) of one of our windows holds what is drawn through it
// until it is released, and then sends only what changes the window
// (platform/x11/x11_frame.h); any other draws at once.
HDC create_window_dc(HWND hwnd, unsigned long drawable, const RECT& clip,
                     const RECT& client_on_screen, bool own, bool paint = false);
void destroy_window_dc(HDC dc);
HWND window_of_dc(HDC dc);  // NULL for a DC that is not a window DC

// Live GDI objects of the process that the program made: brushes, pens, fonts and
// device contexts, stock objects excluded (what GetGuiResources(GR_GDIOBJECTS) reports).
int live_object_count();

// The X cursor for a cursor handle (created on first use and kept for the process: do
// not free it); 0 for NULL or a bad handle.
unsigned long native_cursor(HCURSOR cursor);
// An icon's pixels as 0xAARRGGBB rows, for _NET_WM_ICON; false for a bad handle and for
// the standard cursors, which are X font cursors without pixels of ours.
bool icon_pixels(HICON icon, int* width, int* height, const uint32_t** argb);

}  // namespace gdi
