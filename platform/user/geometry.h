// Where our windows are (geometry.cpp): their X windows under the window manager's
// frames, their client and window rectangles in API screen coordinates, and hit testing.
// API screen coordinates have their origin at the primary monitor's top-left corner,
// which is not the X root's origin when a monitor lies left of or above it:
// root_offset() (monitors.h) converts.
#pragma once

#include "platform/api/windows.h"
#include "platform/user/window.h"

namespace user {

// Whether the window manager frames and places a top-level window of this style;
// popups without a caption or a sizing frame (menus, tips) are placed by us, exactly.
bool is_managed_style(DWORD style);
// The frame a managed top-level window of this style gets: the extents the manager last
// published for one of our windows of its kind (empty for an unmanaged style, and
// until the manager has framed a window of ours).
RECT frame_extents_for(DWORD style, DWORD ex_style);
// Sends a managed top-level window where `frame` says (screen coordinates, the size its
// client keeps) and notes, while its own extents are unknown, where it was meant to go.
void place_native(Window* w, const RECT& frame);
POINT client_origin_on_screen(const Window* w);  // API screen coordinates
RECT window_rect_on_screen(const Window* w);     // GetWindowRect
// Makes `w`'s X window where `w->rect` says (for a managed one, its frame as far as it
// is known), a child below its older siblings, and publishes its texts; `w->xid` stays
// 0 when that fails.
void create_native(Window* w);
void show_native(Window* w, bool show);  // maps or unmaps it
// Our deepest visible, enabled window at a screen point inside top-level `top`, as the
// mouse hit-tests it (HTTRANSPARENT passes through); NULL when outside.
HWND hit_test(Window* top, POINT screen);

}  // namespace user
