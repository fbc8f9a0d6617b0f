// The logical resolution follows Xft.dpi where it is set and the screen's own otherwise
// (this test runs on servers of several resolutions, with and without the resource),
// and fonts of the default size grow with it while pixel-sized fonts do not.
#include <cstdlib>
#include <cstring>

#include "tests/ui/gdi/gdi_fixture.h"

namespace {

TEST(GdiDpi, FollowsXftDpiElseTheScreen) {
  const char* expected = std::getenv("GDI_EXPECT_DPI");
  ASSERT_NE(expected, nullptr) << "run through the test list, which sets GDI_EXPECT_DPI";
  const int dpi = std::atoi(expected);
  HDC dc = gdi_test::screen_dc();
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), dpi);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpi);

  LOGFONT lf{};
  std::strcpy(lf.lfFaceName, "IPAPGothic");
  HFONT default_size = CreateFontIndirect(&lf);  // height 0: 9 points
  lf.lfHeight = -12;
  HFONT pixels = CreateFontIndirect(&lf);
  TEXTMETRIC tm;
  SelectObject(dc, default_size);
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  const int em = (9 * dpi + 36) / 72;
  EXPECT_GE(tm.tmHeight, em);
  EXPECT_LE(tm.tmHeight, em + em / 4 + 1);
  SelectObject(dc, pixels);
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, 13);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(default_size);
  DeleteObject(pixels);
  gdi::destroy_window_dc(dc);
}

}  // namespace
