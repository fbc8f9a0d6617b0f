// Edges, frames, focus rectangles and lines read back pixel by pixel: the classic 3-D
// colours on the right sides and corners, BF_ADJUST and BF_MIDDLE, an XOR focus
// rectangle that a second call erases, and lines that stop short of their end point.
#include "tests/ui/gdi/gdi_fixture.h"

namespace {

const COLORREF kFace = RGB(192, 192, 192), kHilight = RGB(255, 255, 255),
               kShadow = RGB(128, 128, 128), kDark = RGB(0, 0, 0), kGreen = RGB(0, 255, 0);

class GdiEdge : public ::testing::Test {
 protected:
  void SetUp() override {
    dpy = x11::display();
    ASSERT_NE(dpy, nullptr);
    win = gdi_test::make_window(dpy, 50, 600, 100, 100, 0);
    dc = gdi_test::window_dc(win, 50, 600, 100, 100, true);
  }
  void TearDown() override {
    gdi::destroy_window_dc(dc);
    XDestroyWindow(dpy, win);
  }
  void paint(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, b);
    DeleteObject(b);
  }
  COLORREF at(int x, int y) { return gdi_test::raw_pixel(win, x, y); }
  Display* dpy = nullptr;
  Window win = 0;
  HDC dc = nullptr;
};

TEST_F(GdiEdge, ClassicEdgeColours) {
  struct Case {
    const char* name;
    UINT edge;
    COLORREF outer_tl, outer_br, inner_tl, inner_br;
  };
  const Case cases[] = {
      {"raised", EDGE_RAISED, kFace, kDark, kHilight, kShadow},
      {"sunken", EDGE_SUNKEN, kShadow, kHilight, kDark, kFace},
      {"etched", EDGE_ETCHED, kShadow, kHilight, kHilight, kShadow},
      {"bump", EDGE_BUMP, kFace, kDark, kDark, kFace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paint(kGreen);
    RECT r{10, 10, 30, 30};
    ASSERT_TRUE(DrawEdge(dc, &r, c.edge, BF_RECT | BF_ADJUST));
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(r.top, 12);
    EXPECT_EQ(r.right, 28);
    EXPECT_EQ(r.bottom, 28);
    EXPECT_EQ(at(10, 10), c.outer_tl);  // top-left corner
    EXPECT_EQ(at(20, 10), c.outer_tl);  // top
    EXPECT_EQ(at(10, 20), c.outer_tl);  // left
    EXPECT_EQ(at(29, 10), c.outer_br);  // top-right corner belongs to the right side
    EXPECT_EQ(at(10, 29), c.outer_br);  // bottom-left corner belongs to the bottom
    EXPECT_EQ(at(29, 29), c.outer_br);
    EXPECT_EQ(at(11, 11), c.inner_tl);
    EXPECT_EQ(at(20, 11), c.inner_tl);
    EXPECT_EQ(at(28, 20), c.inner_br);
    EXPECT_EQ(at(20, 28), c.inner_br);
    EXPECT_EQ(at(20, 20), kGreen);  // no BF_MIDDLE: the inside stays
    EXPECT_EQ(at(9, 9), kGreen);
    EXPECT_EQ(at(30, 30), kGreen);
  }
}

TEST_F(GdiEdge, SidesMiddleFlatAndFrames) {
  paint(kGreen);
  RECT r{10, 10, 30, 30};
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_LEFT | BF_TOP | BF_MIDDLE | BF_ADJUST);
  EXPECT_EQ(r.left, 12);
  EXPECT_EQ(r.top, 12);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 30);
  EXPECT_EQ(at(10, 20), kShadow);
  EXPECT_EQ(at(29, 20), kFace);  // no right side: the middle reaches the edge
  EXPECT_EQ(at(20, 20), kFace);

  paint(kGreen);
  RECT f{40, 40, 60, 60};
  DrawEdge(dc, &f, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
  EXPECT_EQ(at(40, 40), kShadow);
  EXPECT_EQ(at(59, 59), kShadow);
  EXPECT_EQ(at(50, 50), kGreen);

  paint(kGreen);
  RECT fr{5, 5, 15, 15};
  EXPECT_EQ(FrameRect(dc, &fr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_EQ(at(5, 5), kDark);
  EXPECT_EQ(at(14, 14), kDark);
  EXPECT_EQ(at(10, 10), kGreen);
  EXPECT_EQ(at(15, 15), kGreen);
}

TEST_F(GdiEdge, FocusRectangleIsDottedAndErasesItself) {
  paint(kDark);
  RECT r{20, 20, 40, 30};
  ASSERT_TRUE(DrawFocusRect(dc, &r));
  int lit = 0, dark = 0;
  for (int x = 20; x < 40; ++x) (at(x, 20) == kHilight ? lit : dark)++;
  EXPECT_EQ(lit, 10);  // every other pixel of the top edge, inverted
  EXPECT_EQ(dark, 10);
  EXPECT_EQ(at(30, 25), kDark);  // the inside is untouched
  ASSERT_TRUE(DrawFocusRect(dc, &r));
  for (int x = 20; x < 40; ++x) EXPECT_EQ(at(x, 20), kDark) << x;
  for (int y = 20; y < 30; ++y) EXPECT_EQ(at(39, y), kDark) << y;
}

TEST_F(GdiEdge, LinesStopShortOfTheirEnd) {
  paint(kDark);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(dc, pen);
  POINT prev;
  MoveToEx(dc, 10, 50, nullptr);
  ASSERT_TRUE(LineTo(dc, 20, 50));
  EXPECT_EQ(at(10, 50), kHilight);
  EXPECT_EQ(at(19, 50), kHilight);
  EXPECT_EQ(at(20, 50), kDark);
  ASSERT_TRUE(MoveToEx(dc, 10, 60, &prev));
  EXPECT_EQ(prev.x, 20);
  EXPECT_EQ(prev.y, 50);
  LineTo(dc, 15, 65);
  EXPECT_EQ(at(12, 62), kHilight);
  EXPECT_EQ(at(15, 65), kDark);
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace
