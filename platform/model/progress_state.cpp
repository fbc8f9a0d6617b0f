// The progress bar's range and position arithmetic; see progress_state.h.
#include "platform/model/progress_state.h"

namespace controls {

LRESULT ProgressState::set_range16(LPARAM lParam) {
  return set_range32(LOWORD(lParam), HIWORD(lParam));
}

LRESULT ProgressState::set_range32(int new_low, int new_high) {
  // Each old bound is cut to its low 16 bits here, so a wider range does not come back whole.
  LRESULT old = MAKELRESULT(static_cast<WORD>(low), static_cast<WORD>(high));
  low = new_low;
  high = new_high;
  pos = clamp(pos);
  return old;
}

// The bounds are ordered first, so a range of 100 to 0 still clamps to 0..100.
int ProgressState::clamp(int p) const {
  int lo = low < high ? low : high;
  int hi = low < high ? high : low;
  if (p < lo) return lo;
  if (p > hi) return hi;
  return p;
}

int ProgressState::set_pos(int p) {
  int old = pos;
  pos = clamp(p);
  return old;
}

int ProgressState::fill_width(int width) const {
  if (high <= low || width <= 0) return 0;
  long long span = static_cast<long long>(high) - low;
  long long done = static_cast<long long>(pos) - low;
  // Multiplying before dividing keeps the fraction: position 75 in 50..150 at width 200 gives 25 *
  // 200 / 100 = 50.
  return static_cast<int>(done * width / span);
}

}  // namespace controls
