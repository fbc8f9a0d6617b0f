// What the window core tells an accessibility component (platform/atspi): windows made
// and destroyed, texts, visibility, enabling, focus, activation and the end of a mouse
// capture. The component, which lies above the core, hands it its start as the program
// starts (set_access_start); the core calls it once, when its first top-level window is
// made, and only if the component finds an accessibility bus does it register an
// observer. Until then (and for good when there is no bus, or no component) every
// notification is one test of a null pointer.
#pragma once

#include "platform/api/windows.h"

namespace user {

enum class AccessChange {
  kCreated,      // made (WM_CREATE succeeded); not yet shown
  kDestroying,   // about to be destroyed (still whole)
  kText,         // the window's text changed
  kShown,        // WS_VISIBLE set
  kHidden,       // WS_VISIBLE cleared
  kEnabled,      // WS_DISABLED cleared or set
  kFocus,        // the keyboard focus moved to this window (NULL: to none of ours)
  kActivated,    // this top-level window became the active one
  kDeactivated,  // this top-level window stopped being the active one
  kCaptureEnded  // the mouse capture this window held was released
};

using AccessObserver = void (*)(AccessChange change, HWND hwnd);

extern AccessObserver g_access_observer;
inline void access_notify(AccessChange change, HWND hwnd) {
  if (g_access_observer) g_access_observer(change, hwnd);
}
void set_access_observer(AccessObserver observer);

using AccessStart = void (*)();
void set_access_start(AccessStart start);

// Defined by the accessibility component (platform/atspi), which hands it over.
void accessibility_start();

}  // namespace user
