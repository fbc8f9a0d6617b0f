// Conversion between COLORREF values and the pixel values of a true-colour visual,
// worked out from the visual's channel masks, so that depth 16 (5:6:5), 24 (8:8:8) and
// 30 (10:10:10) screens all give 8-bit components. A pixel's components are those the
// server reports for each channel's level where the caller has them (a table per
// channel), else scaled from the masks. Pure arithmetic: no X, no round trips.
#pragma once

#include <vector>

#include "platform/api/windows.h"

namespace gdi {

// The 8-bit component of each level of each channel, indexed by the channel's value.
struct ChannelLevels {
  std::vector<unsigned char> red, green, blue;
};

struct PixelFormat {
  unsigned long red_mask = 0;
  unsigned long green_mask = 0;
  unsigned long blue_mask = 0;
  // Not owned; null, or a table too short for its channel, means scaling.
  const ChannelLevels* levels = nullptr;
  bool valid() const { return red_mask && green_mask && blue_mask; }
};

// One 8-bit component scaled into the channel of `mask` (rounded to nearest), and a
// channel's value scaled back to 8 bits: a 5-bit 31 and a 10-bit 1023 both give 255.
unsigned long scale_to_channel(unsigned value8, unsigned long mask);
unsigned scale_from_channel(unsigned long pixel, unsigned long mask);

// The pixel value for a colour; only the low 24 bits (red, green, blue) of `color`
// count, so CLR_INVALID and other out-of-range values paint as their low 24 bits.
unsigned long pixel_from_color(COLORREF color, const PixelFormat& format);
// The colour of a pixel value as 0x00BBGGRR, through the levels where given.
COLORREF color_from_pixel(unsigned long pixel, const PixelFormat& format);
// A channel's level: its value scaled down to the mask's low bits.
unsigned long channel_level(unsigned long pixel, unsigned long mask);
// The number of levels of the channel of `mask` (0 for none).
unsigned long channel_levels(unsigned long mask);
// The colour a pixel of `color` actually shows on this format (what SetPixel reports).
inline COLORREF nearest_color(COLORREF color, const PixelFormat& format) {
  return color_from_pixel(pixel_from_color(color, format), format);
}

}  // namespace gdi
