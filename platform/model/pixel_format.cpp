// Channel scaling from visual masks; see pixel_format.h.
#include "platform/model/pixel_format.h"

namespace gdi {

namespace {
// A zero mask is tested first because __builtin_ctzl is undefined for 0.
int shift_of(unsigned long mask) { return mask ? __builtin_ctzl(mask) : 0; }
// The channel's highest level, assuming the mask's bits are contiguous: 0xF800 shifts by 11 and
// gives 31.
unsigned long max_of(unsigned long mask) { return mask ? mask >> shift_of(mask) : 0; }
}  // namespace

unsigned long scale_to_channel(unsigned value8, unsigned long mask) {
  unsigned long max = max_of(mask);
  if (!max) return 0;
  // Adding 127 before dividing by 255 rounds to nearest: 128 in a 5-bit channel is (3968 + 127) /
  // 255 = 16.
  unsigned long v = (static_cast<unsigned long>(value8 & 0xFF) * max + 127) / 255;
  return (v << shift_of(mask)) & mask;
}

unsigned long channel_level(unsigned long pixel, unsigned long mask) {
  return (pixel & mask) >> shift_of(mask);
}

unsigned long channel_levels(unsigned long mask) { return mask ? max_of(mask) + 1 : 0; }

unsigned scale_from_channel(unsigned long pixel, unsigned long mask) {
  unsigned long max = max_of(mask);
  if (!max) return 0;
  unsigned long v = (pixel & mask) >> shift_of(mask);
  // Half of max rounds to nearest; 5-bit level 16 gives (4080 + 15) / 31 = 132, so 128 does not
  // survive the round trip.
  return static_cast<unsigned>((v * 255 + max / 2) / max);
}

unsigned long pixel_from_color(COLORREF color, const PixelFormat& f) {
  return scale_to_channel(GetRValue(color), f.red_mask) |
         scale_to_channel(GetGValue(color), f.green_mask) |
         scale_to_channel(GetBValue(color), f.blue_mask);
}

namespace {
unsigned component(unsigned long pixel, unsigned long mask,
                   const std::vector<unsigned char>* table) {
  const unsigned long level = channel_level(pixel, mask);
  // The size must match exactly, which keeps level within the table. The mask test matters because
  // a zero mask has 0 levels, and an empty table would match and be read at index 0.
  if (table && mask && table->size() == channel_levels(mask)) return (*table)[level];
  return scale_from_channel(pixel, mask);
}
}  // namespace

COLORREF color_from_pixel(unsigned long pixel, const PixelFormat& f) {
  const ChannelLevels* l = f.levels;
  return RGB(component(pixel, f.red_mask, l ? &l->red : nullptr),
             component(pixel, f.green_mask, l ? &l->green : nullptr),
             component(pixel, f.blue_mask, l ? &l->blue : nullptr));
}

}  // namespace gdi
