// The progress bar's messages: ranges packed in 16 bits, positions clamped, the old
// values returned, and the filled width.
#include <gtest/gtest.h>

#include "platform/model/progress_state.h"

namespace {

TEST(Progress, RangeAndPositionMessages) {
  controls::ProgressState p;
  EXPECT_EQ(p.set_range16(MAKELPARAM(0, 255)), MAKELRESULT(0, 100));  // the old, default range
  EXPECT_EQ(p.set_range16(MAKELPARAM(0, 255)), MAKELRESULT(0, 255));
  struct Case {
    int set, old, now;
  } cases[] = {{16, 0, 16}, {255, 16, 255}, {300, 255, 255}, {-5, 255, 0}, {128, 0, 128}};
  for (const Case& c : cases) {
    EXPECT_EQ(p.set_pos(c.set), c.old) << c.set;
    EXPECT_EQ(p.pos, c.now) << c.set;
  }
  // A narrower range pulls the position in.
  p.set_range32(0, 100);
  EXPECT_EQ(p.pos, 100);
  // PBM_SETRANGE's bounds are unsigned 16-bit words.
  p.set_range16(MAKELPARAM(0, 0xFFFF));
  EXPECT_EQ(p.high, 65535);
}

TEST(Progress, FillIsProportional) {
  controls::ProgressState p;
  p.set_range16(MAKELPARAM(0, 255));
  p.set_pos(255);
  EXPECT_EQ(p.fill_width(110), 110);
  p.set_pos(0);
  EXPECT_EQ(p.fill_width(110), 0);
  p.set_pos(16);
  EXPECT_EQ(p.fill_width(110), 6);  // 16 * 110 / 255
  p.set_range32(5, 5);              // an empty range shows nothing
  EXPECT_EQ(p.fill_width(110), 0);
}

}  // namespace
