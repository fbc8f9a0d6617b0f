// The compositor's pixels for the desktop under Xwayland; see captured_pixels.h. The
// Wayland connection is opened on the first read of the desktop and served by the
// message pump's one poll() from then on; when it is lost the pump forgets it and the
// reads answer CLR_INVALID, while the X side goes on as before. A read waits for its
// capture in the pump's await, which serves the X connection meanwhile (pings are
// answered) but dispatches no message, within a bound that leaves room in a tick.
#include "platform/gdi/captured_pixels.h"

#include <cstdlib>

#include "platform/wayland/screen_capture.h"
#include "platform/x11/backend.h"

namespace gdi {

namespace {

PumpHooks g_pump;
unsigned g_source = 0;

// The longest a read waits for the compositor: inside the tick's 100 ms, with room for
// the rest of the tick. A capture that comes later is not used.
constexpr int kReadBoundMs = 80;

void forget_lost_connection() {
  if (!wayland::connected() && g_source) {
    if (g_pump.remove) g_pump.remove(g_source);
    g_source = 0;
  }
}

void serve() {
  wayland::dispatch();
  forget_lost_connection();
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
  wayland::ask_pixel(static_cast<int>(root_x), static_cast<int>(root_y));
  if (g_pump.await) g_pump.await(wayland::pixel_answered, kReadBoundMs);
  COLORREF c = wayland::take_pixel();
  forget_lost_connection();
  return c;
}

}  // namespace gdi
