// Icon and cursor image decoding. The screen result of an icon pixel is
// (screen AND mask) XOR colour: mask 0 shows the colour, mask 1 with a black colour
// leaves the screen (transparent), mask 1 with another colour inverts it.
#include "platform/model/icon_image.h"

namespace user {
namespace {

uint32_t read16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) { return read16(p) | (read16(p + 2) << 16); }

constexpr int kMaxSide = 256;

// Rows are padded to whole 32-bit units. A 1-bit row 48 pixels wide needs only 6 bytes, but (48 +
// 31) / 32 gives 2 units, so it takes 8.
size_t row_bytes(int width, int bpp) { return ((static_cast<size_t>(width) * bpp + 31) / 32) * 4; }

}  // namespace

bool decode_icon_image(const void* data, size_t size, bool cursor, IconImage* out) {
  *out = IconImage();
  if (!data) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  int hx = 0, hy = 0;
  // The two hotspot words come before the header. Skipping them here and reducing `size` to match
  // lets every later offset and check count from the header for both kinds of image.
  if (cursor) {
    if (size < 4) return false;
    hx = static_cast<int>(read16(p));
    hy = static_cast<int>(read16(p + 2));
    p += 4;
    size -= 4;
  }
  if (size < 40) return false;
  const uint32_t header = read32(p);
  const int32_t width = static_cast<int32_t>(read32(p + 4));
  const int32_t height2 = static_cast<int32_t>(read32(p + 8));
  const uint32_t planes = read16(p + 12);
  const int bpp = static_cast<int>(read16(p + 14));
  const uint32_t compression = read32(p + 16);
  const uint32_t colours_used = read32(p + 32);
  // A PNG image starts with its signature instead, and fails the header size test.
  if (header < 40 || header > size || planes != 1 || compression != 0) return false;
  // The stored height counts the colour rows and the mask rows together, so a 32 x 32 picture says
  // 64. Odd, zero and negative heights are refused.
  if (width <= 0 || width > kMaxSide || height2 <= 0 || height2 % 2 || height2 / 2 > kMaxSide)
    return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  const int height = height2 / 2;
  size_t palette_size = 0;
  if (bpp <= 8) {
    // A count of zero means the full palette, 16 colours at 4 bits. A shorter one is accepted, and
    // palette_colour covers the indexes beyond it.
    palette_size = colours_used ? colours_used : (1u << bpp);
    if (palette_size > (1u << bpp)) return false;
  }
  const size_t xor_row = row_bytes(width, bpp), and_row = row_bytes(width, 1);
  const size_t palette_off = header;
  const size_t xor_off = palette_off + palette_size * 4;
  const size_t and_off = xor_off + xor_row * height;
  // This one test covers header, palette, colour rows and mask rows, so the loops below can read
  // without checks of their own. A 32 x 32 image at 4 bits with a full palette needs 40 + 64 + 512
  // + 128 = 744 bytes.
  if (and_off + and_row * height > size) return false;

  const uint8_t* palette = p + palette_off;
  auto palette_colour = [&](size_t i) -> uint32_t {
    if (i >= palette_size) return 0;  // an index past a short palette: black
    const uint8_t* q = palette + 4 * i;
    return (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
  };

  bool has_alpha = false;
  // When every fourth byte is zero the image is taken to have no alpha channel and the AND mask
  // decides instead. Using those zeros as alpha would make the whole picture transparent.
  if (bpp == 32) {
    for (int y = 0; y < height && !has_alpha; ++y)
      for (int x = 0; x < width; ++x)
        if (p[xor_off + xor_row * y + 4 * x + 3]) {
          has_alpha = true;
          break;
        }
  }

  out->pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const int row = height - 1 - y;  // stored bottom-up
    const uint8_t* xr = p + xor_off + xor_row * row;
    const uint8_t* ar = p + and_off + and_row * row;
    for (int x = 0; x < width; ++x) {
      uint32_t rgb, alpha = 0xFF;
      switch (bpp) {
        case 1:
          // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 5. The
          // mask test below uses the same order.
          rgb = palette_colour((xr[x / 8] >> (7 - x % 8)) & 1);
          break;
        case 4:
          // Even columns are in the high four bits, odd ones in the low four.
          rgb = palette_colour((xr[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
          break;
        case 8:
          rgb = palette_colour(xr[x]);
          break;
        case 24:
          rgb = (static_cast<uint32_t>(xr[3 * x + 2]) << 16) | (xr[3 * x + 1] << 8) | xr[3 * x];
          break;
        default:
          rgb = (static_cast<uint32_t>(xr[4 * x + 2]) << 16) | (xr[4 * x + 1] << 8) | xr[4 * x];
          alpha = xr[4 * x + 3];
          break;
      }
      uint32_t pixel;
      if (has_alpha) {
        pixel = (alpha << 24) | rgb;
      } else if ((ar[x / 8] >> (7 - x % 8)) & 1) {
        pixel = rgb == 0 ? 0 : 0xFF000000u;  // transparent, or inverted shown black
      } else {
        pixel = 0xFF000000u | rgb;
      }
      out->pixels[static_cast<size_t>(y) * width + x] = pixel;
    }
  }
  out->width = width;
  out->height = height;
  if (cursor) {
    // A hotspot beyond the picture is pulled back to the last column or row, so it always names a
    // real pixel.
    out->hotspot_x = hx < width ? hx : width - 1;
    out->hotspot_y = hy < height ? hy : height - 1;
  } else {
    out->hotspot_x = width / 2;
    out->hotspot_y = height / 2;
  }
  return true;
}

}  // namespace user
