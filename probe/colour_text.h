// The texts the probe dialog shows for a reading, and the conversion of a colour text
// from one base to the other. Pure functions, free of windows, so that every text the
// dialog can show is testable on its own.
#pragma once

#include <cstddef>
#include <string>

#include "platform/api/windows.h"

namespace tinctra {

// What the colour edit shows after a read outside the client area of the window under
// the pointer, and what the swatch shows then (nine spaces first).
inline constexpr char kColorInvalidText[] = "Color Invalid.";
inline constexpr char kSwatchInvalidText[] = "         Color Invalid.";

// Room for the colour text while the radix button converts it, terminating zero
// included: the edit's text is read into it with this limit.
inline constexpr size_t kRadixBufferSize = 256;

// "x x y" of a screen position, always decimal.
std::string PositionText(LONG x, LONG y);

// The colour text of a valid reading: "RRR : GGG : BBB" in base 10, "rrggbb" in any
// other base.
std::string ReadingText(COLORREF colour, int radix);

// Converts the colour text shown in base `fromRadix` (10 or 16) into the other base,
// writing the result into `out` (of `outSize` bytes, at least 1). Returns false, and
// leaves `out` untouched, when there is nothing to convert: the empty text and the
// invalid reading stay as they are. Fields that cannot be read count as 0; each field
// is cut to its low 16 bits.
bool ConvertColourText(const char* text, int fromRadix, char* out, size_t outSize);

// Left (or top) coordinate that centres an icon of `iconExtent` pixels in a client
// extent of `clientExtent` pixels, rounding half up and truncating toward zero, as the
// minimised dialog draws its icon.
int IconOrigin(int clientExtent, int iconExtent);

}  // namespace tinctra
