// Frames around client areas, monitor choice arithmetic, the double-click rule, MulDiv.
#include "platform/model/coords.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(CoreCoords, FrameAndClientRoundTrip) {
  const RECT openbox{1, 20, 1, 1};  // left, top, right, bottom
  RECT client{101, 120, 299, 249};
  RECT frame = user::frame_rect(client, openbox);
  EXPECT_TRUE(same(frame, RECT{100, 100, 300, 250}));
  EXPECT_TRUE(same(user::client_from_frame(frame, openbox), client));
  // A frame too small for its decoration leaves an empty client, never a negative one.
  RECT tiny = user::client_from_frame(RECT{0, 0, 1, 10}, openbox);
  EXPECT_EQ(tiny.right - tiny.left, 0);
  EXPECT_EQ(tiny.bottom - tiny.top, 0);
}

TEST(CoreCoords, OverlapAndDistanceChooseMonitors) {
  const RECT left{0, 0, 960, 1080}, right{960, 0, 1920, 1080};
  RECT straddling{900, 10, 1100, 50};  // mostly on the right
  EXPECT_LT(user::overlap_area(straddling, left), user::overlap_area(straddling, right));
  RECT beyond{2000, 10, 2001, 11};
  EXPECT_EQ(user::overlap_area(beyond, right), 0);
  EXPECT_LT(user::distance_to_rect(beyond, right), user::distance_to_rect(beyond, left));
  EXPECT_EQ(user::distance_to_rect(RECT{10, 10, 11, 11}, left), 0);
}

TEST(CoreCoords, DoubleClickRule) {
  HWND a = reinterpret_cast<HWND>(0x10), b = reinterpret_cast<HWND>(0x20);
  user::Click first{a, 1, 1000, {100, 100}};
  struct Case {
    user::Click second;
    bool dbl;
  } cases[] = {
      {{a, 1, 1400, {101, 99}}, true},   {{a, 1, 1500, {102, 102}}, true},  // at the limits
      {{a, 1, 1501, {100, 100}}, false},                                    // too late
      {{a, 1, 1100, {103, 100}}, false},                                    // too far
      {{b, 1, 1100, {100, 100}}, false},                                    // another window
      {{a, 3, 1100, {100, 100}}, false},                                    // another button
      {{a, 1, 900, {100, 100}}, false},                                     // time went back
  };
  for (const Case& c : cases) {
    EXPECT_EQ(user::is_double_click(first, c.second, 500, 4, 4), c.dbl)
        << c.second.time << " " << c.second.pt.x;
  }
  EXPECT_FALSE(user::is_double_click(user::Click{}, first, 500, 4, 4));
}

TEST(CoreArith, MulDivRoundsHalfAwayFromZeroAndFailsAsDocumented) {
  struct Case {
    int n, num, den, want;
  } cases[] = {
      {21, 7, 4, 37},     // dialog units: 36.75
      {44, 13, 8, 72},    // 71.5 rounds up
      {-44, 13, 8, -72},  // and away from zero below it
      {5, 1, 2, 3},
      {-5, 1, 2, -3},
      {5, -1, 2, -3},
      {-5, -1, -2, -3},
      {9, 96, 72, 12},
      {1, 1, 0, -1},                         // no denominator
      {INT_MAX, 2, 1, -1},                   // does not fit
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the 64-bit product does
      {INT_MIN, 1, 1, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.want) << c.n << "*" << c.num << "/" << c.den;
  }
}

TEST(CoreArith, LstrcmpSignsAndNulls) {
  EXPECT_EQ(lstrcmpA("Color Invalid.", "Color Invalid."), 0);
  EXPECT_LT(lstrcmpA("a", "b"), 0);
  EXPECT_GT(lstrcmpA("b", "a"), 0);
  EXPECT_EQ(lstrcmpA(nullptr, ""), 0);
  EXPECT_EQ(lstrlenA("絶対"), 6);
  EXPECT_EQ(lstrlenA(nullptr), 0);
}

}  // namespace
