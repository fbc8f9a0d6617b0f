// How DrawText lays out a text, apart from any font or device: '&' prefixes, line
// breaks and word wrapping, measured through a callback. Pure, so the rules are tested
// without X.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/api/windows.h"

namespace gdi {

// The text with its '&' prefixes taken out: "&x" shows x (its byte offset goes to
// `underlined`), "&&" shows one '&', and a lone '&' at the end shows nothing.
std::string strip_prefixes(const std::string& text, std::vector<int>* underlined);

struct TextLine {
  std::string text;
  std::vector<int> underlined;  // byte offsets into text of the characters to underline
  int width = 0;
};

using MeasureFn = std::function<int(const std::string&)>;

// The lines DrawText shows for `text` in a box `max_width` wide under `format` (DT_*
// flags: DT_SINGLELINE, DT_WORDBREAK, DT_NOPREFIX, DT_HIDEPREFIX count here). Without
// DT_SINGLELINE, "\n" and "\r\n" end a line. With DT_WORDBREAK a line breaks at the last
// space, or between two East Asian characters, that keeps it within the width (the
// spaces at the break are dropped); a word wider than the box stays whole. An empty
// text gives one empty line.
std::vector<TextLine> layout_text(const std::string& text, UINT format, int max_width,
                                  const MeasureFn& measure);

}  // namespace gdi
