// What the window core tells an accessibility component (platform/atspi): windows made
// and destroyed, texts, visibility, enabling, focus, activation and the end of a mouse
// capture. The component, which lies above the core, hands it its start as the program
// starts (set_access_start); the core calls it once, when its first top-level window is
// made, and only if the component finds an accessibility bus does it register an
// observer. Until then (and for good when there is no bus, or no component) every
// notification is one test of a null pointer.
#pragma once

#include "platform/api/windows.h"
#include "platform/x11/events.h"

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

// What controls and menus raise through NotifyWinEvent: a bar's value, an edit's caret
// and selection, a menu opened, its highlight moved (idChild: the item, from 1), closed.
using WinEventObserver = void (*)(DWORD event, HWND hwnd, LONG id_object, LONG id_child);
void set_win_event_observer(WinEventObserver observer);

// A screen reader hears each key before the program does, and may keep it (its own
// commands). The filter takes a key from the window core (true: it holds it now) and
// gives back the keys it does not keep through deliver_key, in the order they came.
using KeyFilter = bool (*)(const x11::KeyInput& key);
void set_key_filter(KeyFilter filter);
void deliver_key(const x11::KeyInput& key);  // input.cpp: the key as if it came now

using AccessStart = void (*)();
void set_access_start(AccessStart start);

// Defined by the accessibility component (platform/atspi), which hands it over.
void accessibility_start();

}  // namespace user
