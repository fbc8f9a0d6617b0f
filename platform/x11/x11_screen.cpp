// The monitors, from RandR's monitor list (so `xrandr --setmonitor` splits one screen
// into several), each with its work area: the window manager's _NET_WORKAREA, which
// spans all monitors, cut down to the monitor.
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include "platform/user/coords.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"

namespace x11 {

namespace {
std::vector<Monitor> g_monitors;
bool g_known = false;

bool work_area(RECT* out) {
  Display* d = display();
  const Atoms& a = atoms();
  long desktop = 0;
  Atom actual;
  int format;
  unsigned long n, left;
  unsigned char* data = nullptr;
  count_round_trip();
  if (XGetWindowProperty(d, root(), a.net_current_desktop, 0, 1, False, XA_CARDINAL, &actual,
                         &format, &n, &left, &data) == Success &&
      data) {
    if (n == 1) desktop = reinterpret_cast<long*>(data)[0];
    XFree(data);
  }
  data = nullptr;
  count_round_trip();
  if (XGetWindowProperty(d, root(), a.net_workarea, 0, 1024, False, XA_CARDINAL, &actual, &format,
                         &n, &left, &data) != Success ||
      !data)
    return false;
  auto* v = reinterpret_cast<long*>(data);
  bool ok = n >= 4;
  if (ok) {
    size_t i = (static_cast<size_t>(desktop) * 4 + 4 <= n) ? static_cast<size_t>(desktop) * 4 : 0;
    *out = RECT{v[i], v[i + 1], v[i] + v[i + 2], v[i + 1] + v[i + 3]};
  }
  XFree(data);
  return ok;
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
    for (int i = 0; m && i < n; ++i) {
      RECT r{m[i].x, m[i].y, m[i].x + m[i].width, m[i].y + m[i].height};
      g_monitors.push_back({r, r, m[i].primary != 0});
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

const std::vector<Monitor>& monitors() {
  if (!g_known) refresh_monitors();
  return g_monitors;
}

}  // namespace x11
