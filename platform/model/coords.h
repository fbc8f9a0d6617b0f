// Rectangle arithmetic of the window core: frames around client areas, monitor
// overlap and the double-click rule. Pure functions, tested without X.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "platform/api/windows.h"

namespace user {

// `extents` holds the frame's widths: left, top, right, bottom.
inline RECT frame_rect(const RECT& client, const RECT& extents) {
  return RECT{client.left - extents.left, client.top - extents.top, client.right + extents.right,
              client.bottom + extents.bottom};
}
inline RECT client_from_frame(const RECT& frame, const RECT& extents) {
  RECT r{frame.left + extents.left, frame.top + extents.top, frame.right - extents.right,
         frame.bottom - extents.bottom};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

inline long overlap_area(const RECT& a, const RECT& b) {
  long w = std::min(a.right, b.right) - std::max(a.left, b.left);
  long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance from rectangle a to rectangle b (0 when they touch or overlap).
inline long distance_to_rect(const RECT& a, const RECT& b) {
  long dx =
      a.right <= b.left ? b.left - a.right + 1 : (a.left >= b.right ? a.left - b.right + 1 : 0);
  long dy =
      a.bottom <= b.top ? b.top - a.bottom + 1 : (a.top >= b.bottom ? a.top - b.bottom + 1 : 0);
  return dx * dx + dy * dy;
}

inline RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
  return r;
}
inline bool same_rect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool is_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT unite(const RECT& a, const RECT& b) {
  if (is_empty(a)) return b;
  if (is_empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Whether a press is the second click of a double-click: same button and window,
// within `time_ms` of the first and within a `cx` by `cy` rectangle centred on it.
struct Click {
  HWND hwnd = nullptr;
  int button = 0;
  unsigned long time = 0;
  POINT pt{};  // screen
};
inline bool is_double_click(const Click& first, const Click& second, unsigned time_ms, int cx,
                            int cy) {
  if (!first.hwnd || first.hwnd != second.hwnd || first.button != second.button) return false;
  if (second.time - first.time > time_ms) return false;  // unsigned: also a clock going back
  return std::labs(second.pt.x - first.pt.x) <= cx / 2 &&
         std::labs(second.pt.y - first.pt.y) <= cy / 2;
}

}  // namespace user
