// CCmdTarget: the walk through a class's message map and its bases' maps.
#include "platform/framework/msgmap.h"

// Finds the handler for a message or command by searching tables, starting at the map
// GetMessageMap returns and moving to its base maps, so the nearest entry wins over a base's. Each
// table ends at an entry with a null pfn. The walk ends at a map without pfnGetBaseMap, such as
// the empty one returned here.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
      // Command entries also need an ID and a code to match, so asking here for WM_COMMAND gives
      // null.
      if (e->nMessage == message && message != WM_COMMAND) return e;
    }
  }
  return nullptr;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindCommandEntry(UINT nID, UINT nCode) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
      // Both ends count: an entry for 100 to 105 takes 100 and 105. The first match wins, so a
      // later, narrower range in the same table is not reached.
      if (e->nMessage == WM_COMMAND && e->nCode == nCode && e->nID <= nID && nID <= e->nLastID) {
        return e;
      }
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* /*pExtra*/, void* /*pHandlerInfo*/) {
  const AFX_MSGMAP_ENTRY* e = FindCommandEntry(nID, static_cast<UINT>(nCode));
  // FALSE tells the caller that no map has an entry; once a handler has run, the answer is TRUE
  // whatever it did.
  if (e == nullptr) return FALSE;
  tinctra::fw::MsgArgs args{WM_COMMAND, MAKEWPARAM(nID, nCode), 0};
  e->pfn(this, args);
  return TRUE;
}
