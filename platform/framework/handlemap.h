// The framework's maps from handles to objects: the permanent map of windows the
// program owns, and temporary objects made by FromHandle for handles it does not own.
// Temporary objects carry a serial number, so that a modal loop frees only those made
// since it started: objects that code further up the stack still holds survive it.
// Every map is made on first use and never destroyed, so static objects of the program
// may use the framework in any order of construction and destruction.
#pragma once

#include <unordered_map>

#include "platform/framework/afxdef.h"

namespace tinctra {
namespace fw {

std::unordered_map<HWND, CWnd*>& PermanentWindows();

unsigned long NextTempSerial();
unsigned long CurrentTempSerial();

template <class H, class T>
class TempMap {
 public:
  typedef void (*Bind)(T* object, H handle);  // set (or clear, with a null handle)

  explicit TempMap(Bind bind) : bind_(bind) {}

  T* Get(H handle) {
    auto it = map_.find(handle);
    if (it != map_.end()) return it->second.object;
    T* object = new T;
    bind_(object, handle);
    map_[handle] = Entry{object, NextTempSerial()};
    return object;
  }

  void FreeSince(unsigned long mark) {
    for (auto it = map_.begin(); it != map_.end();) {
      if (it->second.serial > mark) {
        bind_(it->second.object, H());
        delete it->second.object;
        it = map_.erase(it);
      } else {
        ++it;
      }
    }
  }

  size_t size() const { return map_.size(); }

 private:
  struct Entry {
    T* object;
    unsigned long serial;
  };
  Bind bind_;
  std::unordered_map<H, Entry> map_;
};

TempMap<HWND, CWnd>& TempWindows();
TempMap<HDC, CDC>& TempDCs();
TempMap<HMENU, CMenu>& TempMenus();
TempMap<HGDIOBJ, CGdiObject>& TempGdiObjects();
TempMap<HBRUSH, CBrush>& TempBrushes();

// Live temporary objects of all kinds (for tests).
size_t TempObjectCount();

}  // namespace fw
}  // namespace tinctra
