// Character offsets as an assistive tool sends them (any int32), against UTF-8 texts,
// well-formed or not.
#include "platform/atspi/text_offsets.h"

#include <gtest/gtest.h>

#include <climits>

using atspi::Unit;

// Each byte that belongs to no valid sequence turns into its own U+FFFD, so two bytes of a cut
// character give two marks and the four bytes past U+10FFFF give four. Valid text comes back
// unchanged.
TEST(TextOffsets, MalformedSequencesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  // The literal after the Japanese case is split behind \xFF because a hex escape swallows every
  // hex digit that follows it, and b is one.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"絶対座標", "絶対座標"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xE3\x81", fffd + fffd},                        // cut short
      {"\xC0\xAF", fffd + fffd},                        // overlong '/'
      {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(atspi::well_formed(c.in), c.out) << c.in;
}

TEST(TextOffsets, RangesAreClampedToTheText) {
  const std::string t = "絶対座標";
  EXPECT_EQ(atspi::char_count(t), 4);
  EXPECT_EQ(atspi::char_range(t, 1, 3), "対座");
  EXPECT_EQ(atspi::char_range(t, INT_MIN, INT_MAX), t);
  // An end of -1 means the end of the text, so 2 to -1 gives the last two of four characters.
  EXPECT_EQ(atspi::char_range(t, 2, -1), "座標");
  EXPECT_EQ(atspi::char_range(t, 3, 1), "");
  // The start is clamped to 4 before the range is taken, which leaves nothing even with the open
  // end.
  EXPECT_EQ(atspi::char_range(t, INT_MAX, -1), "");
  EXPECT_EQ(atspi::char_at(t, 0), 0x7D76u);
  // Offset 4 is one past the last character; there, as for a negative offset, the answer is 0 and
  // no clamping to a neighbour takes place.
  EXPECT_EQ(atspi::char_at(t, 4), 0u);
  EXPECT_EQ(atspi::char_at(t, INT_MIN), 0u);
  // Each of these characters takes three bytes in UTF-8, so character 2 starts at byte 6, and
  // char_of below turns 6 back into 2.
  EXPECT_EQ(atspi::byte_of(t, 2), 6u);
  EXPECT_EQ(atspi::byte_of(t, INT_MAX), t.size());
  EXPECT_EQ(atspi::char_of(t, 6), 2);
}

TEST(TextOffsets, WordsAndCharactersAroundAnOffset) {
  // A word runs up to the start of the next one and so keeps its trailing space: the words here
  // are 0 to 3 and 3 to 5. The which field picks the previous (-1), current (0) or next (1) unit,
  // and a missing neighbour gives an empty range at that end of the text.
  const std::string t = "ab cd";
  struct Case {
    int32_t offset;
    Unit unit;
    int which;
    int32_t start, end;
  } cases[] = {
      {1, Unit::kWord, 0, 0, 3},  {3, Unit::kWord, 0, 3, 5},  {1, Unit::kWord, 1, 3, 5},
      {1, Unit::kWord, -1, 0, 0}, {4, Unit::kWord, -1, 0, 3}, {5, Unit::kWord, 0, 3, 5},
      {5, Unit::kWord, 1, 5, 5},  {-9, Unit::kWord, 0, 0, 3}, {INT_MAX, Unit::kChar, 0, 5, 5},
      {2, Unit::kChar, 0, 2, 3},  {0, Unit::kChar, -1, 0, 0}, {4, Unit::kChar, 1, 5, 5},
      {2, Unit::kLine, 0, 0, 5},
  };
  for (const Case& c : cases) {
    // No case expects -1, so an output that unit_at leaves unwritten shows up as a failure.
    int32_t a = -1, b = -1;
    atspi::unit_at(t, c.offset, c.unit, c.which, &a, &b);
    EXPECT_EQ(a, c.start) << c.offset << " " << static_cast<int>(c.unit) << " " << c.which;
    EXPECT_EQ(b, c.end) << c.offset << " " << static_cast<int>(c.unit) << " " << c.which;
  }
  int32_t a = -1, b = -1;
  atspi::unit_at("", 0, Unit::kWord, 0, &a, &b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
}

// A single mark is dropped, a doubled one stands for a literal ampersand, and one at the very end
// vanishes without reading further.
TEST(TextOffsets, CaptionsLoseTheirMnemonicMarks) {
  EXPECT_EQ(atspi::without_mnemonics("&OK"), "OK");
  EXPECT_EQ(atspi::without_mnemonics("a&&b"), "a&b");
  EXPECT_EQ(atspi::without_mnemonics("end&"), "end");
  EXPECT_EQ(atspi::without_mnemonics("Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)..."),
            "Tinctra のﾊﾞｰｼﾞｮﾝ情報(A)...");
}
