// The monitors (RandR, with the manager's work area) as HMONITORs, the primary
// monitor's corner that API screen coordinates start from, and GetSystemMetrics.
#include "platform/user/monitors.h"

#include <algorithm>

#include "platform/gdi/gdi_objects.h"
#include "platform/model/coords.h"
#include "platform/model/icon_scale.h"
#include "platform/user/geometry.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {

namespace {
// Works in two coordinate systems: X reports monitors in root coordinates, while the API counts
// from the primary monitor's corner. Functions taking API coordinates add root_offset before
// comparing with the X rectangles, and those returning positions subtract it. Without a flagged
// primary the first monitor serves as one, and without monitors the offset is (0, 0).
const x11::Monitor* primary_monitor() {
  const auto& ms = x11::monitors();
  for (const auto& m : ms) {
    if (m.primary) return &m;
  }
  return ms.empty() ? nullptr : &ms.front();
}
}  // namespace

POINT root_offset() {
  const x11::Monitor* p = primary_monitor();
  return p ? POINT{p->rect.left, p->rect.top} : POINT{0, 0};
}

}  // namespace user

namespace {
// The handle is the list position plus one, so that the first monitor's handle isn't NULL.
// monitor_of undoes this and checks the range against the current list.
HMONITOR monitor_handle(size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }
const x11::Monitor* monitor_of(HMONITOR m) {
  size_t i = reinterpret_cast<uintptr_t>(m);
  const auto& ms = x11::monitors();
  return i >= 1 && i <= ms.size() ? &ms[i - 1] : nullptr;
}
// Takes root coordinates. The largest overlap wins whatever the flags say; they only decide when
// nothing overlaps. Both comparisons are strict, so on a tie the earlier monitor stays.
HMONITOR monitor_for_rect(const RECT& r, DWORD flags) {
  if (!x11::connect()) return nullptr;
  const auto& ms = x11::monitors();
  size_t best = ms.size();
  long best_area = 0, best_dist = -1;
  size_t nearest = ms.size(), primary = 0;
  for (size_t i = 0; i < ms.size(); ++i) {
    if (ms[i].primary) primary = i;
    long a = user::overlap_area(r, ms[i].rect);
    if (a > best_area) best_area = a, best = i;
    long d = user::distance_to_rect(r, ms[i].rect);
    if (best_dist < 0 || d < best_dist) best_dist = d, nearest = i;
  }
  if (best < ms.size()) return monitor_handle(best);
  if (ms.empty()) return nullptr;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return monitor_handle(primary);
  if (flags == MONITOR_DEFAULTTONEAREST && nearest < ms.size()) return monitor_handle(nearest);
  return nullptr;
}
}  // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  POINT off = user::root_offset();
  // One pixel wide and high, as an empty rectangle would overlap nothing. With the primary at
  // (1920, 0), API point (-10, 5) becomes root (1910, 5), on a monitor to its left.
  RECT r{point.x + off.x, point.y + off.y, point.x + off.x + 1, point.y + off.y + 1};
  return monitor_for_rect(r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  if (!GetWindowRect(hwnd, &r))
    return flags == MONITOR_DEFAULTTONULL ? nullptr
                                          : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  POINT off = user::root_offset();
  // An empty window still needs an area to overlap a monitor.
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  RECT root{r.left + off.x, r.top + off.y, r.right + off.x, r.bottom + off.y};
  return monitor_for_rect(root, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  const x11::Monitor* m = monitor_of(monitor);
  if (!m || !info) return FALSE;
  POINT off = user::root_offset();
  auto shift = [&](RECT r) {
    return RECT{r.left - off.x, r.top - off.y, r.right - off.x, r.bottom - off.y};
  };
  info->rcMonitor = shift(m->rect);
  info->rcWork = shift(m->work);
  info->dwFlags = m->primary ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    // Icons and cursors grow with the screen's resolution by a whole factor, as the
    // dialogs do, so that their pictures stay sharp (drawn by user/icon_scale).
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32 * user::icon_scale_factor(gdi::logical_dpi());
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16 * user::icon_scale_factor(gdi::logical_dpi());
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
  }
  // The metrics below need the server and are 0 without it; the fixed border and double-click
  // sizes above are not.
  if (!x11::connect()) return 0;
  RECT e = user::frame_extents_for(WS_CAPTION, 0);
  const auto& ms = x11::monitors();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      const x11::Monitor* p = user::primary_monitor();
      // Without monitors, the whole X screen stands in for the primary.
      RECT r = p ? p->rect : x11::screen_rect();
      return index == SM_CXSCREEN ? r.right - r.left : r.bottom - r.top;
    }
    case SM_CYCAPTION:
      // The top extent holds the caption and a border, taken to be as thick as the bottom one: 28
      // above and 4 below give 24.
      return std::max<LONG>(0, e.top - e.bottom);
    case SM_CXDLGFRAME:
      return e.left;
    case SM_CYDLGFRAME:
      return e.bottom;
    case SM_CMONITORS:
      return static_cast<int>(ms.size());
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: {
      RECT s = x11::screen_rect();
      POINT off = user::root_offset();
      // Negative when monitors lie left of the primary: a screen starting at 0 with the primary at
      // 1920 gives -1920.
      if (index == SM_XVIRTUALSCREEN) return s.left - off.x;
      if (index == SM_YVIRTUALSCREEN) return s.top - off.y;
      return index == SM_CXVIRTUALSCREEN ? s.right - s.left : s.bottom - s.top;
    }
  }
  return 0;
}
