// Pixels that X cannot give: under Xwayland the X server holds the contents of X
// windows only, so a read of the desktop, or of a point no X window covers (a
// Wayland-native window, the compositor's own decorations), comes from a 1x1 capture
// by the compositor (platform/wayland) where it offers one. The window core's side of
// that seam: when to use it, and the Wayland socket served by the message pump.
#pragma once

#include "platform/api/windows.h"

namespace gdi {

// Running on Xwayland (WAYLAND_DISPLAY set and every RandR output Xwayland's): reads of
// the desktop go to the compositor. Decided once, on the first call.
bool on_xwayland();
// The colour the compositor shows at a root position (Xwayland's root coordinates are
// the compositor's logical layout), CLR_INVALID where it offers no capture, does not
// answer in time, or has gone. The Wayland connection is opened on the first call.
COLORREF captured_pixel(long root_x, long root_y);
// Once a mirror of the compositor's monitors has a frame, what it shows at a root
// position is the truth for every point, X windows included (X knows nothing of a
// Wayland window stacked above one): true with that colour; false while there is no
// frame, and X is asked.
bool mirrored_pixel(long root_x, long root_y, COLORREF* out);

}  // namespace gdi
