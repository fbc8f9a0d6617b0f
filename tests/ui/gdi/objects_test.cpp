// GDI objects: the live count (what GetGuiResources reports) back at its start after
// many create/delete cycles, stale and stock handles refused without harm, deleting a
// selected brush safe, and what brushes of odd colours and system colours paint.
#include "tests/ui/gdi/gdi_fixture.h"

namespace {

TEST(GdiObjects, CountReturnsToItsStartAfterManyCycles) {
  const int start = gdi::live_object_count();
  for (int i = 0; i < 20000; ++i) {
    HBRUSH b = CreateSolidBrush(RGB(i & 0xFF, 0, 0));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(gdi::live_object_count(), start + 1);
    ASSERT_TRUE(DeleteObject(b));
  }
  HPEN p = CreatePen(PS_SOLID, 1, 0);
  LOGFONT lf{};
  lf.lfHeight = -12;
  HFONT f = CreateFontIndirect(&lf);
  HDC dc = gdi_test::screen_dc();
  EXPECT_EQ(gdi::live_object_count(), start + 3);  // a DC counts too
  gdi::destroy_window_dc(dc);
  EXPECT_TRUE(DeleteObject(p));
  EXPECT_TRUE(DeleteObject(f));
  EXPECT_EQ(gdi::live_object_count(), start);
}

TEST(GdiObjects, StaleForeignAndStockHandlesAreRefused) {
  const int start = gdi::live_object_count();
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_TRUE(DeleteObject(b));
  // Its slot is taken again, but the old handle still names nothing.
  HBRUSH again = CreateSolidBrush(RGB(4, 5, 6));
  EXPECT_NE(again, b);
  EXPECT_FALSE(DeleteObject(b));
  EXPECT_EQ(GetObjectType(b), 0);
  EXPECT_EQ(GetObjectType(again), OBJ_BRUSH);
  EXPECT_TRUE(DeleteObject(again));

  for (HGDIOBJ bad : {static_cast<HGDIOBJ>(nullptr), reinterpret_cast<HGDIOBJ>(1),
                      reinterpret_cast<HGDIOBJ>(0xdeadbeef), reinterpret_cast<HGDIOBJ>(~0ul)})
    EXPECT_FALSE(DeleteObject(bad));

  for (int i :
       {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT}) {
    HGDIOBJ stock = GetStockObject(i);
    ASSERT_NE(stock, nullptr) << i;
    EXPECT_FALSE(DeleteObject(stock)) << i;
    EXPECT_EQ(GetStockObject(i), stock);
  }
  EXPECT_EQ(GetStockObject(9), nullptr);  // no such stock object
  HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
  ASSERT_NE(face, nullptr);
  EXPECT_FALSE(DeleteObject(face));
  EXPECT_EQ(GetSysColorBrush(COLOR_3DFACE), face);
  EXPECT_EQ(GetSysColorBrush(25), nullptr);
  EXPECT_EQ(GetSysColorBrush(99), nullptr);

  // Selecting: the previous object comes back; bad handles and bad DCs change nothing.
  HDC dc = gdi_test::screen_dc();
  HBRUSH mine = CreateSolidBrush(0);
  HGDIOBJ old = SelectObject(dc, mine);
  EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(0xdeadbeef)), nullptr);
  EXPECT_EQ(SelectObject(dc, b), nullptr);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), mine);
  EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(mine), old), nullptr);  // a brush is no DC
  EXPECT_EQ(SelectObject(dc, old), mine);
  EXPECT_TRUE(DeleteObject(mine));
  gdi::destroy_window_dc(dc);
  EXPECT_EQ(gdi::live_object_count(), start);
}

TEST(GdiObjects, WhatBrushesPaint) {
  Display* dpy = x11::display();
  Window win = gdi_test::make_window(dpy, 10, 10, 100, 20, BlackPixel(dpy, x11::screen()));
  HDC dc = gdi_test::window_dc(win, 10, 10, 100, 20, true);

  // CLR_INVALID and other values with a high byte paint their low 24 bits.
  HBRUSH invalid = CreateSolidBrush(CLR_INVALID);
  ASSERT_NE(invalid, nullptr);
  RECT r{0, 0, 10, 20};
  EXPECT_EQ(FillRect(dc, &r, invalid), 1);
  EXPECT_EQ(gdi_test::raw_pixel(win, 5, 5), RGB(255, 255, 255));
  DeleteObject(invalid);

  // A system colour index + 1 stands for that colour's brush.
  r = RECT{10, 0, 20, 20};
  EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1)), 1);
  EXPECT_EQ(gdi_test::raw_pixel(win, 15, 5), RGB(192, 192, 192));
  r = RECT{20, 0, 30, 20};
  EXPECT_EQ(FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT)), 1);
  EXPECT_EQ(gdi_test::raw_pixel(win, 25, 5), RGB(0, 0, 128));

  // The null brush paints nothing; a deleted brush is refused.
  r = RECT{30, 0, 40, 20};
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
  EXPECT_EQ(gdi_test::raw_pixel(win, 35, 5), RGB(0, 0, 0));
  HBRUSH gone = CreateSolidBrush(RGB(0, 255, 0));
  DeleteObject(gone);
  EXPECT_EQ(FillRect(dc, &r, gone), 0);
  EXPECT_EQ(gdi_test::raw_pixel(win, 35, 5), RGB(0, 0, 0));

  // A selected brush deleted under the DC: drawing goes on with the default.
  HBRUSH sel = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, sel);
  EXPECT_TRUE(DeleteObject(sel));
  HBRUSH newer = CreateSolidBrush(RGB(0, 0, 255));  // may reuse the slot
  r = RECT{40, 0, 50, 20};
  EXPECT_EQ(FillRect(dc, &r, newer), 1);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), sel);
  EXPECT_EQ(GetObjectType(GetCurrentObject(dc, OBJ_BRUSH)), 0);
  DeleteObject(newer);

  // The classic system colours.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), RGB(128, 128, 128));

  // DC state and the clip box.
  EXPECT_EQ(SetBkColor(dc, CLR_INVALID), RGB(255, 255, 255));
  EXPECT_EQ(GetBkColor(dc), CLR_INVALID);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 100);
  EXPECT_EQ(box.bottom, 20);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), DefaultDepth(dpy, x11::screen()));
  gdi::destroy_window_dc(dc);
  EXPECT_EQ(GetClipBox(dc, &box), RGN_ERROR);
  EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
  XDestroyWindow(dpy, win);
}

}  // namespace
