// The character arithmetic of text_offsets.h. Words are runs of characters between
// spaces (these texts are numbers, colons and short captions); lines end at '\n'.
#include "platform/atspi/text_offsets.h"

#include <vector>

namespace atspi {

namespace {

// Decodes the sequence at s[i]; returns its length, 0 when malformed.
size_t decode(const std::string& s, size_t i, uint32_t* cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  size_t n;
  uint32_t v;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    // C0 and C1 could only begin overlong two-byte forms, so they are not accepted as lead bytes,
    // and the overlong check below has only lengths 3 and 4 to test.
    n = 2, v = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, v = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, v = c & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which reads s[i + 1] to s[i + n - 1]; a sequence cut off by the end
  // of the text is malformed.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed too.
  if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
      (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  *cp = v;
  return n;
}

// A malformed sequence costs one U+FFFD per byte skipped, so the loop always advances. byte_of,
// char_of and well_formed step the same way, which keeps their offsets in agreement.
std::vector<uint32_t> code_points(const std::string& s) {
  std::vector<uint32_t> v;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    size_t n = decode(s, i, &cp);
    v.push_back(n ? cp : 0xFFFD);
    i += n ? n : 1;
  }
  return v;
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

bool is_break(uint32_t cp, Unit unit) {
  return unit == Unit::kLine ? cp == '\n' : cp == ' ' || cp == '\t' || cp == '\n' || cp == 0x3000;
}

}  // namespace

// A NUL decodes well but is replaced too, since it would end the text early once passed as a C
// string. Each replacement stands for one character, so the character count is the same before and
// after.
std::string well_formed(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    size_t n = decode(s, i, &cp);
    if (n && cp != 0) {
      out.append(s, i, n);
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      i += n ? n : 1;
    }
  }
  return out;
}

int char_count(const std::string& s) { return static_cast<int>(code_points(s).size()); }

size_t byte_of(const std::string& s, int32_t offset) {
  if (offset <= 0) return 0;
  size_t i = 0;
  for (int32_t k = 0; k < offset && i < s.size(); ++k) {
    uint32_t cp;
    size_t n = decode(s, i, &cp);
    i += n ? n : 1;
  }
  return i;
}

// A byte inside a character counts that character as passed: in a text starting with a two-byte
// character, byte 1 gives 1, as byte 2 does.
int32_t char_of(const std::string& s, size_t byte) {
  int32_t k = 0;
  for (size_t i = 0; i < s.size() && i < byte; ++k) {
    uint32_t cp;
    size_t n = decode(s, i, &cp);
    i += n ? n : 1;
  }
  return k;
}

// An end at or before the clamped start gives an empty string, not an error.
std::string char_range(const std::string& s, int32_t start, int32_t end) {
  const int32_t count = char_count(s);
  if (end < 0 || end > count) end = count;
  start = clamp(start, 0, count);
  if (start >= end) return std::string();
  size_t a = byte_of(s, start), b = byte_of(s, end);
  return s.substr(a, b - a);
}

uint32_t char_at(const std::string& s, int32_t offset) {
  std::vector<uint32_t> v = code_points(s);
  if (offset < 0 || static_cast<size_t>(offset) >= v.size()) return 0;
  return v[static_cast<size_t>(offset)];
}

void unit_at(const std::string& s, int32_t offset, Unit unit, int which, int32_t* start,
             int32_t* end) {
  std::vector<uint32_t> v = code_points(s);
  const int32_t n = static_cast<int32_t>(v.size());
  offset = clamp(offset, 0, n);
  if (unit == Unit::kChar) {
    // For single characters the end of the text belongs to no unit: offset n with `which` 0 gives
    // the empty range [n, n), while -1 gives the last character.
    int32_t at = offset + (which < 0 ? -1 : which > 0 ? 1 : 0);
    if (at < 0 || at >= n) {
      *start = *end = clamp(at, 0, n);
    } else {
      *start = at;
      *end = at + 1;
    }
    return;
  }
  // The units: maximal runs without a break, each taking the breaks that follow it.
  std::vector<std::pair<int32_t, int32_t>> units;
  for (int32_t i = 0; i < n;) {
    // One of the two loops below moves i, so no unit is empty. Breaks at the very start form a
    // unit of their own. "ab cd" in words gives [0, 3) and [3, 5).
    int32_t a = i;
    while (i < n && !is_break(v[static_cast<size_t>(i)], unit)) ++i;
    while (i < n && is_break(v[static_cast<size_t>(i)], unit)) ++i;
    units.push_back({a, i});
  }
  int32_t index = static_cast<int32_t>(units.size());
  for (size_t k = 0; k < units.size(); ++k) {
    // The units are adjacent and in order, so the first one ending past the offset contains it.
    if (offset < units[k].second) {
      index = static_cast<int32_t>(k);
      break;
    }
  }
  if (index == static_cast<int32_t>(units.size()) && !units.empty() && offset == n && which <= 0)
    index = static_cast<int32_t>(units.size()) - 1;  // the end of the text is in the last
  // With "ab cd" and offset 5, -1 steps from the last word to [0, 3), while 1 runs off the end and
  // gives [5, 5).
  index += which < 0 ? -1 : which > 0 ? 1 : 0;
  if (index < 0 || index >= static_cast<int32_t>(units.size())) {
    *start = *end = index < 0 ? 0 : n;
    return;
  }
  *start = units[static_cast<size_t>(index)].first;
  *end = units[static_cast<size_t>(index)].second;
}

// Works on bytes, which is sound in UTF-8 because '&' never occurs inside a longer sequence.
// "&Open" gives "Open", "A&&B" gives "A&B", and a lone "&" at the end is dropped.
std::string without_mnemonics(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 == caption.size()) break;
      ++i;  // "&&" is an "&"; any other character after "&" is the mnemonic
    }
    out += caption[i];
  }
  return out;
}

}  // namespace atspi
