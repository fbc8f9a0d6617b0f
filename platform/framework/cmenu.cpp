// CMenu (see cmenu.h).
#include "platform/framework/cmenu.h"

#include "platform/framework/cstr.h"
#include "platform/framework/handlemap.h"

// Holds at most one menu handle and destroys it at the end of the object's life unless Detach has
// given it up. The item calls pass the held handle straight to the API and return its answer.
// FromHandle instead fetches a wrapper from the framework's map of temporary menus.
CMenu::~CMenu() { DestroyMenu(); }

BOOL CMenu::Attach(HMENU hMenu) {
  // Unlike CGdiObject::Attach, this never replaces a held menu: detach or destroy the old one
  // first.
  if (hMenu == nullptr || m_hMenu != nullptr) return FALSE;
  m_hMenu = hMenu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  m_hMenu = nullptr;
  return menu;
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (hMenu == nullptr) return nullptr;
  return tinctra::fw::TempMenus().Get(hMenu);
}

BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  // Detach empties the member before the handle dies, so the destructor finds nothing left to
  // destroy.
  return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
  return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
  return ::GetMenuState(m_hMenu, nID, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const {
  return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  char buffer[1024];
  int length = ::GetMenuString(m_hMenu, nIDItem, buffer, static_cast<int>(sizeof buffer), nFlags);
  // The buffer takes 1023 bytes and the terminating zero; a longer item text is cut. Failure and
  // an item without text both give the empty string.
  rString = length > 0 ? CString(buffer, length) : CString();
  return rString.GetLength();
}
