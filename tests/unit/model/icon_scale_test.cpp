// The icon scaler: the factor for a screen's resolution, and whole-factor enlargement
// that keeps every pixel a sharp square block (what the cursor's hotspot relies on).
#include "platform/model/icon_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(IconScale, FactorIsDpiOver96RoundedDownWithinBounds) {
  const struct {
    int dpi, factor;
  } cases[] = {{-96, 1}, {0, 1},   {72, 1},  {96, 1},  {120, 1}, {144, 1},
               {191, 1}, {192, 2}, {287, 2}, {288, 3}, {768, 8}, {100000, 8}};
  for (const auto& c : cases) EXPECT_EQ(user::icon_scale_factor(c.dpi), c.factor) << c.dpi;
}

TEST(IconScale, EveryPixelBecomesABlock) {
  // 3 x 2: a corner pixel (the arrow's tip) stays at the corner.
  const std::vector<uint32_t> in = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(user::scale_pixels(in, 3, 2, 1), in);
  EXPECT_EQ(user::scale_pixels(in, 3, 2, 2), (std::vector<uint32_t>{1, 1, 2, 2, 3, 3,  //
                                                                    1, 1, 2, 2, 3, 3,  //
                                                                    4, 4, 5, 5, 6, 6,  //
                                                                    4, 4, 5, 5, 6, 6}));
  auto big = user::scale_pixels(std::vector<uint32_t>(256 * 256, 7), 256, 256, 8);
  EXPECT_EQ(big.size(), 2048u * 2048u);
}

TEST(IconScale, RefusesWhatItCannotScale) {
  const std::vector<uint32_t> four(4, 1);
  EXPECT_TRUE(user::scale_pixels(four, 2, 2, 0).empty());
  EXPECT_TRUE(user::scale_pixels(four, 2, 2, user::kMaxIconScale + 1).empty());
  EXPECT_TRUE(user::scale_pixels(four, 3, 2, 2).empty());  // fewer values than the sizes say
  EXPECT_TRUE(user::scale_pixels(four, 1, 2, 2).empty());  // more
  EXPECT_TRUE(user::scale_pixels({}, 0, 0, 2).empty());
  EXPECT_TRUE(user::scale_pixels(std::vector<uint32_t>(257, 1), 257, 1, 2).empty());
}

}  // namespace
