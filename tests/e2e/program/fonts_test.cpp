// Tinctra where fontconfig offers no font at all (FONTCONFIG_FILE naming an empty
// configuration): the texts are still drawn, in the X server's own font, and stderr
// says once what was missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/tinctra.h"

namespace {

using namespace support;
using support::Screen;  // not Xlib's
using namespace wintext;

// The bounding box of what differs from the commonest colour (the control's face)
// inside `inset` of a control, and how many pixels that is.
struct Ink {
  int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Ink InkOf(support::Screen& screen, const Rect& r, int inset) {
  std::vector<Rgb> px = screen.Pixels(r);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y * r.width + x)]; };
  std::map<std::string, int> counts;
  for (int y = inset; y < r.height - inset; ++y)
    for (int x = inset; x < r.width - inset; ++x) ++counts[ToString(at(x, y))];
  std::string face;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) most = n, face = colour;
  Ink ink;
  for (int y = inset; y < r.height - inset; ++y)
    for (int x = inset; x < r.width - inset; ++x) {
      if (ToString(at(x, y)) == face) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x), ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x), ink.bottom = std::max(ink.bottom, y);
    }
  return ink;
}

TEST(ProgramFonts, WithoutAnyFontTheTextsAreDrawnInTheServersFont) {
  char dir[] = "/tmp/tinctra-nofont.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string conf = std::string(dir) + "/fonts.conf", err = conf + ".err";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>\n</fontconfig>\n";
  {
    support::Screen screen;
    Tinctra t(screen, {},
              {"/bin/sh", "-c", "FONTCONFIG_FILE=\"$0\" exec \"$@\" 2>\"$0.err\"", conf});
    ASSERT_TRUE(t.started());
    Patches patches(screen, 100, 650);
    ASSERT_TRUE(patches.started());
    t.StartProbe();
    screen.Move(patches.cx(2), patches.cy());  // the white patch
    ASSERT_TRUE(t.WaitText(kIdColor, "255 : 255 : 255"));
    screen.Release(1);
    ASSERT_TRUE(t.WaitText(kIdPosition,
                           std::to_string(patches.cx(2)) + " x " + std::to_string(patches.cy())));
    ASSERT_TRUE(t.WaitIdle());           // the last tick's repaint done
    std::this_thread::sleep_for(300ms);  // and shown by a compositing manager

    // Inside each control's edge (a button's focus rectangle too), in its text's colour.
    struct Case {
      long id;
      int inset;
    } cases[] = {{kIdColor, 2}, {kIdPosition, 2}, {kIdOk, 5}, {kIdRadix, 5}};
    for (const Case& c : cases) {
      SCOPED_TRACE(t.Text(c.id));
      Rect r = t.Rect(c.id);
      Ink ink = InkOf(screen, r, c.inset);
      EXPECT_GE(ink.count, 15) << "no text drawn";
      EXPECT_GE(ink.left, c.inset);
      EXPECT_LT(ink.right, r.width - c.inset);
      EXPECT_GE(ink.top, c.inset);
      EXPECT_LT(ink.bottom, r.height - c.inset);
    }
    screen.Key("Escape");
    EXPECT_TRUE(t.WaitExit());
  }
  std::ifstream in(err);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::ostringstream all;
  for (const std::string& l : lines) all << l << "\n";
  ASSERT_EQ(lines.size(), 1u) << all.str();
  EXPECT_NE(lines[0].find("fontconfig gives no font"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("Linux Biolinum O"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"fixed\""), std::string::npos) << lines[0];
  unlink(err.c_str());
  unlink(conf.c_str());
  rmdir(dir);
}

}  // namespace
