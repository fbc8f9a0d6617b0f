// The dialog manager's navigation rules over a dialog's controls in template (z)
// order: the next or previous tab stop for Tab and Shift+Tab, and the next or previous
// member of a WS_GROUP group for the arrow keys, both wrapping. Pure: the dialog
// manager describes each control with a NavItem and gets an index back.
#pragma once

#include <vector>

namespace user {

struct NavItem {
  bool usable = true;      // visible and enabled
  bool tabstop = false;    // WS_TABSTOP
  bool group = false;      // WS_GROUP: starts a group
  bool is_static = false;  // answers DLGC_STATIC: skipped by the arrow keys
};

// The tab stop after (or before) `current`, wrapping; `current` -1 starts at the
// beginning (or the end). -1 when no control is a usable tab stop; `current` itself
// when it is the only one.
int next_tab_item(const std::vector<NavItem>& items, int current, bool previous);

// The usable, non-static member of `current`'s group after (or before) it, wrapping
// within the group; `current` itself when there is no other.
int next_group_item(const std::vector<NavItem>& items, int current, bool previous);

// The first and one-past-last index of the group holding `index`.
void group_bounds(const std::vector<NavItem>& items, int index, int* first, int* end);

}  // namespace user
