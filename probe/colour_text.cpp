// Formats and conversions of the colour texts. The formats are the dialog's own and
// must not change: the radix button reads back exactly what the sampling tick wrote.
#include "probe/colour_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace tinctra {

// Both texts are written ten times a second while probing: they are put together by
// hand, as "%ld x %ld", "%3ld : %3ld : %3ld" and "%02x%02x%02x" would print them.
std::string PositionText(LONG x, LONG y) {
  char text[64];
  char* end = std::to_chars(text, text + 24, static_cast<long long>(x)).ptr;
  std::memcpy(end, " x ", 3);
  end = std::to_chars(end + 3, text + sizeof text, static_cast<long long>(y)).ptr;
  return std::string(text, end);
}

std::string ReadingText(COLORREF colour, int radix) {
  const unsigned parts[] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  std::string text;
  if (radix == 10) {
    text = "    :     :    ";  // three fields of three, right-aligned
    for (int i = 0; i < 3; ++i) {
      char* field = &text[static_cast<size_t>(i) * 6];
      for (unsigned v = parts[i], at = 2;; v /= 10, --at) {
        field[at] = static_cast<char>('0' + v % 10);
        if (v < 10) break;
      }
    }
  } else {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (unsigned v : parts) {
      text += kDigits[v >> 4];
      text += kDigits[v & 0xF];
    }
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
