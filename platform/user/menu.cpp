// Menu handles and items: CreatePopupMenu, DestroyMenu, AppendMenu, EnableMenuItem,
// the queries, and GetSystemMenu with each window's own copy of the standard items.
#include "platform/user/menu.h"

#include <cstring>
#include <map>
#include <memory>

namespace user {
namespace {

// Keeps each menu in one process-wide table and gives callers a number as its handle, which is
// looked up again on each call and never used as a pointer. A submenu is an ordinary entry whose
// handle sits in the id of its parent's item, so searching and destroying recurse through the
// table. A second map ties a window to its system menu, which GetSystemMenu builds on first
// request and later hands back with the caller's changes. Entries of that map must go together
// with their menus.
struct MenuTable {
  std::map<uintptr_t, std::unique_ptr<Menu>> menus;
  std::map<HWND, HMENU> system_menus;
  uintptr_t next = 0x7100;
};

MenuTable& table() {
  static auto* t = new MenuTable();  // never destroyed: menus may be freed at exit
  return *t;
}

// Handles step by 4 (0x7100, 0x7104, ...) and are not handed out again after a destroy, so a stale
// handle finds nothing rather than a newer menu.
HMENU make_menu() {
  MenuTable& t = table();
  uintptr_t key = t.next;
  t.next += 4;
  t.menus.emplace(key, std::make_unique<Menu>());
  return reinterpret_cast<HMENU>(key);
}

void destroy(HMENU handle) {
  Menu* m = menu(handle);
  if (!m) return;
  // Submenu handles are gathered first because the erase frees `m`. Erasing before recursing also
  // ends the walk if a menu contains itself: the second lookup finds nothing.
  std::vector<HMENU> subs;
  for (const MenuItem& i : m->items) {
    if (i.flags & MF_POPUP) subs.push_back(reinterpret_cast<HMENU>(i.id));
  }
  table().menus.erase(reinterpret_cast<uintptr_t>(handle));
  for (HMENU s : subs) destroy(s);
}

// Drops the system menus of windows that are gone.
void sweep_system_menus() {
  MenuTable& t = table();
  for (auto it = t.system_menus.begin(); it != t.system_menus.end();) {
    if (!IsWindow(it->first)) {
      // destroy() leaves system_menus alone, so `it` stays valid until the erase below.
      destroy(it->second);
      it = t.system_menus.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

Menu* menu(HMENU handle) {
  auto& m = table().menus;
  auto it = m.find(reinterpret_cast<uintptr_t>(handle));
  return it == m.end() ? nullptr : it->second.get();
}

std::vector<MenuItem> standard_system_items(DWORD style) {
  std::vector<MenuItem> items;
  auto add = [&](UINT id, const char* text, bool enabled) {
    MenuItem i;
    i.flags = MF_STRING | (enabled ? 0 : MF_GRAYED);
    i.id = id;
    i.text = text;
    items.push_back(i);
  };
  bool sizable = (style & WS_THICKFRAME) != 0;
  bool min_box = (style & WS_MINIMIZEBOX) != 0;
  bool max_box = (style & WS_MAXIMIZEBOX) != 0;
  // With none of the three styles the menu is Move, a separator and Close. Any one of them gives
  // the full set, so a window with only a minimize box still lists Size and Maximize, grayed.
  bool full = sizable || min_box || max_box;
  if (full) add(SC_RESTORE, "元のサイズに戻す(&R)", false);
  add(SC_MOVE, "移動(&M)", true);
  if (full) {
    add(SC_SIZE, "サイズ変更(&S)", sizable);
    add(SC_MINIMIZE, "最小化(&N)", min_box);
    add(SC_MAXIMIZE, "最大化(&X)", max_box);
  }
  MenuItem sep;
  sep.flags = MF_SEPARATOR;
  items.push_back(sep);
  add(SC_CLOSE, "閉じる(&C)\tAlt+F4", true);
  return items;
}

// Positions count from 0 in this menu only. A command search tries the menu's own items first,
// then each submenu depth first; popups and separators are reachable only by position. A destroyed
// submenu arrives here as null and is passed over.
MenuItem* find_item(Menu* m, UINT item, UINT flags) {
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
  for (MenuItem& i : m->items) {
    if (!(i.flags & (MF_POPUP | MF_SEPARATOR)) && i.id == item) return &i;
  }
  // Windows also looks into submenus for a command.
  for (MenuItem& i : m->items) {
    if (i.flags & MF_POPUP) {
      if (MenuItem* found = find_item(menu(reinterpret_cast<HMENU>(i.id)), item, flags))
        return found;
    }
  }
  return nullptr;
}

void split_item_text(const std::string& text, std::string* label, std::string* shortcut) {
  size_t tab = text.find('\t');
  *label = text.substr(0, tab);
  *shortcut = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

}  // namespace user

using user::Menu;
using user::MenuItem;

HMENU CreatePopupMenu() { return user::make_menu(); }

BOOL DestroyMenu(HMENU handle) {
  if (!user::menu(handle)) return FALSE;
  // A system menu is unlinked from its window first, or GetSystemMenu would keep returning the
  // dead handle.
  auto& sys = user::table().system_menus;
  for (auto it = sys.begin(); it != sys.end(); ++it) {
    if (it->second == handle) {
      sys.erase(it);
      break;
    }
  }
  user::destroy(handle);
  return TRUE;
}

BOOL AppendMenu(HMENU handle, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  Menu* m = user::menu(handle);
  if (!m) return FALSE;
  // destroy() and find_item() read a popup item's id as a menu handle, so it must name a live menu
  // now.
  if ((flags & MF_POPUP) && !user::menu(reinterpret_cast<HMENU>(idNewItem))) return FALSE;
  if (flags & MF_BITMAP) return FALSE;  // bitmap items are not supported
  MenuItem item;
  item.flags = flags & ~MF_BYPOSITION;
  item.id = (flags & MF_SEPARATOR) ? 0 : idNewItem;
  if (!(flags & MF_SEPARATOR) && newItem) item.text = newItem;
  m->items.push_back(item);
  return TRUE;
}

// `enable` carries both the lookup mode and the new state; with neither state bit set the item
// becomes enabled. Returns the previous state bits, or -1 when no item matches.
BOOL EnableMenuItem(HMENU handle, UINT idEnableItem, UINT enable) {
  MenuItem* item = user::find_item(user::menu(handle), idEnableItem, enable);
  if (!item) return static_cast<BOOL>(-1);
  UINT old = item->flags & (MF_GRAYED | MF_DISABLED);
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

int GetMenuItemCount(HMENU handle) {
  Menu* m = user::menu(handle);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int pos) {
  Menu* m = user::menu(handle);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem& i = m->items[pos];
  if (i.flags & MF_POPUP) return static_cast<UINT>(-1);
  return static_cast<UINT>(i.id);
}

UINT GetMenuState(HMENU handle, UINT id, UINT flags) {
  MenuItem* item = user::find_item(user::menu(handle), id, flags);
  if (!item) return static_cast<UINT>(-1);
  UINT state = item->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
  if (item->flags & MF_POPUP) {
    // The high byte holds a submenu's item count.
    int n = GetMenuItemCount(reinterpret_cast<HMENU>(item->id));
    // Three items give 0x300 beside the flag bits. A destroyed submenu counts as -1 and is
    // reported as 0.
    state |= static_cast<UINT>(n > 0 ? n : 0) << 8;
  }
  return state;
}

int GetMenuString(HMENU handle, UINT idItem, LPSTR buffer, int maxCount, UINT flags) {
  MenuItem* item = user::find_item(user::menu(handle), idItem, flags);
  if (!item) return 0;
  const std::string& t = item->text;
  if (!buffer || maxCount <= 0) return static_cast<int>(t.size());
  size_t n = t.size();
  if (n > static_cast<size_t>(maxCount - 1)) {
    // One byte is kept for the terminator. With maxCount 5 and three-byte characters, n starts at
    // 4, inside the second character, and backs up to 3.
    n = maxCount - 1;
    while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;  // whole characters
  }
  std::memcpy(buffer, t.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  // Sweeping comes before the find, since it may erase the entry `it` would point to.
  user::sweep_system_menus();
  auto& sys = user::table().system_menus;
  auto it = sys.find(hwnd);
  if (revert) {
    // Only the copy is dropped; the next call without `revert` builds a new one from the window's
    // styles at that time.
    if (it != sys.end()) {
      user::destroy(it->second);
      sys.erase(it);
    }
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  LONG style = GetWindowLong(hwnd, GWL_STYLE);
  if ((style & WS_CHILD) || !(style & WS_SYSMENU)) return nullptr;
  if (it != sys.end()) return it->second;
  HMENU h = user::make_menu();
  Menu* m = user::menu(h);
  m->items = user::standard_system_items(static_cast<DWORD>(style));
  m->system_of = hwnd;
  sys.emplace(hwnd, h);
  return h;
}
