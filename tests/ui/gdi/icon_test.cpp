// Icons and cursors from the test's own resources (the program's pictures): the best
// image of a group, transparency honoured when drawn, shared handles, the cursor's
// exact hotspot, and the standard icon and cursors of a NULL instance.
#include "tests/ui/gdi/gdi_fixture.h"

namespace {

const COLORREF kGreen = RGB(0, 255, 0), kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

class GdiIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    dpy = x11::display();
    ASSERT_NE(dpy, nullptr);
    module = GetModuleHandle(nullptr);
    ASSERT_NE(module, nullptr);
    win = gdi_test::make_window(dpy, 700, 100, 200, 100, 0);
    dc = gdi_test::window_dc(win, 700, 100, 200, 100, true);
    HBRUSH green = CreateSolidBrush(kGreen);
    RECT all{0, 0, 200, 100};
    FillRect(dc, &all, green);
    DeleteObject(green);
  }
  void TearDown() override {
    gdi::destroy_window_dc(dc);
    XDestroyWindow(dpy, win);
  }
  COLORREF at(int x, int y) { return gdi_test::raw_pixel(win, x, y); }
  Display* dpy = nullptr;
  HINSTANCE module = nullptr;
  Window win = 0;
  HDC dc = nullptr;
};

TEST_F(GdiIcon, LoadsTheBestImageOnceAndKeepsIt) {
  HICON main = LoadIcon(module, MAKEINTRESOURCE(128));
  ASSERT_NE(main, nullptr);
  int w = 0, h = 0;
  const uint32_t* argb = nullptr;
  ASSERT_TRUE(gdi::icon_pixels(main, &w, &h, &argb));
  EXPECT_EQ(w, 32);  // the 32x32 entry, not the 16x16 one
  EXPECT_EQ(h, 32);
  EXPECT_EQ(argb[0] >> 24, 0xFFu);  // this picture has no transparent pixels
  EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(128)), main);
  EXPECT_TRUE(DestroyIcon(main));  // shared: it stays
  EXPECT_TRUE(gdi::icon_pixels(main, &w, &h, &argb));
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(main, &info));
  EXPECT_TRUE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 16u);

  EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(999)), nullptr);
  EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(129)), nullptr);  // a cursor, not an icon
  EXPECT_EQ(LoadIcon(module, "NOSUCHICON"), nullptr);
  EXPECT_FALSE(GetIconInfo(reinterpret_cast<HICON>(0x1234), &info));
  EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(0x1234)));
  EXPECT_FALSE(gdi::icon_pixels(nullptr, &w, &h, &argb));
}

TEST_F(GdiIcon, DrawsWithTransparency) {
  HICON probe = LoadIcon(module, MAKEINTRESOURCE(130));
  ASSERT_NE(probe, nullptr);
  ASSERT_TRUE(DrawIcon(dc, 10, 10, probe));
  EXPECT_EQ(at(10, 10), kBlack);  // the tip's outline
  EXPECT_EQ(at(20, 20), kWhite);  // inside the triangle
  EXPECT_EQ(at(41, 10), kGreen);  // transparent: the background shows
  EXPECT_EQ(at(11, 41), kGreen);
  EXPECT_EQ(at(25, 41), kBlack);  // the bottom point

  // Enlarged to 64 x 64 (a whole factor) and stretched to 48 x 48, the image alone, and
  // the mask alone.
  ASSERT_TRUE(DrawIconEx(dc, 100, 0, probe, 64, 64, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(at(101, 1), kBlack);  // the tip, a block of 2 x 2
  EXPECT_EQ(at(102, 2), kWhite);
  EXPECT_EQ(at(120, 20), kWhite);
  EXPECT_EQ(at(163, 0), kGreen);
  ASSERT_TRUE(DrawIconEx(dc, 150, 50, probe, 48, 48, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(at(150, 50), kBlack);
  EXPECT_EQ(at(165, 65), kWhite);
  EXPECT_EQ(at(197, 50), kGreen);
  ASSERT_TRUE(DrawIconEx(dc, 50, 10, probe, 0, 0, 0, nullptr, DI_IMAGE));
  EXPECT_EQ(at(60, 20), kWhite);
  EXPECT_EQ(at(81, 10), kBlack);  // transparent pixels of the colour image alone are black
  ASSERT_TRUE(DrawIconEx(dc, 50, 50, probe, 0, 0, 0, nullptr, DI_MASK));
  EXPECT_EQ(at(60, 60), kBlack);
  EXPECT_EQ(at(81, 50), kWhite);

  // Drawing is clipped to the DC's clip rectangle.
  HDC small =
      gdi::create_window_dc(nullptr, win, RECT{0, 0, 15, 100}, RECT{700, 100, 715, 200}, true);
  HBRUSH green = CreateSolidBrush(kGreen);
  RECT all{0, 0, 200, 100};
  FillRect(dc, &all, green);
  DeleteObject(green);
  ASSERT_TRUE(DrawIcon(small, 0, 0, probe));
  EXPECT_EQ(at(0, 0), kBlack);
  EXPECT_EQ(at(16, 10), kGreen);  // white in the icon, but outside the clip
  gdi::destroy_window_dc(small);
}

TEST_F(GdiIcon, CursorsKeepTheirHotspot) {
  HCURSOR probe = LoadCursor(module, MAKEINTRESOURCE(129));
  ASSERT_NE(probe, nullptr);
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(probe, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 0u);
  EXPECT_EQ(info.yHotspot, 0u);
  unsigned long x = gdi::native_cursor(probe);
  EXPECT_NE(x, 0u);
  EXPECT_EQ(gdi::native_cursor(probe), x);  // made once
  EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(129)), probe);
  EXPECT_TRUE(DestroyCursor(probe));
  EXPECT_EQ(gdi::native_cursor(probe), x);
  int w, h;
  const uint32_t* argb;
  ASSERT_TRUE(gdi::icon_pixels(probe, &w, &h, &argb));
  EXPECT_EQ(argb[0], 0xFF000000u);  // the tip is black
  EXPECT_EQ(argb[31] >> 24, 0u);    // the top-right corner transparent
  EXPECT_EQ(gdi::native_cursor(nullptr), 0u);
  EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(130)), nullptr);  // an icon, not a cursor
}

TEST_F(GdiIcon, StandardIconAndCursors) {
  HICON app = LoadIcon(nullptr, IDI_APPLICATION);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(LoadIcon(nullptr, IDI_APPLICATION), app);
  int w, h;
  const uint32_t* argb;
  EXPECT_TRUE(gdi::icon_pixels(app, &w, &h, &argb));
  EXPECT_EQ(w, 32);
  EXPECT_TRUE(DrawIcon(dc, 0, 0, app));
  for (LPCSTR name : {IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK})
    EXPECT_NE(LoadIcon(nullptr, name), nullptr);
  EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(128)), nullptr);  // a NULL instance: system only

  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR ibeam = LoadCursor(nullptr, IDC_IBEAM);
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(ibeam, nullptr);
  EXPECT_NE(arrow, ibeam);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  EXPECT_NE(gdi::native_cursor(arrow), 0u);
  EXPECT_NE(gdi::native_cursor(ibeam), 0u);
  EXPECT_NE(gdi::native_cursor(arrow), gdi::native_cursor(ibeam));
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(arrow, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
}

}  // namespace
