// The geometry and the checks of a streamed frame; see mirror_frame.h.
#include "platform/wayland/mirror_frame.h"

namespace wayland {

namespace {

// The memory offsets of red, green and blue in a pixel of `format`.
bool channel_bytes(uint32_t format, int* r, int* g, int* b) {
  switch (format) {
    case kVideoRGBx:
    case kVideoRGBA:
      *r = 0, *g = 1, *b = 2;
      return true;
    case kVideoBGRx:
    case kVideoBGRA:
      *r = 2, *g = 1, *b = 0;
      return true;
    case kVideoxRGB:
    case kVideoARGB:
      *r = 1, *g = 2, *b = 3;
      return true;
    case kVideoxBGR:
    case kVideoABGR:
      *r = 3, *g = 2, *b = 1;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool place_usable(const StreamPlace& p) {
  return p.width > 0 && p.height > 0 && p.width <= kMaxPlaceSide && p.height <= kMaxPlaceSide &&
         p.x > -kMaxPlaceSide && p.x < kMaxPlaceSide && p.y > -kMaxPlaceSide && p.y < kMaxPlaceSide;
}

bool frame_usable(const FrameShape& f) {
  int r, g, b;
  if (!channel_bytes(f.format, &r, &g, &b)) return false;
  if (f.width < 1 || f.height < 1 || f.width > kMaxFrameSide || f.height > kMaxFrameSide)
    return false;
  // A negative stride (rows bottom to top) is not something a monitor's stream sends.
  if (f.stride <= 0 || static_cast<uint64_t>(f.stride) < uint64_t{f.width} * 4) return false;
  // The chunk must hold every row it claims, and lie inside the memory.
  uint64_t need = uint64_t{f.height - 1} * static_cast<uint64_t>(f.stride) + uint64_t{f.width} * 4;
  if (f.size < need) return false;
  return uint64_t{f.offset} + f.size <= f.mapped;
}

bool frame_cell(const StreamPlace& p, const FrameShape& f, int32_t x, int32_t y, uint32_t* column,
                uint32_t* row) {
  if (!place_usable(p) || !frame_usable(f)) return false;
  int64_t dx = int64_t{x} - p.x, dy = int64_t{y} - p.y;
  if (dx < 0 || dy < 0 || dx >= p.width || dy >= p.height) return false;
  // Both non-negative and below the place's side: the result is below the frame's.
  *column = static_cast<uint32_t>(dx * f.width / p.width);
  *row = static_cast<uint32_t>(dy * f.height / p.height);
  return true;
}

bool frame_byte(const StreamPlace& p, const FrameShape& f, int32_t x, int32_t y, size_t* at) {
  uint32_t column, row;
  if (!frame_cell(p, f, x, y, &column, &row)) return false;
  uint64_t in_chunk = uint64_t{row} * static_cast<uint64_t>(f.stride) + uint64_t{column} * 4;
  // frame_usable has checked that the chunk holds this, and the memory the chunk;
  // checked again here, where the read is decided.
  if (in_chunk + 4 > f.size || uint64_t{f.offset} + in_chunk + 4 > f.mapped) return false;
  *at = static_cast<size_t>(f.offset + in_chunk);
  return true;
}

COLORREF decode_video_pixel(uint32_t format, const uint8_t* p) {
  int r, g, b;
  if (!p || !channel_bytes(format, &r, &g, &b)) return CLR_INVALID;
  return RGB(p[r], p[g], p[b]);
}

COLORREF frame_pixel(const StreamPlace& p, const FrameShape& f, const uint8_t* data, int32_t x,
                     int32_t y) {
  size_t at;
  if (!data || !frame_byte(p, f, x, y, &at)) return CLR_INVALID;
  return decode_video_pixel(f.format, data + at);
}

}  // namespace wayland
