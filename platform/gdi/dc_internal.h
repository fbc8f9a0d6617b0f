// Device contexts as the window core makes them: GetDC, GetWindowDC, BeginPaint and
// their releases live in platform/user and call these to create and free the DC
// objects that the rest of GDI draws with.
#pragma once

#include "platform/api/windows.h"

namespace gdi {

// A DC drawing on `drawable` (an X window id) in client coordinates. `clip` is the
// client-relative rectangle drawing and pixel reads are limited to (the update region
// for a paint DC, the client rectangle otherwise); `client_on_screen` places the client
// area on the root, for pixel reads through the screen.
HDC create_window_dc(HWND hwnd, unsigned long drawable, const RECT& clip,
                     const RECT& client_on_screen, bool own);
void destroy_window_dc(HDC dc);
HWND window_of_dc(HDC dc);  // NULL for a DC that is not a window DC

// Live GDI objects of the process that the program made: brushes, pens, fonts and
// device contexts, stock objects excluded (what GetGuiResources(GR_GDIOBJECTS) reports).
int live_object_count();

// The X cursor for a cursor handle (created on first use); 0 for NULL or a bad handle.
unsigned long native_cursor(HCURSOR cursor);
// An icon's pixels as 0xAARRGGBB rows, for _NET_WM_ICON; false for a bad handle.
bool icon_pixels(HICON icon, int* width, int* height, const uint32_t** argb);

}  // namespace gdi
