// The timers of all windows, scheduled on a monotonic millisecond clock that the caller
// passes in, so that scheduling can be tested without waiting. A timer is due when its
// deadline has passed; taking its tick moves the deadline on by whole periods from the
// previous deadline, so ticks keep their phase over long runs instead of drifting by
// the time it took to handle each one.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/api/windows.h"

namespace user {

class TimerSet {
 public:
  // Starts or restarts (hwnd, id): the first tick is one full period from now.
  // Periods under 10 ms become 10 ms, as on Windows.
  void set(HWND hwnd, UINT_PTR id, UINT period_ms, uint64_t now_ms);
  bool kill(HWND hwnd, UINT_PTR id);  // false when no such timer runs
  // The period of (hwnd, id) as set (after the minimum); false when no such timer runs.
  bool period(HWND hwnd, UINT_PTR id, UINT* period_ms) const;
  void kill_all(HWND hwnd);

  // The due timer to report, earliest deadline first, limited to `only` (NULL: any
  // window; a window also matches the timers of its descendants through `matches`).
  // `take` moves its deadline on (the message is removed); otherwise it stays due.
  template <typename Match>
  bool due(uint64_t now_ms, Match matches, bool take, HWND* hwnd, UINT_PTR* id);

  // Milliseconds until the nearest deadline (0 when one is due), -1 with no timers.
  int64_t timeout_ms(uint64_t now_ms) const;
  bool empty() const { return timers_.empty(); }
  size_t size() const { return timers_.size(); }

  static constexpr UINT kMinimumPeriod = 10;

 private:
  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    uint64_t period;
    uint64_t deadline;
  };
  void advance(Timer& t, uint64_t now_ms);
  std::vector<Timer> timers_;  // few: a linear scan beats any structure
};

template <typename Match>
bool TimerSet::due(uint64_t now_ms, Match matches, bool take, HWND* hwnd, UINT_PTR* id) {
  Timer* best = nullptr;
  for (Timer& t : timers_) {
    if (t.deadline <= now_ms && matches(t.hwnd) && (!best || t.deadline < best->deadline))
      best = &t;
  }
  if (!best) return false;
  *hwnd = best->hwnd;
  *id = best->id;
  if (take) advance(*best, now_ms);
  return true;
}

}  // namespace user
