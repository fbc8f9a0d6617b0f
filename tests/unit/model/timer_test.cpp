// Timer scheduling against an injected clock: restart on set, harmless kill, no drift
// and no pile-up of late ticks.
#include <gtest/gtest.h>

#include "platform/model/timer_set.h"

namespace {

HWND hw(uintptr_t v) { return reinterpret_cast<HWND>(v); }
auto any = [](HWND) { return true; };

// Takes every tick due at `now`, returning their ids.
std::vector<UINT_PTR> take_all(user::TimerSet& t, uint64_t now) {
  std::vector<UINT_PTR> ids;
  HWND h;
  UINT_PTR id;
  while (t.due(now, any, true, &h, &id)) ids.push_back(id);
  return ids;
}

TEST(CoreTimers, FirstTickOnePeriodAfterSetAndSetAgainRestarts) {
  user::TimerSet t;
  t.set(hw(1), 1, 100, 1000);
  EXPECT_EQ(t.timeout_ms(1000), 100);
  EXPECT_TRUE(take_all(t, 1099).empty());
  t.set(hw(1), 1, 100, 1050);  // restart: due at 1150, not 1100
  EXPECT_EQ(t.size(), 1u);
  EXPECT_TRUE(take_all(t, 1149).empty());
  EXPECT_EQ(take_all(t, 1150), (std::vector<UINT_PTR>{1}));
}

TEST(CoreTimers, KillIsHarmlessAndPerWindowAndId) {
  user::TimerSet t;
  EXPECT_FALSE(t.kill(hw(1), 1));
  t.set(hw(1), 1, 50, 0);
  t.set(hw(1), 2, 50, 0);
  t.set(hw(2), 1, 50, 0);
  EXPECT_TRUE(t.kill(hw(1), 1));
  EXPECT_FALSE(t.kill(hw(1), 1));
  t.kill_all(hw(2));
  EXPECT_EQ(take_all(t, 60), (std::vector<UINT_PTR>{2}));
  UINT period = 0;
  EXPECT_TRUE(t.period(hw(1), 2, &period));
  EXPECT_EQ(period, 50u);
  EXPECT_FALSE(t.period(hw(2), 1, &period));  // killed with its window's
  t.kill(hw(1), 2);
  EXPECT_TRUE(t.empty());
  EXPECT_FALSE(t.period(hw(1), 2, &period));
  EXPECT_EQ(t.timeout_ms(0), -1);
}

TEST(CoreTimers, TicksKeepTheirPhaseOverALongRun) {
  user::TimerSet t;
  t.set(hw(1), 1, 100, 0);
  // Each tick is taken 7 ms late; the deadlines stay on the 100 ms grid.
  uint64_t now = 0;
  for (int i = 1; i <= 10000; ++i) {
    now = static_cast<uint64_t>(i) * 100 + 7;
    ASSERT_EQ(take_all(t, now).size(), 1u) << i;
  }
  EXPECT_EQ(t.timeout_ms(now), 93);
}

TEST(CoreTimers, ALongStallGivesOneTickNotAPile) {
  user::TimerSet t;
  t.set(hw(1), 1, 100, 0);
  EXPECT_EQ(take_all(t, 1050).size(), 1u);  // ten periods missed: one WM_TIMER
  EXPECT_EQ(t.timeout_ms(1050), 50);        // next at 1100, on the grid
}

TEST(CoreTimers, EarliestDeadlineFirstAndMinimumPeriod) {
  user::TimerSet t;
  t.set(hw(1), 1, 300, 0);
  t.set(hw(1), 2, 1, 0);  // becomes 10 ms
  EXPECT_EQ(t.timeout_ms(0), 10);
  HWND h;
  UINT_PTR id;
  ASSERT_TRUE(t.due(400, any, false, &h, &id));
  EXPECT_EQ(id, 2u);  // deadline 10 before 300
  // Not taken: still due.
  ASSERT_TRUE(t.due(400, any, true, &h, &id));
  EXPECT_EQ(id, 2u);
  ASSERT_TRUE(t.due(400, any, true, &h, &id));
  EXPECT_EQ(id, 1u);
}

}  // namespace
