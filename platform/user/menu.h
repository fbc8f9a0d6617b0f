// Menus as data: popup menus with string items, separators and submenus, and each
// window's own copy of its system menu. The popup window that shows a menu and runs it
// is menu_popup.cpp. X-free.
#pragma once

#include <string>
#include <vector>

#include "platform/api/windows.h"

namespace user {

struct MenuItem {
  UINT flags = 0;    // MF_STRING, MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_DISABLED, MF_CHECKED
  UINT_PTR id = 0;   // the command; the submenu's handle for MF_POPUP
  std::string text;  // UTF-8, '&' before the mnemonic, a tab before the shortcut text
  bool separator() const { return (flags & MF_SEPARATOR) != 0; }
  bool enabled() const { return !(flags & (MF_GRAYED | MF_DISABLED)) && !separator(); }
};

struct Menu {
  std::vector<MenuItem> items;
  HWND system_of = nullptr;  // the window whose system menu this is
};

Menu* menu(HMENU handle);  // NULL for a stale or foreign handle

// The standard items of a window's system menu, by its styles: a dialog's has Move and
// Close; a sizable window's also Restore, Size, Minimize and Maximize.
std::vector<MenuItem> standard_system_items(DWORD style);

// The item at a position or with a command identifier, as MF_BYPOSITION says.
MenuItem* find_item(Menu* m, UINT item, UINT flags);

// The text of an item without its mnemonic marks and split at the tab: `label` before
// it (with '&' still in), `shortcut` after.
void split_item_text(const std::string& text, std::string* label, std::string* shortcut);

}  // namespace user
