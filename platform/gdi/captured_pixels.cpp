// The compositor's pixels for the desktop under Xwayland; see captured_pixels.h. The
// Wayland connection is opened on the first read of the desktop and served by the
// message pump's one poll() from then on; when it is lost the pump forgets it and the
// reads answer CLR_INVALID, while the X side goes on as before.
#include "platform/gdi/captured_pixels.h"

#include <cstdlib>

#include "platform/wayland/screen_capture.h"
#include "platform/x11/backend.h"

namespace gdi {

namespace {

PumpHooks g_pump;
unsigned g_source = 0;

void forget_source() {
  if (g_source && g_pump.remove) g_pump.remove(g_source);
  g_source = 0;
}

void serve() {
  wayland::dispatch();
  if (!wayland::connected()) forget_source();
}

bool open_connection() {
  static bool tried = false;
  if (tried) return wayland::connected();
  tried = true;
  if (!wayland::connect()) return false;
  if (g_pump.add) g_source = g_pump.add(wayland::connection_fd(), serve);
  return true;
}

}  // namespace

void set_pump_hooks(PumpHooks hooks) { g_pump = hooks; }

bool on_xwayland() {
  static const bool yes = [] {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display && x11::connect() && x11::outputs_are_xwayland();
  }();
  return yes;
}

COLORREF captured_pixel(long root_x, long root_y) {
  if (!on_xwayland() || !open_connection()) return CLR_INVALID;
  COLORREF c = wayland::read_pixel(static_cast<int>(root_x), static_cast<int>(root_y));
  if (!wayland::connected()) forget_source();
  return c;
}

}  // namespace gdi
