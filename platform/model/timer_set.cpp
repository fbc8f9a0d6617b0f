// Timer scheduling; see timer_set.h.
#include "platform/model/timer_set.h"

#include <algorithm>

namespace user {

void TimerSet::set(HWND hwnd, UINT_PTR id, UINT period_ms, uint64_t now_ms) {
  uint64_t period = std::max<UINT>(period_ms, kMinimumPeriod);
  for (Timer& t : timers_) {
    if (t.hwnd == hwnd && t.id == id) {
      t.period = period;
      t.deadline = now_ms + period;
      return;
    }
  }
  timers_.push_back({hwnd, id, period, now_ms + period});
}

bool TimerSet::kill(HWND hwnd, UINT_PTR id) {
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

bool TimerSet::period(HWND hwnd, UINT_PTR id, UINT* period_ms) const {
  for (const Timer& t : timers_) {
    if (t.hwnd == hwnd && t.id == id) {
      *period_ms = static_cast<UINT>(t.period);
      return true;
    }
  }
  return false;
}

void TimerSet::kill_all(HWND hwnd) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd; }),
                timers_.end());
}

// A tick that was taken late does not make the next one come early or pile up: ticks
// missed altogether are dropped (one WM_TIMER stands for them, as on Windows), and the
// next deadline stays on the timer's original grid of periods.
void TimerSet::advance(Timer& t, uint64_t now_ms) {
  t.deadline += t.period;
  if (t.deadline <= now_ms) t.deadline += ((now_ms - t.deadline) / t.period + 1) * t.period;
}

int64_t TimerSet::timeout_ms(uint64_t now_ms) const {
  int64_t best = -1;
  for (const Timer& t : timers_) {
    int64_t left = t.deadline > now_ms ? static_cast<int64_t>(t.deadline - now_ms) : 0;
    if (best < 0 || left < best) best = left;
  }
  return best;
}

}  // namespace user
