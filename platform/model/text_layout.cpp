// DrawText's line rules; see text_layout.h.
#include "platform/model/text_layout.h"

#include <algorithm>

namespace gdi {

namespace {

// Decodes the UTF-8 character at `i` (a stray byte counts as itself) and its length.
unsigned decode(const std::string& s, size_t i, int* len) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  // A sequence cut off by the end of the string is read as a single byte, which keeps the loop
  // below inside `s`.
  if (i + static_cast<size_t>(n) > s.size()) n = 1;
  // The mask strips the length bits from the lead byte. For E3 81 82, n is 3 and the mask 0x0F, so
  // cp goes 3, 0xC1, 0x3042.
  unsigned cp = n == 1 ? c : c & (0x7F >> n);
  for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  *len = n;
  return cp;
}

bool east_asian(unsigned cp) {
  // Hangul syllables (from 0xAC00) lie outside these ranges, so a break between two of them needs
  // a space.
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Characters a line must not start with (closing marks, small kana, the long vowel).
bool no_break_before(unsigned cp) {
  static const unsigned list[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF09, 0x300D, 0x300F,
                                  0x3011, 0x3015, 0xFF01, 0xFF1F, 0x30FC, 0x2026, 0x3063,
                                  0x30C3, 0x3083, 0x3085, 0x3087, 0x30E3, 0x30E5, 0x30E7,
                                  0xFF61, 0xFF63, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F, 0xFF6F};
  return std::find(std::begin(list), std::end(list), cp) != std::end(list);
}

struct Piece {
  std::string text;
  // Byte offsets into `text`; whoever cuts `text` must rebase them to the new start.
  std::vector<int> underlined;
};

// Appends one paragraph's lines, wrapped at `max_width` when `wrap`.
void wrap_paragraph(const Piece& p, bool wrap, int max_width, const MeasureFn& measure,
                    std::vector<TextLine>* out) {
  auto emit = [&](size_t begin, size_t end) {
    TextLine line;
    line.text = p.text.substr(begin, end - begin);
    for (int u : p.underlined)
      if (u >= static_cast<int>(begin) && u < static_cast<int>(end))
        line.underlined.push_back(u - static_cast<int>(begin));
    line.width = measure(line.text);
    out->push_back(std::move(line));
  };
  const std::string& s = p.text;
  if (!wrap) {
    emit(0, s.size());
    return;
  }
  size_t start = 0;
  while (true) {
    // When the rest fits it becomes the last line. Empty text also ends up here or at the empty
    // `breaks` test, so a paragraph yields at least one line.
    if (measure(s.substr(start)) <= max_width) {
      emit(start, s.size());
      return;
    }
    // Where this line may end (`end`, before any spaces) and the next begin (`next`).
    struct Break {
      size_t end, next;
    };
    std::vector<Break> breaks;
    unsigned prev = 0;
    for (size_t i = start; i < s.size();) {
      int len;
      unsigned cp = decode(s, i, &len);
      if (cp == ' ') {
        // The whole run of spaces is one break: in "ab  cd" it is {2, 4}. Spaces at the very start
        // of a line give no break, since that would emit an empty line.
        size_t run = i;
        while (run < s.size() && s[run] == ' ') ++run;
        if (i > start) breaks.push_back(Break{i, run});
        prev = ' ';
        i = run;
        continue;
      }
      // After a space the break is already recorded, hence the test on `prev`.
      if (i > start && prev != ' ' && (east_asian(cp) || east_asian(prev)) && !no_break_before(cp))
        breaks.push_back(Break{i, i});
      prev = cp;
      i += static_cast<size_t>(len);
    }
    if (breaks.empty()) {
      emit(start, s.size());
      return;
    }
    // Every break has `next` beyond `start`, so taking even a too wide first one moves the loop
    // forward.
    const Break* chosen = &breaks.front();  // a word wider than the box stays whole
    for (const Break& b : breaks) {
      // Stopping at the first overflow relies on longer prefixes not measuring narrower.
      if (measure(s.substr(start, b.end - start)) > max_width) break;
      chosen = &b;
    }
    emit(start, chosen->end);
    start = chosen->next;
    // Spaces that end the paragraph are swallowed by the break and must not produce an extra empty
    // line.
    if (start >= s.size()) return;
  }
}

}  // namespace

std::string strip_prefixes(const std::string& text, std::vector<int>* underlined) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    if (i + 1 >= text.size()) break;  // a lone '&' at the end
    if (text[i + 1] == '&') {
      out += '&';
      ++i;
      continue;
    }
    // The marked character is not yet in `out`, so its offset is the current size; the next pass
    // appends it. "a&bc" gives "abc" with offset 1.
    if (underlined) underlined->push_back(static_cast<int>(out.size()));
  }
  return out;
}

std::vector<TextLine> layout_text(const std::string& text, UINT format, int max_width,
                                  const MeasureFn& measure) {
  Piece all;
  if (format & DT_NOPREFIX) {
    all.text = text;
  } else {
    all.text = strip_prefixes(text, &all.underlined);
    // The prefixes are still stripped; only the underline marks go.
    if (format & DT_HIDEPREFIX) all.underlined.clear();
  }
  std::vector<TextLine> lines;
  bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  if (format & DT_SINGLELINE) {
    wrap_paragraph(all, false, max_width, measure, &lines);
    return lines;
  }
  size_t begin = 0;
  while (true) {
    size_t nl = all.text.find('\n', begin);
    size_t end = nl == std::string::npos ? all.text.size() : nl;
    // For "ab\r\ncd" the first paragraph has end 3 and content_end 2. Testing `end > begin` first
    // keeps an empty paragraph from looking at the byte before it.
    size_t content_end = end > begin && all.text[end - 1] == '\r' ? end - 1 : end;
    Piece p;
    p.text = all.text.substr(begin, content_end - begin);
    for (int u : all.underlined)
      if (u >= static_cast<int>(begin) && u < static_cast<int>(content_end))
        p.underlined.push_back(u - static_cast<int>(begin));
    wrap_paragraph(p, wrap, max_width, measure, &lines);
    // Leaving only after the paragraph is laid out means that text ending in "\n" gets a final
    // empty line.
    if (nl == std::string::npos) break;
    begin = nl + 1;
  }
  return lines;
}

}  // namespace gdi
