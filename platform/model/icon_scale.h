// Whole-factor enlargement of icon and cursor pictures, nearest neighbour: each pixel
// becomes a block of factor x factor, so the picture stays sharp and a cursor's
// hotspot pixel lands on its block's top-left corner. Pure (no X, no GDI): the window
// core draws icons and cursors with it on high-resolution screens, and tools/icongen
// makes the icon theme's larger sizes with it.
#pragma once

#include <cstdint>
#include <vector>

namespace user {

constexpr int kMaxIconScale = 8;

// The factor icons and cursors are drawn at on a screen of `dpi` dots per inch: DPI / 96
// rounded down, at least 1 and at most kMaxIconScale (1 below 192 dpi, 2 from 192).
int icon_scale_factor(int dpi);

// `pixels` (`width` x `height`, rows top to bottom) enlarged `factor` times both ways.
// Empty when a size is not positive or above 256, `factor` is outside 1 to
// kMaxIconScale, or `pixels` does not hold width x height values.
std::vector<uint32_t> scale_pixels(const std::vector<uint32_t>& pixels, int width, int height,
                                   int factor);

}  // namespace user
