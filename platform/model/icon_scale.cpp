// Nearest-neighbour enlargement of icon pictures by a whole factor; see icon_scale.h.
#include "platform/model/icon_scale.h"

#include <cstddef>

namespace user {

int icon_scale_factor(int dpi) {
  // Integer division keeps in-between densities at the lower factor: 144 dpi gives 1, 192 gives 2.
  const int factor = dpi / 96;
  return factor < 1 ? 1 : factor > kMaxIconScale ? kMaxIconScale : factor;
}

std::vector<uint32_t> scale_pixels(const std::vector<uint32_t>& pixels, int width, int height,
                                   int factor) {
  constexpr int kMaxSide = 256;
  // The exact count check is what keeps the unchecked source reads below inside `pixels`.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || factor < 1 ||
      factor > kMaxIconScale ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return {};
  const size_t out_width = static_cast<size_t>(width) * factor;
  std::vector<uint32_t> out(out_width * static_cast<size_t>(height) * factor);
  for (size_t y = 0; y < static_cast<size_t>(height) * factor; ++y) {
    // Dividing the output row by the factor repeats source rows: with factor 2, output rows 6 and
    // 7 both read source row 3. Columns work the same way.
    const uint32_t* src = pixels.data() + (y / factor) * width;
    uint32_t* dst = out.data() + y * out_width;
    for (size_t x = 0; x < out_width; ++x) dst[x] = src[x / factor];
  }
  return out;
}

}  // namespace user
