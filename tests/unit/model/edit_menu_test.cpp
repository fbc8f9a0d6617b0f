// The edit's context menu: its items in order and which of them each state of the edit
// offers (read-only, a selection or none, the whole text selected, something to undo,
// something on the clipboard, a password edit).
#include "platform/model/edit_menu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using controls::EditMenuState;

TEST(EditMenu, ItemsInOrderWithTheirCommands) {
  auto items = controls::edit_menu_items(EditMenuState{});
  ASSERT_EQ(items.size(), 8u);
  const struct {
    UINT command;
    const char* text;
  } expected[] = {
      {WM_UNDO, "元に戻す(&U)"},
      {0, ""},
      {WM_CUT, "切り取り(&T)"},
      {WM_COPY, "コピー(&C)"},
      {WM_PASTE, "貼り付け(&P)"},
      {WM_CLEAR, "削除(&D)"},
      {0, ""},
      {EM_SETSEL, "すべて選択(&A)"},
  };
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].command, expected[i].command);
    EXPECT_EQ(std::string(items[i].text), expected[i].text);
  }
}

// Which items are offered, as a string of the six commands' letters (U T C P D A), a
// dash for each greyed one.
std::string Offered(const EditMenuState& s) {
  std::string out;
  for (const auto& item : controls::edit_menu_items(s)) {
    switch (item.command) {
      case WM_UNDO:
        out += item.enabled ? 'U' : '-';
        break;
      case WM_CUT:
        out += item.enabled ? 'T' : '-';
        break;
      case WM_COPY:
        out += item.enabled ? 'C' : '-';
        break;
      case WM_PASTE:
        out += item.enabled ? 'P' : '-';
        break;
      case WM_CLEAR:
        out += item.enabled ? 'D' : '-';
        break;
      case EM_SETSEL:
        out += item.enabled ? 'A' : '-';
        break;
      default:
        break;
    }
  }
  return out;
}

TEST(EditMenu, WhatEachStateOffers) {
  const struct {
    const char* what;
    EditMenuState state;
    const char* offered;
  } cases[] = {
      // read_only, password, can_undo, clipboard, length, sel_start, sel_end
      {"read-only, a reading, nothing selected", {true, false, false, true, 15, 3, 3}, "-----A"},
      {"read-only, part selected", {true, false, false, true, 15, 0, 3}, "--C--A"},
      {"read-only, all selected", {true, false, true, true, 15, 0, 15}, "--C---"},
      {"read-only, empty", {true, false, false, false, 0, 0, 0}, "------"},
      {"writable, part selected, clipboard", {false, false, true, true, 6, 1, 4}, "UTCPDA"},
      {"writable, nothing selected, no clipboard", {false, false, false, false, 6, 2, 2}, "-----A"},
      {"writable, empty, clipboard", {false, false, false, true, 0, 0, 0}, "---P--"},
      {"password, part selected", {false, true, false, true, 6, 0, 2}, "---PDA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Offered(c.state), c.offered);
  }
}

}  // namespace
