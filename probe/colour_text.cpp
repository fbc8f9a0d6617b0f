// Formats and conversions of the colour texts. The formats are the dialog's own and
// must not change: the radix button reads back exactly what the sampling tick wrote.
#include "probe/colour_text.h"

#include <cstdio>
#include <cstring>

namespace tinctra {

std::string PositionText(LONG x, LONG y) {
  char text[64];
  std::snprintf(text, sizeof text, "%ld x %ld", x, y);
  return text;
}

std::string ReadingText(COLORREF colour, int radix) {
  // The components are widened before formatting: "%ld" takes a long and "%02x" an
  // unsigned int, and handing a BYTE to either is undefined.
  const unsigned red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
  char text[64];
  if (radix == 10) {
    std::snprintf(text, sizeof text, "%3ld : %3ld : %3ld", static_cast<long>(red),
                  static_cast<long>(green), static_cast<long>(blue));
  } else {
    std::snprintf(text, sizeof text, "%02x%02x%02x", red, green, blue);
  }
  return text;
}

bool ConvertColourText(const char* text, int fromRadix, char* out, size_t outSize) {
  if (std::strcmp(text, "") == 0 || std::strcmp(text, kColorInvalidText) == 0) return false;
  if (fromRadix == 10) {
    // Fields that the scan does not reach keep their 0.
    int first = 0, second = 0, third = 0;
    std::sscanf(text, "%d : %d : %d", &first, &second, &third);
    std::snprintf(out, outSize, "%02x%02x%02x", static_cast<unsigned>(first) & 0xFFFFu,
                  static_cast<unsigned>(second) & 0xFFFFu, static_cast<unsigned>(third) & 0xFFFFu);
  } else {
    // "%02x" reads at most two digits a field, so six digits split into three pairs.
    unsigned first = 0, second = 0, third = 0;
    std::sscanf(text, "%02x%02x%02x", &first, &second, &third);
    std::snprintf(out, outSize, "%3d : %3d : %3d", static_cast<int>(first & 0xFFFFu),
                  static_cast<int>(second & 0xFFFFu), static_cast<int>(third & 0xFFFFu));
  }
  return true;
}

int IconOrigin(int clientExtent, int iconExtent) {
  // C++ division truncates toward zero: -1 / 2 is 0, -2 / 2 is -1.
  return (clientExtent - iconExtent + 1) / 2;
}

}  // namespace tinctra
