// The edit control's context menu as data: its items in order, the message each sends
// to the edit, and which of them the edit's present state offers (the others are
// greyed), as an edit control shows them on Windows. X-free, so that the rules can be
// tested on their own; edit.cpp shows the menu and sends the command chosen.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/api/windows.h"

namespace controls {

struct EditMenuState {
  bool read_only = false;
  bool password = false;  // ES_PASSWORD: nothing is copied out
  bool can_undo = false;
  bool clipboard = false;  // some program holds the clipboard: there may be text to paste
  size_t length = 0;       // characters
  size_t sel_start = 0, sel_end = 0;  // characters
};

struct EditMenuItem {
  UINT command;      // WM_UNDO, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, EM_SETSEL; 0: a separator
  const char* text;  // with its mnemonic
  bool enabled;
};

std::vector<EditMenuItem> edit_menu_items(const EditMenuState& state);

}  // namespace controls
