// Channel scaling between COLORREF and pixel values for the visuals a screen can have.
#include "platform/model/pixel_format.h"

#include <gtest/gtest.h>

namespace {

// Each format lists its red, green and blue masks in that order. The masks carry both position and
// width: here 5, 6 and 5 bits, in kDepth30 10 bits each.
const gdi::PixelFormat kDepth16{0xF800, 0x07E0, 0x001F};
const gdi::PixelFormat kDepth24{0xFF0000, 0x00FF00, 0x0000FF};
const gdi::PixelFormat kDepth30{0x3FF00000, 0x000FFC00, 0x000003FF};
// Red sits in the low byte here, so RGB(18, 52, 86), or 0x12, 0x34, 0x56, becomes pixel 0x563412.
const gdi::PixelFormat kBgr24{0x0000FF, 0x00FF00, 0xFF0000};

TEST(GdiPixelFormat, FullScaleChannelsGiveFullComponents) {
  // A 5-bit 31, a 6-bit 63 and a 10-bit 1023 all mean 255, never 248 or 252.
  EXPECT_EQ(gdi::color_from_pixel(0xFFFF, kDepth16), RGB(255, 255, 255));
  EXPECT_EQ(gdi::color_from_pixel(0xF800, kDepth16), RGB(255, 0, 0));
  EXPECT_EQ(gdi::color_from_pixel(0x07E0, kDepth16), RGB(0, 255, 0));
  EXPECT_EQ(gdi::color_from_pixel(0x001F, kDepth16), RGB(0, 0, 255));
  EXPECT_EQ(gdi::color_from_pixel(0x3FFFFFFF, kDepth30), RGB(255, 255, 255));
  EXPECT_EQ(gdi::color_from_pixel(0x3FF00000, kDepth30), RGB(255, 0, 0));
  EXPECT_EQ(gdi::color_from_pixel(0x000003FF, kDepth30), RGB(0, 0, 255));
}

TEST(GdiPixelFormat, RoundTripsPerVisual) {
  // color converts to pixel, and pixel converts back to shown. The two colours differ where a
  // channel has too few levels to hold the component.
  struct Case {
    const char* name;
    gdi::PixelFormat format;
    COLORREF color;
    unsigned long pixel;
    COLORREF shown;
  };
  // Both directions round to nearest. For 16-bit grey, 128 * 31 / 255 = 15.6 gives level 16, which
  // reads back as 16 * 255 / 31 = 131.6, so 132. Green goes through level 32 to 130.
  const Case cases[] = {
      {"24 red", kDepth24, RGB(255, 0, 16), 0xFF0010, RGB(255, 0, 16)},
      {"24 grey", kDepth24, RGB(18, 52, 86), 0x123456, RGB(18, 52, 86)},
      {"bgr", kBgr24, RGB(18, 52, 86), 0x563412, RGB(18, 52, 86)},
      {"16 grey", kDepth16, RGB(128, 128, 128), (16u << 11) | (32u << 5) | 16u, RGB(132, 130, 132)},
      {"16 white", kDepth16, RGB(255, 255, 255), 0xFFFF, RGB(255, 255, 255)},
      {"30 grey", kDepth30, RGB(128, 128, 128), (514ul << 20) | (514ul << 10) | 514ul,
       RGB(128, 128, 128)},
      {"30 blue", kDepth30, RGB(0, 0, 255), 0x3FF, RGB(0, 0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gdi::pixel_from_color(c.color, c.format), c.pixel);
    EXPECT_EQ(gdi::color_from_pixel(c.pixel, c.format), c.shown);
    EXPECT_EQ(gdi::nearest_color(c.color, c.format), c.shown);
  }
}

TEST(GdiPixelFormat, EveryComponentSurvivesDeepVisuals) {
  // With at least 256 levels per channel, rounding there and back loses nothing. kDepth16 is left
  // out because its 32 or 64 levels cannot tell 256 components apart.
  for (unsigned v = 0; v < 256; ++v) {
    COLORREF c = RGB(v, 255 - v, v / 2);
    ASSERT_EQ(gdi::nearest_color(c, kDepth24), c) << v;
    ASSERT_EQ(gdi::nearest_color(c, kDepth30), c) << v;
  }
}

// With the server's component for each level, a pixel reads as the server says; a
// table that does not fit its channel is not used.
TEST(GdiPixelFormat, LevelsGiveTheServersComponents) {
  gdi::ChannelLevels levels;
  // The top level still reaches 255: 31 * 8 + 7 here, 63 * 4 + 3 for green. Green level 13 gives
  // 52, where plain scaling rounds 52.5 or more up to 53.
  for (unsigned i = 0; i < 32; ++i) levels.red.push_back(static_cast<unsigned char>(i * 8 + i / 4));
  for (unsigned i = 0; i < 64; ++i)
    levels.green.push_back(static_cast<unsigned char>(i * 4 + i / 16));
  levels.blue = levels.red;
  gdi::PixelFormat f = kDepth16;
  // The format keeps a pointer, so levels must outlive f, and the pop_back below takes effect
  // through it.
  f.levels = &levels;
  EXPECT_EQ(gdi::color_from_pixel(13u << 5, kDepth16), RGB(0, 53, 0));  // rounded
  EXPECT_EQ(gdi::color_from_pixel(13u << 5, f), RGB(0, 52, 0));         // as reported
  EXPECT_EQ(gdi::color_from_pixel(0xFFFF, f), RGB(255, 255, 255));
  EXPECT_EQ(gdi::nearest_color(RGB(0, 53, 0), f), RGB(0, 52, 0));
  levels.green.pop_back();  // 63 levels for a 6-bit channel
  EXPECT_EQ(gdi::color_from_pixel(13u << 5, f), RGB(0, 53, 0));
  EXPECT_EQ(gdi::channel_levels(kDepth30.green_mask), 1024u);
  EXPECT_EQ(gdi::channel_level(0x3FF00000, kDepth30.red_mask), 1023u);
}

TEST(GdiPixelFormat, OutOfRangeColoursUseTheirLowBits) {
  // A COLORREF keeps red in its lowest byte, and the top byte is ignored: 0x01000080 is read as
  // red 0x80.
  EXPECT_EQ(gdi::pixel_from_color(CLR_INVALID, kDepth24), 0xFFFFFFu);
  EXPECT_EQ(gdi::pixel_from_color(0x01000080, kDepth24), 0x800000u);
  // A default-constructed format is not valid, and reading a pixel through it gives 0.
  gdi::PixelFormat none;
  EXPECT_FALSE(none.valid());
  EXPECT_EQ(gdi::color_from_pixel(0x123456, none), 0u);
}

}  // namespace
