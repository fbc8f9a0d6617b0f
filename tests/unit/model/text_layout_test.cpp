// DrawText's rules, measured with a fixed-width fake: each ASCII character 1 unit wide,
// each other character (Japanese here) 2 units.
#include "platform/model/text_layout.h"

#include <gtest/gtest.h>

namespace {

// Lays out short strings with a made-up measure, so the expected breaks follow from counting and
// no font is needed. The measure adds 1 for an ASCII byte and 2 for a UTF-8 lead byte, and skips
// continuation bytes, so a three-byte character counts once. Prefix stripping is tested alone
// first, then through the full layout, where flags, wrapping and underline positions come
// together.
int fake_width(const std::string& s) {
  int w = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
      w += 1;
    else if (c >= 0xC0)
      w += 2;
  }
  return w;
}

// Keeps only the text of each line, so a failed comparison prints all the breaks at once.
std::vector<std::string> texts(const std::vector<gdi::TextLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

TEST(GdiTextLayout, Prefixes) {
  struct Case {
    const char* in;
    const char* out;
    std::vector<int> underlined;
  };
  // Underline positions are byte offsets in the stripped text: three Japanese characters take 9
  // bytes and the bracket is byte 9, so C is at 10. In "&&&x" the first pair becomes a literal
  // ampersand and the third marks x, at 1.
  const Case cases[] = {
      {"&OK", "OK", {0}},
      {"Save &As", "Save As", {5}},
      {"R&&D", "R&D", {}},
      {"&&&x", "&x", {1}},
      {"end&", "end", {}},
      {"\xe9\x96\x89\xe3\x81\x98\xe3\x82\x8b(&C)", "\xe9\x96\x89\xe3\x81\x98\xe3\x82\x8b(C)", {10}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::vector<int> u;
    EXPECT_EQ(gdi::strip_prefixes(c.in, &u), c.out);
    EXPECT_EQ(u, c.underlined);
  }
}

TEST(GdiTextLayout, PrefixFlags) {
  auto one = [](UINT format) {
    auto lines = gdi::layout_text("&File && more", format | DT_SINGLELINE, 100, fake_width);
    EXPECT_EQ(lines.size(), 1u);
    return lines[0];
  };
  gdi::TextLine normal = one(0);
  EXPECT_EQ(normal.text, "File & more");
  EXPECT_EQ(normal.underlined, std::vector<int>{0});
  // Width is measured after stripping: 11 characters remain of the 13 given.
  EXPECT_EQ(normal.width, 11);
  gdi::TextLine hidden = one(DT_HIDEPREFIX);
  EXPECT_EQ(hidden.text, "File & more");
  EXPECT_TRUE(hidden.underlined.empty());
  gdi::TextLine raw = one(DT_NOPREFIX);
  EXPECT_EQ(raw.text, "&File && more");
  EXPECT_TRUE(raw.underlined.empty());
}

TEST(GdiTextLayout, LinesAndWrapping) {
  struct Case {
    const char* name;
    const char* in;
    UINT format;
    int width;
    std::vector<std::string> lines;
  };
  // Spaces at a break belong to neither line: "aa   bb" needs 7 of 6 units, so "aa" ends there and
  // "bb cc" starts clean. In the kinsoku case two characters fill 4 of 5 units and the full stop
  // does not fit; as it may not start a line, the character before it moves down with it.
  const Case cases[] = {
      {"fits", "hello world", DT_WORDBREAK, 11, {"hello world"}},
      {"breaks at space", "hello world", DT_WORDBREAK, 10, {"hello", "world"}},
      {"drops spaces at break", "aa   bb cc", DT_WORDBREAK, 6, {"aa", "bb cc"}},
      {"greedy", "a b c d e", DT_WORDBREAK, 3, {"a b", "c d", "e"}},
      {"long word whole", "abcdefgh ij", DT_WORDBREAK, 4, {"abcdefgh", "ij"}},
      {"no wrap without flag", "hello world", 0, 4, {"hello world"}},
      {"newlines", "one\ntwo\r\nthree", 0, 100, {"one", "two", "three"}},
      {"empty line kept", "a\n\nb", 0, 100, {"a", "", "b"}},
      {"single line keeps newline", "a\nb", DT_SINGLELINE | DT_WORDBREAK, 1, {"a\nb"}},
      {"empty", "", DT_WORDBREAK, 10, {""}},
      // Japanese breaks between characters (each 2 units wide here)
      {"japanese",
       "\xe7\xb5\xb6\xe5\xaf\xbe\xe5\xba\xa7\xe6\xa8\x99",
       DT_WORDBREAK,
       5,
       {"\xe7\xb5\xb6\xe5\xaf\xbe", "\xe5\xba\xa7\xe6\xa8\x99"}},
      // ...but not before a closing mark: "ab。" stays together as the line's end
      {"kinsoku",
       "\xe3\x81\x82\xe3\x81\x84\xe3\x80\x82\xe3\x81\x86",
       DT_WORDBREAK,
       5,
       {"\xe3\x81\x82", "\xe3\x81\x84\xe3\x80\x82", "\xe3\x81\x86"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(texts(gdi::layout_text(c.in, c.format, c.width, fake_width)), c.lines);
  }
}

TEST(GdiTextLayout, UnderlinesFollowTheirLines) {
  auto lines = gdi::layout_text("one &two\nthr&ee", DT_WORDBREAK, 4, fake_width);
  ASSERT_EQ(texts(lines), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(lines[0].underlined.empty());
  // Offsets restart on each line: the t is byte 4 of the whole stripped text but 0 of its own
  // line.
  EXPECT_EQ(lines[1].underlined, std::vector<int>{0});
  EXPECT_EQ(lines[2].underlined, std::vector<int>{3});
  // A word wider than the limit of 4 stays whole, and its true width is reported.
  EXPECT_EQ(lines[2].width, 5);
}

}  // namespace
