// The handle maps and the freeing of temporary objects (see handlemap.h).
#include "platform/framework/handlemap.h"

#include "platform/framework/cdc.h"
#include "platform/framework/cgdiobj.h"
#include "platform/framework/cmenu.h"
#include "platform/framework/cwinapp.h"
#include "platform/framework/cwnd.h"

namespace tinctra {
namespace fw {

namespace {
unsigned long g_temp_serial = 0;  // constant-initialised: usable from any static
}  // namespace

std::unordered_map<HWND, CWnd*>& PermanentWindows() {
  static auto* map = new std::unordered_map<HWND, CWnd*>;
  return *map;
}

// Increments first, so serials start at 1 and a mark of 0 covers every temporary object.
unsigned long NextTempSerial() { return ++g_temp_serial; }
unsigned long CurrentTempSerial() { return g_temp_serial; }

TempMap<HWND, CWnd>& TempWindows() {
  static auto* map = new TempMap<HWND, CWnd>([](CWnd* w, HWND h) { w->m_hWnd = h; });
  return *map;
}
TempMap<HDC, CDC>& TempDCs() {
  static auto* map = new TempMap<HDC, CDC>([](CDC* dc, HDC h) {
    // Both handles are set together because FreeSince calls this with null before deleting; one
    // left out would still be set when the destructor runs.
    dc->m_hDC = h;
    dc->m_hAttribDC = h;
  });
  return *map;
}
TempMap<HMENU, CMenu>& TempMenus() {
  static auto* map = new TempMap<HMENU, CMenu>([](CMenu* m, HMENU h) { m->m_hMenu = h; });
  return *map;
}
TempMap<HGDIOBJ, CGdiObject>& TempGdiObjects() {
  static auto* map =
      new TempMap<HGDIOBJ, CGdiObject>([](CGdiObject* o, HGDIOBJ h) { o->m_hObject = h; });
  return *map;
}
// Kept apart from TempGdiObjects, whose entries are plain CGdiObject; a brush handle looked up in
// both gets two objects, both counted below.
TempMap<HBRUSH, CBrush>& TempBrushes() {
  static auto* map = new TempMap<HBRUSH, CBrush>([](CBrush* b, HBRUSH h) { b->m_hObject = h; });
  return *map;
}

size_t TempObjectCount() {
  return TempWindows().size() + TempDCs().size() + TempMenus().size() + TempGdiObjects().size() +
         TempBrushes().size();
}

}  // namespace fw
}  // namespace tinctra

// Does not advance the counter: after a mark of 5 the next object gets 6 and is freed, while 5
// stays.
unsigned long AfxTempObjectMark() { return tinctra::fw::CurrentTempSerial(); }

// An older object looked up again after the mark keeps its first serial, so it survives. A new map
// needs its own sweep here.
void AfxFreeTempObjects(unsigned long mark) {
  using namespace tinctra::fw;
  TempWindows().FreeSince(mark);
  TempDCs().FreeSince(mark);
  TempMenus().FreeSince(mark);
  TempGdiObjects().FreeSince(mark);
  TempBrushes().FreeSince(mark);
}
