// Where a point of the screen lies in a streamed monitor's frame, and its colour there.
// A stream (the screen-cast portal's) says where its monitor sits in the compositor's
// logical layout and how big it is there; its frames may be larger (scale 2 gives
// twice the logical size) and come with a stride, an offset and a size of their own
// that any client feeding the stream may have made up. Pure code, no PipeWire, so
// that the geometry and the bounds are tested on their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api/windows.h"

namespace wayland {

// A streamed monitor's place in the logical layout (Xwayland's root coordinates).
struct StreamPlace {
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
};

// The 32-bit video formats that are decoded, by their PipeWire (SPA) codes: the name
// gives the order of the bytes in memory.
enum VideoFormat : uint32_t {
  kVideoRGBx = 7,
  kVideoBGRx = 8,
  kVideoxRGB = 9,
  kVideoxBGR = 10,
  kVideoRGBA = 11,
  kVideoBGRA = 12,
  kVideoARGB = 13,
  kVideoABGR = 14,
};

// What a frame says of itself: the negotiated format and size, and the chunk's
// stride, offset and size in bytes; `mapped` is how many bytes the buffer's memory
// really has. Untrusted, all of it.
struct FrameShape {
  uint32_t format = 0;
  uint32_t width = 0, height = 0;
  int32_t stride = 0;
  uint32_t offset = 0, size = 0;
  size_t mapped = 0;
};

// Sides beyond any monitor's (16K) and a place beyond any layout's are refused.
constexpr uint32_t kMaxFrameSide = 16384;
constexpr int32_t kMaxPlaceSide = 1 << 16;

bool place_usable(const StreamPlace& place);
bool frame_usable(const FrameShape& frame);

// The frame's column and row under logical (x, y): floor of the point's offset in the
// place times the frame's size over the place's. False off the place, or for a place
// or frame that is not usable.
bool frame_cell(const StreamPlace& place, const FrameShape& frame, int32_t x, int32_t y,
                uint32_t* column, uint32_t* row);
// The byte of the buffer's memory where that pixel starts, checked to lie with all its
// four bytes inside both the chunk and the memory; false otherwise.
bool frame_byte(const StreamPlace& place, const FrameShape& frame, int32_t x, int32_t y,
                size_t* at);
// The colour of the four bytes at `p` in `format`, 0x00BBGGRR; CLR_INVALID for a
// format not decoded. Alpha is not what the screen shows and is ignored.
COLORREF decode_video_pixel(uint32_t format, const uint8_t* p);
// All of it: the colour at (x, y) from a frame whose memory is `data` (frame.mapped
// bytes), CLR_INVALID wherever a check fails.
COLORREF frame_pixel(const StreamPlace& place, const FrameShape& frame, const uint8_t* data,
                     int32_t x, int32_t y);

}  // namespace wayland
