// Decoding of captured frames; see frame_decode.h.
#include "platform/wayland/frame_decode.h"

#include "platform/model/pixel_format.h"

namespace wayland {

namespace {

// The channels of a format's little-endian 32-bit pixel, as the pixel models take them.
bool format_of(uint32_t format, gdi::PixelFormat* f) {
  switch (format) {
    case kArgb8888:
    case kXrgb8888:
      *f = {0xFF0000, 0xFF00, 0xFF};
      return true;
    case kAbgr8888:
    case kXbgr8888:
      *f = {0xFF, 0xFF00, 0xFF0000};
      return true;
    default:
      return false;
  }
}

}  // namespace

bool acceptable(const FrameLayout& l) {
  gdi::PixelFormat f;
  if (!format_of(l.format, &f)) return false;
  if (l.width < 1 || l.height < 1 || l.width > kMaxSide || l.height > kMaxSide) return false;
  // Rows may be padded, to a page at most.
  return l.stride >= l.width * 4 && l.stride <= kMaxStride && l.stride % 4 == 0;
}

size_t buffer_size(const FrameLayout& l) {
  return acceptable(l) ? static_cast<size_t>(l.stride) * l.height : 0;
}

COLORREF decode(const FrameLayout& l, uint32_t flags, const uint8_t* data, size_t size) {
  gdi::PixelFormat f;
  if (!data || !acceptable(l) || size < buffer_size(l) || !format_of(l.format, &f))
    return CLR_INVALID;
  // The top row of the region is the buffer's last row when the frame is upside down.
  size_t row = (flags & kFlagYInvert) ? l.height - 1 : 0;
  const uint8_t* p = data + row * l.stride;
  // The formats are defined on little-endian words, whatever the host's order.
  uint32_t word = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                  static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  return gdi::color_from_pixel(word, f);
}

}  // namespace wayland
