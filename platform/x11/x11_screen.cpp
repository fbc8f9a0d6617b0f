// The monitors, from RandR's monitor list (so `xrandr --setmonitor` splits one screen
// into several), each with its work area: the window manager's _NET_WORKAREA, which
// spans all monitors, cut down to the monitor.
#include "platform/x11/x11_screen.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/model/coords.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_property.h"

namespace x11 {

namespace {
std::vector<Monitor> g_monitors;
bool g_known = false;

// EWMH gives four CARDINALs (x, y, width, height) per desktop; the current desktop's
// are used. Any client can set both properties to anything: the index is checked
// against the count actually read, never computed from it.
constexpr unsigned long kMaxDesktops = 1024;

bool work_area(RECT* out) {
  const Atoms& a = atoms();
  Property p;
  unsigned long desktop = 0;
  if (read_property(root(), a.net_current_desktop, XA_CARDINAL, 32, 1, 1, &p)) desktop = p.items[0];
  if (!read_property(root(), a.net_workarea, XA_CARDINAL, 32, 4, 4 * kMaxDesktops, &p))
    return false;
  const unsigned long desktops = p.items.size() / 4;
  const size_t i = desktop < desktops ? static_cast<size_t>(desktop) * 4 : 0;
  // Positions as signed 32-bit values, sizes unsigned; in 64-bit longs no sum wraps.
  const long x = static_cast<int32_t>(p.items[i]), y = static_cast<int32_t>(p.items[i + 1]);
  *out = RECT{x, y, x + static_cast<long>(p.items[i + 2]), y + static_cast<long>(p.items[i + 3])};
  return true;
}
}  // namespace

RECT screen_rect() {
  Display* d = display();
  if (!d) return RECT{};
  return RECT{0, 0, DisplayWidth(d, screen()), DisplayHeight(d, screen())};
}

void refresh_monitors() {
  g_known = true;
  g_monitors.clear();
  Display* d = display();
  if (!d) return;
  if (randr_event_base() >= 0) {
    int n = 0;
    count_round_trip();
    XRRMonitorInfo* m = XRRGetMonitors(d, root(), True, &n);
    // Any client can add a monitor (xrandr --setmonitor) anywhere: each is clipped to
    // the root, and one with nothing left on the screen is dropped, so that placing a
    // window on a monitor always places it on the screen.
    for (int i = 0; m && i < n; ++i) {
      const long x = m[i].x, y = m[i].y;
      RECT r = user::intersect(
          RECT{x, y, x + std::max(0, m[i].width), y + std::max(0, m[i].height)}, screen_rect());
      if (!user::is_empty(r)) g_monitors.push_back({r, r, m[i].primary != 0});
    }
    if (m) XRRFreeMonitors(m);
  }
  if (g_monitors.empty()) g_monitors.push_back({screen_rect(), screen_rect(), true});
  bool any_primary = false;
  for (auto& mon : g_monitors) any_primary = any_primary || mon.primary;
  if (!any_primary) g_monitors.front().primary = true;
  RECT work;
  if (work_area(&work)) {
    for (auto& mon : g_monitors) {
      RECT w = user::intersect(mon.rect, work);
      mon.work = user::is_empty(w) ? mon.rect : w;
    }
  }
}

void monitors_changed() { g_known = false; }

const std::vector<Monitor>& monitors() {
  if (!g_known) refresh_monitors();
  return g_monitors;
}

}  // namespace x11

namespace x11 {

// Xwayland names its RandR outputs XWAYLAND0, XWAYLAND1, ...; a server with any other
// output is not (or not only) Xwayland. Asked once: a server does not change its nature.
bool outputs_are_xwayland() {
  static int known = -1;
  if (known >= 0) return known == 1;
  known = 0;
  Display* d = display();
  if (!d || randr_event_base() < 0) return false;
  count_round_trip();
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, root());
  if (!res) return false;
  bool all = res->noutput > 0;
  // The names are the server's: compared within the length it gives, nothing more.
  for (int i = 0; all && i < res->noutput && i < 64; ++i) {
    count_round_trip();
    XRROutputInfo* info = XRRGetOutputInfo(d, res, res->outputs[i]);
    all = info && info->name && info->nameLen >= 8 && std::string(info->name, 8) == "XWAYLAND";
    if (info) XRRFreeOutputInfo(info);
  }
  XRRFreeScreenResources(res);
  known = all ? 1 : 0;
  return all;
}

}  // namespace x11
