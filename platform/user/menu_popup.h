// The system menu as the window core opens it (menu_popup.cpp): DefWindowProc's
// SC_KEYMENU (Alt+Space) and the dialog manager's keys (Shift+F10, the Menu key) and
// right click open it here, since the window manager owns the title bar and its own
// window menu.
#pragma once

#include <vector>

#include "platform/api/windows.h"
#include "platform/user/menu.h"

namespace user {

// Shows `top_level`'s system menu at the top-left corner of its client area and posts
// the chosen command as WM_SYSCOMMAND; nothing for a disabled or vanished window.
void show_system_menu(HWND top_level);

// What the open popup `popup` shows, for assistive tools: its items (NULL when `popup`
// is no open popup), the highlighted one in `*hot` (-1: none), and an item's rectangle
// in the popup's client area.
const std::vector<MenuItem>* popup_items(HWND popup, int* hot);
RECT popup_item_rect(HWND popup, int index);

}  // namespace user
