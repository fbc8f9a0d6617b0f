// Decoding of one icon or cursor image as stored in resources (RT_ICON, RT_CURSOR): a
// BITMAPINFOHEADER with the height doubled, the palette, the XOR bits bottom-up and the
// AND mask, a cursor's preceded by its hotspot. Pure: no X, no GDI; every read is
// bounds-checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace user {

struct IconImage {
  int width = 0;
  int height = 0;
  int hotspot_x = 0;  // a cursor's own; an icon's is its centre
  int hotspot_y = 0;
  // 0xAARRGGBB, rows top to bottom. Where the AND mask is set the pixel is transparent
  // (0); a masked pixel with a non-black colour would invert the screen, which we
  // cannot do, and is shown opaque black. A 32-bit image with an alpha channel takes
  // its alpha and ignores the mask.
  std::vector<uint32_t> pixels;
};

// Decodes `size` bytes of an RT_ICON (cursor false) or RT_CURSOR (cursor true)
// resource: 1, 4, 8, 24 or 32 bits a pixel, uncompressed. False, leaving `out` empty,
// for anything else or for truncated data.
bool decode_icon_image(const void* data, size_t size, bool cursor, IconImage* out);

}  // namespace user
