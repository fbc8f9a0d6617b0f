// Base units, dialog-unit conversion and the tab and group navigation rules.
#include <gtest/gtest.h>

#include "platform/model/dialog_nav.h"
#include "platform/model/dialog_units.h"

namespace {

TEST(DialogUnits, BaseUnitsRoundTheAverageWidth) {
  struct Case {
    int extent, height, x, y;
  } cases[] = {
      {368, 13, 7, 13},  // IPA P Gothic 9 pt at 96 dpi
      {363, 13, 7, 13},  // 6.98: nearest is 7
      {337, 13, 6, 13},  // 6.48: nearest is 6
      {338, 13, 7, 13},  // 6.5 rounds up
      {0, 0, 1, 1},      // a failed measurement never gives zero units
  };
  for (const Case& c : cases) {
    user::BaseUnits u = user::base_units_from_metrics(c.extent, c.height);
    EXPECT_EQ(u.x, c.x) << c.extent;
    EXPECT_EQ(u.y, c.y) << c.extent;
  }
}

TEST(DialogUnits, ConversionRoundsEachCoordinateOnItsOwn) {
  user::BaseUnits u{7, 13};
  EXPECT_EQ(user::dlu_to_pixels_x(21, u), 37);   // 36.75
  EXPECT_EQ(user::dlu_to_pixels_y(44, u), 72);   // 71.5 rounds up
  EXPECT_EQ(user::dlu_to_pixels_x(95, u), 166);  // the probe dialog's client width
  EXPECT_EQ(user::dlu_to_pixels_y(147, u), 239);
  EXPECT_EQ(user::dlu_to_pixels_x(50, u), 88);
  EXPECT_EQ(user::dlu_to_pixels_y(14, u), 23);
  // A control at x 7, width 81 ends at 14.. 12 + 142: not the converted right edge.
  RECT r = user::map_dialog_rect(RECT{7, 93, 88, 107}, u);
  EXPECT_EQ(r.left, 12);
  EXPECT_EQ(r.right, 154);
  EXPECT_EQ(r.top, 151);
  EXPECT_EQ(r.bottom, 174);
  EXPECT_EQ(user::mul_div(-7, 7, 4), -12);  // halves away from zero
  EXPECT_EQ(user::mul_div(5, 1, 0), -1);
  EXPECT_EQ(user::mul_div(0x7FFFFFFF, 4, 1), -1);
  EXPECT_EQ(user::font_height_for_points(9, 96), -12);
  EXPECT_EQ(user::font_height_for_points(9, 192), -24);
}

// The probe dialog's controls in template order.
std::vector<user::NavItem> probe_dialog() {
  auto item = [](bool tab, bool group, bool is_static) {
    user::NavItem n;
    n.tabstop = tab;
    n.group = group;
    n.is_static = is_static;
    return n;
  };
  return {
      item(true, false, false),   // 0 OK
      item(false, false, false),  // 1 colour edit
      item(true, false, false),   // 2 position edit
      item(false, true, true),    // 3 label
      item(true, false, false),   // 4 swatch
      item(false, false, true),   // 5 probe icon
      item(false, false, false),  // 6 radix button
      item(false, false, false),  // 7 bar
      item(false, true, true),    // 8 R
      item(false, true, true),    // 9 G
      item(false, true, true),    // 10 B
      item(false, false, false),  // 11 bar
      item(false, false, false),  // 12 bar
  };
}

TEST(DialogNav, TabVisitsTabStopsInOrderAndWraps) {
  auto items = probe_dialog();
  EXPECT_EQ(user::next_tab_item(items, -1, false), 0);
  EXPECT_EQ(user::next_tab_item(items, 0, false), 2);
  EXPECT_EQ(user::next_tab_item(items, 2, false), 4);
  EXPECT_EQ(user::next_tab_item(items, 4, false), 0);
  EXPECT_EQ(user::next_tab_item(items, 0, true), 4);
  EXPECT_EQ(user::next_tab_item(items, -1, true), 4);
  EXPECT_EQ(user::next_tab_item(items, 6, false), 0);  // from a control without a tab stop
  items[2].usable = false;  // hidden or disabled controls are passed over
  EXPECT_EQ(user::next_tab_item(items, 0, false), 4);
  items[4].usable = false;
  EXPECT_EQ(user::next_tab_item(items, 0, false), 0);  // the only one left
  items[0].usable = false;
  EXPECT_EQ(user::next_tab_item(items, 0, false), -1);
  EXPECT_EQ(user::next_tab_item({}, -1, false), -1);
}

TEST(DialogNav, ArrowsStayInTheGroupAndSkipStatics) {
  auto items = probe_dialog();
  int first, end;
  user::group_bounds(items, 1, &first, &end);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(user::next_group_item(items, 0, false), 1);
  EXPECT_EQ(user::next_group_item(items, 2, false), 0);  // wraps to the group's start
  EXPECT_EQ(user::next_group_item(items, 0, true), 2);
  // Group 3..7: the label and the icon are skipped.
  EXPECT_EQ(user::next_group_item(items, 4, false), 6);
  EXPECT_EQ(user::next_group_item(items, 7, false), 4);
  // A group of one static has nowhere to go.
  EXPECT_EQ(user::next_group_item(items, 8, false), 8);
}

}  // namespace
