// CString: printf formatting at any length, the buffer lent to fill-a-buffer calls,
// comparison and the framework's own strings.
#include <gtest/gtest.h>

#include <string>

#include "platform/framework/afx.h"

namespace {

TEST(FwString, FormatFollowsPrintfRules) {
  struct Case {
    const char* expected;
    CString text;
  };
  // Passing the arguments by value lets string literals decay to pointers, which is what a
  // printf-style call needs for %s.
  auto make = [](auto... args) {
    CString s;
    s.Format(args...);
    return s;
  };
  const Case cases[] = {
      {"255 :   0 :  16", make("%3ld : %3ld : %3ld", 255L, 0L, 16L)},
      {"ff0010", make("%02x%02x%02x", 255u, 0u, 16u)},
      {"-1280 x 300", make("%ld x %ld", -1280L, 300L)},
      {"         Color Invalid.", make("%9s%s", "", "Color Invalid.")},
      {"", make("%s", "")},
      {"絶対座標 1", make("%s %d", "絶対座標", 1)},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.expected, static_cast<LPCTSTR>(c.text));
}

TEST(FwString, FormatHasNoLengthLimit) {
  std::string big(10000, 'x');
  CString s;
  s.Format("<%s|%d>", big.c_str(), 42);
  // The 5 extra characters are the two angle brackets, the bar and the two digits of 42.
  EXPECT_EQ(10000 + 5, s.GetLength());
  EXPECT_EQ("<" + big + "|42>", s.str());
  // Formatting again replaces the text; AppendFormat adds to it.
  s.Format("%d", 7);
  s.AppendFormat("-%s", "end");
  EXPECT_STREQ("7-end", s);
}

TEST(FwString, BufferForApiCalls) {
  CString s("abc");
  LPTSTR buffer = s.GetBuffer(64);
  EXPECT_STREQ("abc", buffer);  // the old text is still there
  // GetBuffer(64) leaves room for 64 characters plus the terminator, hence the size of 65 here.
  std::snprintf(buffer, 65, "%s", "a much longer text than before");
  // Without an argument the new length is found from the terminator, so the buffer must hold one
  // by now; GetLength is stale until this call.
  s.ReleaseBuffer();
  EXPECT_STREQ("a much longer text than before", s);
  EXPECT_EQ(30, s.GetLength());

  // Asking for 10 while the text has 30 characters does not cut it: the first four are still there
  // for the release below.
  s.GetBuffer(10);
  s.ReleaseBuffer(4);  // an explicit length cuts
  EXPECT_STREQ("a mu", s);

  CString empty;
  // The three characters are written without a terminator, so the length has to be given
  // explicitly on release instead of being searched for.
  LPTSTR b = empty.GetBufferSetLength(3);
  b[0] = 'x';
  b[1] = 'y';
  b[2] = 'z';
  empty.ReleaseBuffer(3);
  EXPECT_STREQ("xyz", empty);
}

TEST(FwString, ComparisonAndConcatenation) {
  CString a("RGB(10)");
  EXPECT_TRUE(a == "RGB(10)");
  EXPECT_TRUE("RGB(10)" == a);
  EXPECT_TRUE(a != "RGB(16)");
  EXPECT_EQ(0, a.Compare("RGB(10)"));
  // The texts first differ at the second digit, where '0' sorts before '6'.
  EXPECT_LT(a.Compare("RGB(16)"), 0);
  EXPECT_EQ(0, a.CompareNoCase("rgb(10)"));
  EXPECT_TRUE(CString("a") < CString("b"));

  CString s;
  EXPECT_TRUE(s.IsEmpty());
  s += "Tinctra";
  s += ' ';
  s += CString("のﾊﾞｰｼﾞｮﾝ");
  EXPECT_FALSE(s.IsEmpty());
  EXPECT_STREQ("Tinctra のﾊﾞｰｼﾞｮﾝ", s);
  // Length is counted in bytes, not characters, so the Japanese part counts for several per
  // character.
  EXPECT_EQ(static_cast<int>(std::string("Tinctra のﾊﾞｰｼﾞｮﾝ").size()), s.GetLength());
  CString t = s + "!" + CString("?");
  EXPECT_STREQ("Tinctra のﾊﾞｰｼﾞｮﾝ!?", t);
  // A null pointer is taken as the empty text, both on construction and on assignment; the cast
  // selects the string overload.
  CString fromNull(static_cast<LPCTSTR>(nullptr));
  EXPECT_TRUE(fromNull.IsEmpty());
  s = static_cast<LPCTSTR>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(FwString, PiecesAndSearch) {
  CString s("  255 :   0 :  16  ");
  s.Trim();
  EXPECT_STREQ("255 :   0 :  16", s);
  EXPECT_EQ(4, s.Find(':'));
  // The search starts at index 5, past the colon at 4, but the result still counts from the start
  // of the text.
  EXPECT_EQ(10, s.Find(':', 5));
  EXPECT_EQ(10, s.ReverseFind(':'));
  EXPECT_EQ(-1, s.Find('x'));
  EXPECT_STREQ("255", s.Left(3));
  EXPECT_STREQ(" 16", s.Right(3));
  EXPECT_STREQ("0", s.Mid(8, 1));
  // A start beyond the end gives the empty text, not an error.
  EXPECT_STREQ("", s.Mid(100));
  // The return value is the number of replacements. Only one space on either side of each colon
  // belongs to the match, so the remaining padding before 0 and 16 survives.
  EXPECT_EQ(2, s.Replace(" : ", "/"));
  EXPECT_STREQ("255/  0/ 16", s);
  CString h("FF00aa");
  EXPECT_STREQ("ff00aa", h.MakeLower());
  EXPECT_STREQ("FF00AA", h.MakeUpper());
}

TEST(FwString, LoadStringFallsBackToTheFrameworkTexts) {
  // This binary has no resources of its own: the framework's texts still load, and a
  // missing string gives the empty text.
  CString s("stale");
  EXPECT_TRUE(s.LoadString(AFX_IDP_FAILED_TO_LAUNCH_HELP));
  EXPECT_STREQ("ﾍﾙﾌﾟの起動に失敗しました。", s);
  // The string still holds the text loaded above, so finding it empty afterwards shows that a
  // failed load clears it.
  EXPECT_FALSE(s.LoadString(101));
  EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
