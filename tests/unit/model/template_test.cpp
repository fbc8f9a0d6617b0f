// Template parsing from bytes laid out by hand: both forms, ordinals and strings,
// -1 identifiers, creation data, and truncated input refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/model/dialog_template.h"

namespace {

// Writes a template the way a resource compiler does.
class Writer {
 public:
  void word(WORD w) {
    bytes.push_back(static_cast<BYTE>(w & 0xFF));
    bytes.push_back(static_cast<BYTE>(w >> 8));
  }
  void dword(DWORD d) {
    word(static_cast<WORD>(d & 0xFFFF));
    word(static_cast<WORD>(d >> 16));
  }
  void byte(BYTE b) { bytes.push_back(b); }
  void str(const std::u16string& s) {
    for (char16_t c : s) word(static_cast<WORD>(c));
    word(0);
  }
  void ordinal(WORD n) {
    word(0xFFFF);
    word(n);
  }
  void align4() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  std::vector<BYTE> bytes;
};

std::vector<BYTE> classic_template() {
  Writer w;
  w.dword(WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME);
  w.dword(0);
  w.word(3);  // items
  w.word(0);
  w.word(0);
  w.word(150);
  w.word(115);
  w.word(0);  // no menu
  w.word(0);  // default class
  w.str(u"Tinctra");
  w.word(9);
  w.str(u"ＭＳ Ｐゴシック");
  // An icon static named by ordinal, class given as the string windres writes.
  w.align4();
  w.dword(WS_CHILD | WS_VISIBLE | SS_ICON);
  w.dword(0);
  w.word(7);
  w.word(43);
  w.word(20);
  w.word(21);
  w.word(0xFFFF);  // -1
  w.str(u"STATIC");
  w.ordinal(128);
  w.word(0);
  // A button by class ordinal with creation data (size word included).
  w.align4();
  w.dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
  w.dword(0);
  w.word(51);
  w.word(77);
  w.word(50);
  w.word(14);
  w.word(IDOK);
  w.ordinal(0x80);
  w.str(u"OK");
  w.word(6);
  w.word(0xABCD);
  w.word(0x1234);
  // A label with an empty text (windres: a single zero word).
  w.align4();
  w.dword(WS_CHILD | WS_VISIBLE);
  w.dword(0);
  w.word(31);
  w.word(21);
  w.word(91);
  w.word(8);
  w.word(0xFFFF);
  w.ordinal(0x82);
  w.word(0);
  w.word(0);
  return w.bytes;
}

TEST(DialogTemplate, ClassicFormWithOrdinalsStringsAndCreationData) {
  std::vector<BYTE> bytes = classic_template();
  user::DialogTemplateData t;
  ASSERT_TRUE(user::parse_dialog_template(bytes.data(), bytes.size(), &t));
  EXPECT_FALSE(t.extended);
  EXPECT_EQ(t.cx, 150);
  EXPECT_EQ(t.cy, 115);
  EXPECT_EQ(t.title, "Tinctra");
  EXPECT_TRUE(t.class_name.empty());
  EXPECT_TRUE(t.has_font);
  EXPECT_EQ(t.point_size, 9);
  EXPECT_EQ(t.face, "ＭＳ Ｐゴシック");
  ASSERT_EQ(t.items.size(), 3u);

  EXPECT_EQ(t.items[0].id, -1);
  EXPECT_FALSE(t.items[0].class_name.is_ordinal);
  EXPECT_EQ(t.items[0].class_name.text, "STATIC");
  EXPECT_TRUE(t.items[0].title.is_ordinal);
  EXPECT_EQ(t.items[0].title.ordinal, 128);
  EXPECT_EQ(t.items[0].x, 7);
  EXPECT_EQ(t.items[0].cy, 21);

  EXPECT_EQ(t.items[1].id, IDOK);
  EXPECT_TRUE(t.items[1].class_name.is_ordinal);
  EXPECT_STREQ(user::predefined_class_name(t.items[1].class_name.ordinal), "Button");
  EXPECT_EQ(t.items[1].title.text, "OK");
  ASSERT_EQ(t.items[1].creation_size, 4);
  EXPECT_EQ(t.items[1].creation_data[0], 0xCD);

  EXPECT_EQ(t.items[2].title.text, "");
  EXPECT_FALSE(t.items[2].title.is_ordinal);
  EXPECT_EQ(t.items[2].x, 31);
}

TEST(DialogTemplate, ExtendedFormWithDwordIdsAndFontFields) {
  Writer w;
  w.word(1);
  w.word(0xFFFF);
  w.dword(0);                // help id
  w.dword(WS_EX_APPWINDOW);  // ex style
  w.dword(0x90C800C0);
  w.word(2);
  w.word(0);
  w.word(0);
  w.word(95);
  w.word(147);
  w.word(0);
  w.word(0);
  w.str(u"Tinctra");
  w.word(9);
  w.word(0);  // weight 0: normal
  w.byte(0);
  w.byte(1);
  w.str(u"ＭＳ Ｐゴシック");
  w.align4();
  w.dword(0);
  w.dword(0);
  w.dword(0x50001103);
  w.word(7);
  w.word(113);
  w.word(20);
  w.word(20);
  w.dword(1006);
  w.ordinal(0x82);
  w.ordinal(130);
  w.word(0);
  w.align4();
  w.dword(0);
  w.dword(0);
  w.dword(0x50021201);
  w.word(7);
  w.word(25);
  w.word(33);
  w.word(14);
  w.dword(0xFFFFFFFF);
  w.str(u"msctls_progress32");
  w.str(u"絶対座標");
  w.word(2);  // extraCount: bytes after it
  w.word(0x5555);

  user::DialogTemplateData t;
  ASSERT_TRUE(user::parse_dialog_template(w.bytes.data(), w.bytes.size(), &t));
  EXPECT_TRUE(t.extended);
  EXPECT_EQ(t.style, 0x90C800C0u);
  EXPECT_EQ(t.ex_style, static_cast<DWORD>(WS_EX_APPWINDOW));
  EXPECT_EQ(t.weight, FW_NORMAL);
  EXPECT_EQ(t.charset, 1);
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.items[0].id, 1006);
  EXPECT_EQ(t.items[0].title.ordinal, 130);
  EXPECT_EQ(t.items[0].style, 0x50001103u);
  EXPECT_EQ(t.items[1].id, -1);
  EXPECT_EQ(t.items[1].class_name.text, "msctls_progress32");
  EXPECT_EQ(t.items[1].title.text, "絶対座標");
  EXPECT_EQ(t.items[1].creation_size, 2);
}

TEST(DialogTemplate, RefusesEveryTruncation) {
  std::vector<BYTE> bytes = classic_template();
  user::DialogTemplateData t;
  // Every prefix that cuts into the last item is refused; none reads past its end
  // (the sanitizer build catches a read past a heap copy of exactly that size).
  for (size_t n = 0; n + 4 < bytes.size(); ++n) {
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + n);
    EXPECT_FALSE(user::parse_dialog_template(cut.data(), cut.size(), &t)) << n;
  }
  EXPECT_FALSE(user::parse_dialog_template(nullptr, 100, &t));
}

TEST(DialogTemplate, Utf16ToUtf8) {
  const WCHAR half_width[] = {0xFF8D, 0xFF99, 0xFF8C, 0xFF9F};  // ﾍﾙﾌﾟ
  EXPECT_EQ(user::utf16_to_utf8(half_width, 4), "ﾍﾙﾌﾟ");
  const WCHAR pair[] = {0xD83C, 0xDFA8, 'x'};
  EXPECT_EQ(user::utf16_to_utf8(pair, 3), "\xF0\x9F\x8E\xA8x");
  const WCHAR lone[] = {0xD800, 'a'};
  EXPECT_EQ(user::utf16_to_utf8(lone, 2),
            "\xEF\xBF\xBD"
            "a");
}

}  // namespace
