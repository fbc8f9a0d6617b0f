// Pixels that X cannot give: under Xwayland the X server holds the contents of X
// windows only, so a read of the desktop, or of a point no X window covers (a
// Wayland-native window, the compositor's own decorations), comes from a 1x1 capture
// by the compositor (platform/wayland) where it offers one. The window core's side of
// that seam: when to use it, and the Wayland socket served by the message pump.
#pragma once

#include "platform/api/windows.h"

namespace gdi {

// The message pump, a layer above, serves the compositor's connection: it hands these
// over as the program starts (platform/user/pump.cpp). `add` watches a socket whose
// callback only reads the compositor's events, in awaits too, and returns an id for
// `remove`; `await` waits for an answer as the pump's await_answer does. Without them
// (no pump) a read finds no answer.
struct PumpHooks {
  unsigned (*add)(int fd, void (*on_readable)()) = nullptr;
  void (*remove)(unsigned id) = nullptr;
  bool (*await)(bool (*answered)(), int timeout_ms) = nullptr;
};
void set_pump_hooks(PumpHooks hooks);

// Running on Xwayland (WAYLAND_DISPLAY set and every RandR output Xwayland's): reads of
// the desktop go to the compositor. Decided once, on the first call.
bool on_xwayland();
// The colour the compositor shows at a root position (Xwayland's root coordinates are
// the compositor's logical layout), CLR_INVALID where it offers no capture, does not
// answer in time, or has gone. The Wayland connection is opened on the first call.
COLORREF captured_pixel(long root_x, long root_y);

}  // namespace gdi
