// The colour of a captured frame's first pixel, decoded by the format the compositor
// offered for it. A 1x1 region of a scaled output comes back as s x s pixels (more,
// rounded up, for a fractional scale): all of them show that one logical pixel, and
// the top-left one is taken, as the pixel at the logical point. Pure code, no Wayland
// calls, so that the decoding and its bounds are tested on their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api/windows.h"

namespace wayland {

// wl_shm formats: 0 and 1 are wl_shm's own codes, the others DRM fourcc codes.
enum ShmFormat : uint32_t {
  kArgb8888 = 0,
  kXrgb8888 = 1,
  kXbgr8888 = 0x34324258,  // 'X' 'B' '2' '4'
  kAbgr8888 = 0x34324241,  // 'A' 'B' '2' '4'
};

constexpr uint32_t kFlagYInvert = 1;  // the frame's rows come bottom to top

// What the compositor says of the buffer a frame needs (its buffer event), and the
// frame's flags (its flags event). Untrusted: decode() checks every field.
struct FrameLayout {
  uint32_t format = 0;
  uint32_t width = 0, height = 0, stride = 0;
};

// The largest buffer a 1x1 region may ask for: a scale of 16 is more than any output
// has. A compositor asking for more is refused before any memory is allocated.
constexpr uint32_t kMaxSide = 16;
constexpr uint32_t kMaxStride = 4096;
bool acceptable(const FrameLayout& layout);
size_t buffer_size(const FrameLayout& layout);  // 0 unless acceptable

// The colour of the frame's top-left pixel as 0x00BBGGRR, or CLR_INVALID for a format
// other than the four above, a layout that is not acceptable or `size` bytes too few.
// Alpha is not part of what the screen shows and is ignored.
COLORREF decode(const FrameLayout& layout, uint32_t flags, const uint8_t* data, size_t size);

}  // namespace wayland
