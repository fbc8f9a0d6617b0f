// Every text of the two dialog templates fits its control at the templates' font
// (9 points of the Japanese face, IPA P Gothic here) on a 96 dpi screen: a text that
// does not fit is cut off or wrapped out of sight. Measured with the real font through
// our GDI on an X server; the dialog units are converted as the dialog manager does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/api/windows.h"
#include "platform/user/resource_loader.h"
#include "res/resource.h"
#include "tests/unit/resources/res_reader.h"

namespace {

struct Measure {
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ old = nullptr;
  int bux = 0, buy = 0;

  explicit Measure(const std::string& face, int points) {
    dc = GetDC(nullptr);
    LOGFONT lf{};
    lf.lfHeight = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    font = CreateFontIndirect(&lf);
    old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE s{};
    GetTextExtentPoint32(dc, letters, 52, &s);
    bux = static_cast<int>((s.cx / 26 + 1) / 2);
    buy = static_cast<int>(tm.tmHeight);
  }
  ~Measure() {
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
  }
  int width(const std::string& text) {
    SIZE s{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
    return static_cast<int>(s.cx);
  }
};

void expect_texts_fit(int template_id) {
  user::ResourceBytes bytes =
      user::find_resource_bytes(nullptr, RT_DIALOG, MAKEINTRESOURCE(template_id));
  ASSERT_NE(bytes.data, nullptr);
  resreader::Dialog d =
      resreader::parse_dialog(resreader::Bytes(bytes.data, bytes.data + bytes.size));
  Measure m(d.face, d.point_size);
  ASSERT_GT(m.bux, 0);
  EXPECT_EQ(m.bux, 7);  // IPA P Gothic 9 pt at 96 dpi
  EXPECT_EQ(m.buy, 13);
  for (const auto& it : d.items) {
    if (it.text.empty() || it.text[0] == '#') continue;  // no text, or an icon
    std::string cls = it.cls;
    bool button = cls == "#128" || cls == "BUTTON";
    bool progress = cls == "MSCTLS_PROGRESS32";
    if (progress) continue;  // a bar shows no text
    int room = MulDiv(it.cx, m.bux, 4);
    if (button) room -= 6;  // the raised edge and the focus rectangle
    if (it.style & SS_SUNKEN) room -= 2;
    EXPECT_LE(m.width(it.text), room)
        << "template " << template_id << ": \"" << it.text << "\" does not fit its control";
    EXPECT_LE(m.buy, MulDiv(it.cy, m.buy, 8)) << it.text;
  }
}

TEST(ResTextFits, ProbeDialog) { expect_texts_fit(IDD_PROBE_DIALOG); }
TEST(ResTextFits, AboutBox) { expect_texts_fit(IDD_ABOUTBOX); }

}  // namespace
