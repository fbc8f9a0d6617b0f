// Text on a real X server with the packaged fonts: the Japanese dialog face resolves to
// Linux Biolinum linked to IPA P Gothic, with the metrics the dialog units rely on (9 pt
// at 96 dpi: ascent 11, descent 3, the 52 letters 340 px), the other Japanese faces to
// IPA, Japanese and half-width katakana are drawn even through a Latin face, and
// DrawText places, wraps and underlines as documented (in IPA P Gothic, 13 px a line).

#include <cstring>

#include "platform/x11/x11_font.h"
#include "tests/ui/gdi/gdi_fixture.h"

namespace {

const char kPGothic[] =
    "\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";
const char kGothic[] = "\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char kKanji[] = "\xe7\xb5\xb6\xe5\xaf\xbe\xe5\xba\xa7\xe6\xa8\x99";  // 絶対座標
const char kHalfKana[] = "\xef\xbd\xb6\xef\xbe\x97\xef\xbd\xb0";           // ｶﾗｰ

HFONT make_font(const char* face, LONG height) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  return CreateFontIndirect(&lf);
}

class GdiText : public ::testing::Test {
 protected:
  static constexpr int kW = 240, kH = 60;
  void SetUp() override {
    dpy = x11::display();
    ASSERT_NE(dpy, nullptr);
    win = gdi_test::make_window(dpy, 300, 300, kW, kH, WhitePixel(dpy, x11::screen()));
    dc = gdi_test::window_dc(win, 300, 300, kW, kH, true);
    font = make_font("IPAPGothic", -12);
    SelectObject(dc, font);
  }
  void TearDown() override {
    gdi::destroy_window_dc(dc);
    DeleteObject(font);
    XDestroyWindow(dpy, win);
  }
  void clear() {
    RECT all{0, 0, kW, kH};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // The bounding box of the non-white pixels of the window, read back in one image.
  RECT ink(int* count = nullptr) {
    XSync(dpy, False);
    XImage* im = XGetImage(dpy, win, 0, 0, kW, kH, AllPlanes, ZPixmap);
    RECT box{kW, kH, 0, 0};
    int n = 0;
    unsigned long white = WhitePixel(dpy, x11::screen());
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (XGetPixel(im, x, y) != white) {
          ++n;
          box.left = std::min<long>(box.left, x);
          box.top = std::min<long>(box.top, y);
          box.right = std::max<long>(box.right, x + 1);
          box.bottom = std::max<long>(box.bottom, y + 1);
        }
    XDestroyImage(im);
    if (count) *count = n;
    return box;
  }
  Display* dpy = nullptr;
  Window win = 0;
  HDC dc = nullptr;
  HFONT font = nullptr;
};

TEST_F(GdiText, JapaneseDialogFaceResolvesToItsStandInsWithTheirMetrics) {
  // The face as GDI asks for it: with its stand-ins.
  auto family_of = [](const std::string& face) {
    return x11::font::family(x11::font::open(face, gdi::font_choices(face), -12, FW_NORMAL, false));
  };
  EXPECT_EQ(family_of(kPGothic), "Linux Biolinum O");
  EXPECT_EQ(family_of("MS P Gothic"), "Linux Biolinum O");
  EXPECT_EQ(family_of(kGothic), "IPAGothic");
  EXPECT_EQ(family_of(""), "IPAPGothic");
  EXPECT_FALSE(family_of("No Such Face").empty());

  struct Case {
    const char* face;
    long ascent, descent, letters;
  } cases[] = {
      {kPGothic, 11, 3, 340},      // the dialogs' face: base units 7 x 14
      {"IPAPGothic", 11, 2, 368},  // 7 x 13
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    HFONT f = make_font(c.face, -12);
    SelectObject(dc, f);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmAscent, c.ascent);
    EXPECT_EQ(tm.tmDescent, c.descent);
    EXPECT_EQ(tm.tmHeight, c.ascent + c.descent);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32(dc, kLetters, 52, &size));
    EXPECT_EQ(size.cx, c.letters);
    EXPECT_EQ(size.cy, c.ascent + c.descent);
    EXPECT_EQ((size.cx / 26 + 1) / 2, 7);
    // Kanji come from IPA P Gothic either way: four full-width characters of 12 px.
    ASSERT_TRUE(GetTextExtentPoint32(dc, kKanji, static_cast<int>(std::strlen(kKanji)), &size));
    EXPECT_EQ(size.cx, 48);
    EXPECT_TRUE(GetTextExtentPoint32(dc, "", 0, &size));
    EXPECT_EQ(size.cx, 0);

    // A positive height is the cell: ascent + descent.
    HFONT cell = make_font(c.face, c.ascent + c.descent);
    SelectObject(dc, cell);
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, c.ascent + c.descent);
    SelectObject(dc, font);
    DeleteObject(cell);
    DeleteObject(f);
  }
}

TEST_F(GdiText, JapaneseAndHalfWidthKanaAreDrawnEvenThroughALatinFace) {
  HFONT latin = make_font("DejaVu Sans", -12);
  HFONT linked = make_font(kPGothic, -12);
  for (HFONT f : {font, latin, linked}) {
    SelectObject(dc, f);
    for (const char* text : {kKanji, kHalfKana}) {
      clear();
      int before;
      ink(&before);
      ASSERT_EQ(before, 0);
      ASSERT_TRUE(TextOut(dc, 4, 4, text, static_cast<int>(std::strlen(text))));
      int after;
      RECT box = ink(&after);
      EXPECT_GT(after, 20) << text;
      SIZE size;
      GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
      EXPECT_GT(size.cx, 12) << text;
      EXPECT_LE(box.right, 4 + size.cx + 1) << text;
    }
  }
  SelectObject(dc, font);
  DeleteObject(latin);
  DeleteObject(linked);
}

TEST_F(GdiText, DrawTextPlacesMeasuresAndWraps) {
  SIZE hello;
  GetTextExtentPoint32(dc, "Hello world", 11, &hello);
  RECT calc{10, 10, 500, 10};
  EXPECT_EQ(DrawText(dc, "Hello world", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 13);
  EXPECT_EQ(calc.right - calc.left, hello.cx);
  EXPECT_EQ(calc.bottom - calc.top, 13);
  RECT narrow{0, 0, hello.cx - 5, 0};
  EXPECT_EQ(DrawText(dc, "Hello world", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 26);
  RECT lines{0, 0, 100, 0};
  EXPECT_EQ(DrawText(dc, "a\nb\r\nc", -1, &lines, DT_CALCRECT), 39);
  // Japanese wraps between characters.
  RECT jp{0, 0, 30, 0};
  EXPECT_EQ(DrawText(dc, kKanji, -1, &jp, DT_CALCRECT | DT_WORDBREAK), 26);
  EXPECT_EQ(jp.right, 24);

  struct Case {
    const char* name;
    UINT format;
    long ink_left_min, ink_left_max, ink_top_min, ink_top_max;
  };
  // The text "W" in the box (20, 0)-(220, 60): where its ink may start.
  const int w = [&] {
    SIZE s;
    GetTextExtentPoint32(dc, "W", 1, &s);
    return static_cast<int>(s.cx);
  }();
  const Case cases[] = {
      {"left top", DT_LEFT | DT_SINGLELINE, 20, 22, 0, 4},
      {"centre", DT_CENTER | DT_VCENTER | DT_SINGLELINE, 20 + (200 - w) / 2 - 1,
       20 + (200 - w) / 2 + 2, (60 - 13) / 2, (60 - 13) / 2 + 4},
      {"right bottom", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 220 - w - 1, 220 - w + 2, 47, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    SetBkMode(dc, TRANSPARENT);
    RECT box{20, 0, 220, 60};
    int h = DrawText(dc, "W", -1, &box, c.format);
    RECT got = ink();
    EXPECT_GE(got.left, c.ink_left_min);
    EXPECT_LE(got.left, c.ink_left_max);
    EXPECT_GE(got.top, c.ink_top_min);
    EXPECT_LE(got.top, c.ink_top_max);
    EXPECT_LE(got.right, 220);
    EXPECT_GT(h, 0);
  }
  // The height returned with DT_VCENTER reaches from the box's top to the text's bottom.
  RECT box{20, 0, 220, 60};
  EXPECT_EQ(DrawText(dc, "W", -1, &box, DT_VCENTER | DT_SINGLELINE), (60 - 13) / 2 + 13);

  // Text never leaves its box (without DT_NOCLIP).
  clear();
  RECT small{50, 10, 60, 20};
  DrawText(dc, "WWWWWWWW", -1, &small, DT_LEFT | DT_SINGLELINE);
  RECT got = ink();
  EXPECT_GE(got.left, 50);
  EXPECT_LE(got.right, 60);
  EXPECT_GE(got.top, 10);
  EXPECT_LE(got.bottom, 20);
}

TEST_F(GdiText, PrefixesUnderlineAndOpaqueCells) {
  SetBkMode(dc, TRANSPARENT);
  auto underline_row_ink = [&](const char* text, UINT format) {
    clear();
    RECT box{0, 0, kW, kH};
    DrawText(dc, text, -1, &box, format | DT_SINGLELINE);
    XSync(dpy, False);
    int n = 0;
    for (int x = 0; x < 12; ++x)
      if (gdi_test::raw_pixel(win, x, 12) != RGB(255, 255, 255)) ++n;
    return n;
  };
  EXPECT_GE(underline_row_ink("&H", 0), 5);  // "H" has no ink below its baseline
  EXPECT_EQ(underline_row_ink("&H", DT_HIDEPREFIX), 0);
  EXPECT_EQ(underline_row_ink("H", 0), 0);
  SIZE amp, h;
  GetTextExtentPoint32(dc, "&H", 2, &amp);
  GetTextExtentPoint32(dc, "H", 1, &h);
  RECT calc{0, 0, kW, 0};
  DrawText(dc, "&H", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(calc.right, h.cx);
  calc = RECT{0, 0, kW, 0};
  DrawText(dc, "&H", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(calc.right, amp.cx);

  // OPAQUE fills the text's cells with the background colour; TRANSPARENT leaves them.
  clear();
  SetBkColor(dc, RGB(255, 0, 0));
  SetBkMode(dc, OPAQUE);
  TextOut(dc, 10, 10, "i", 1);
  EXPECT_EQ(gdi_test::raw_pixel(win, 10, 10), RGB(255, 0, 0));  // top-left of the cell
  EXPECT_EQ(gdi_test::raw_pixel(win, 10, 22), RGB(255, 0, 0));  // its last row
  EXPECT_EQ(gdi_test::raw_pixel(win, 10, 23), RGB(255, 255, 255));
  clear();
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 10, 10, "i", 1);
  EXPECT_EQ(gdi_test::raw_pixel(win, 10, 10), RGB(255, 255, 255));
}

}  // namespace
