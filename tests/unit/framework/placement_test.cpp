// The first placement of a dialog: which templates the framework centres, and where.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/framework/dlgplace.h"

namespace {

using tinctra::fw::CentredOrigin;
using tinctra::fw::FrameworkCentres;
using tinctra::fw::ReadTemplateHeader;
using tinctra::fw::TemplateHeader;

std::vector<WORD> StandardTemplate(DWORD style, short x, short y) {
  std::vector<WORD> t(16, 0);
  DLGTEMPLATE h{style, 0, 4, x, y, 150, 115};
  std::memcpy(t.data(), &h, sizeof h);
  return t;
}

std::vector<WORD> ExtendedTemplate(DWORD style, DWORD exStyle, short x, short y) {
  std::vector<WORD> t(20, 0);
  t[0] = 1;
  t[1] = 0xFFFF;
  // helpID at 4, exStyle at 8, style at 12, cDlgItems at 16, x y cx cy from 18
  std::memcpy(reinterpret_cast<BYTE*>(t.data()) + 8, &exStyle, 4);
  std::memcpy(reinterpret_cast<BYTE*>(t.data()) + 12, &style, 4);
  t[8] = 13;
  t[9] = static_cast<WORD>(x);
  t[10] = static_cast<WORD>(y);
  t[11] = 95;
  t[12] = 147;
  return t;
}

TEST(FwPlacement, TemplateHeadersOfBothForms) {
  auto about = StandardTemplate(0x80C800C0, 0, 0);
  TemplateHeader h;
  ASSERT_TRUE(ReadTemplateHeader(reinterpret_cast<LPCDLGTEMPLATE>(about.data()), &h));
  EXPECT_FALSE(h.extended);
  EXPECT_EQ(0x80C800C0u, h.style);
  EXPECT_EQ(4, h.items);
  EXPECT_EQ(150, h.cx);
  EXPECT_EQ(115, h.cy);

  auto probe = ExtendedTemplate(0x90C800C0, 0x00040000, 0, 0);
  ASSERT_TRUE(ReadTemplateHeader(reinterpret_cast<LPCDLGTEMPLATE>(probe.data()), &h));
  EXPECT_TRUE(h.extended);
  EXPECT_EQ(0x90C800C0u, h.style);
  EXPECT_EQ(0x00040000u, h.exStyle);
  EXPECT_EQ(13, h.items);
  EXPECT_EQ(95, h.cx);
  EXPECT_EQ(147, h.cy);
  EXPECT_FALSE(ReadTemplateHeader(nullptr, &h));
}

TEST(FwPlacement, WhichTemplatesAreCentred) {
  struct Case {
    DWORD style;
    short x, y;
    bool centred;
  };
  const Case cases[] = {
      {0x80C800C0, 0, 0, true},
      {0x90C800C0, 0, 0, true},
      {0x80C800C0 | DS_CENTER, 0, 0, false},
      {0x80C800C0 | DS_CENTERMOUSE, 0, 0, false},
      {0x80C800C0 | DS_ABSALIGN, 0, 0, false},
      {0x80C800C0, 10, 0, false},
      {0x80C800C0, 0, -5, false},
  };
  for (const Case& c : cases) {
    TemplateHeader h;
    auto t = StandardTemplate(c.style, c.x, c.y);
    ASSERT_TRUE(ReadTemplateHeader(reinterpret_cast<LPCDLGTEMPLATE>(t.data()), &h));
    EXPECT_EQ(c.centred, FrameworkCentres(h)) << std::hex << c.style << " " << c.x << "," << c.y;
    auto e = ExtendedTemplate(c.style, 0, c.x, c.y);
    ASSERT_TRUE(ReadTemplateHeader(reinterpret_cast<LPCDLGTEMPLATE>(e.data()), &h));
    EXPECT_EQ(c.centred, FrameworkCentres(h));
  }
}

TEST(FwPlacement, CentredAndKeptInTheWorkArea) {
  struct Case {
    RECT window, over, work;
    LONG x, y;
  };
  const RECT work{0, 0, 1920, 1080};
  const Case cases[] = {
      // On the work area itself: 1920 x 1080, frame 172 x 286.
      {{0, 0, 172, 286}, work, work, 874, 397},
      // Odd leftovers truncate.
      {{0, 0, 171, 285}, work, work, 874, 397},
      // Over an owner in the middle.
      {{0, 0, 100, 50}, {800, 400, 1000, 600}, work, 850, 475},
      // An owner near the right and bottom edges: moved back inside.
      {{0, 0, 300, 200}, {1800, 1000, 1900, 1060}, work, 1620, 880},
      // Near the left and top edges.
      {{0, 0, 300, 200}, {-50, -40, 50, 40}, work, 0, 0},
      // Larger than the work area: the left and top edges stay visible.
      {{0, 0, 2000, 1200}, work, work, 0, 0},
      // A work area that does not start at 0, 0 (a monitor left of the primary, a panel).
      {{0, 0, 100, 100}, {-1280, 30, 0, 1024}, {-1280, 30, 0, 1024}, -690, 477},
  };
  for (const Case& c : cases) {
    POINT p = CentredOrigin(c.window, c.over, c.work);
    EXPECT_EQ(c.x, p.x);
    EXPECT_EQ(c.y, p.y);
  }
}

}  // namespace
