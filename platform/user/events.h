// What the X backend reports to the window core, one call per kind of event, in
// X-free terms: ids are X window ids, positions are pixels. platform/x11/x11_events.cpp
// makes these calls; platform/user turns them into messages.
#pragma once

#include <string>

#include "platform/api/windows.h"

namespace user {

struct PointerInput {
  enum Kind { kPress, kRelease, kMotion } kind;
  unsigned long window;  // the X window the event was reported on
  int button;            // 1 left, 2 middle, 3 right, 4/5 wheel; 0 for motion
  int x, y;              // relative to `window`
  int root_x, root_y;
  unsigned mouse_keys;  // MK_* before the event
  unsigned long time;   // server milliseconds
};
void on_pointer(const PointerInput& in);

struct KeyInput {
  unsigned long window;
  bool down;
  bool repeat;  // an auto-repeated press
  UINT vk;
  unsigned scan;  // X keycode
  bool shift, control, alt;
  std::string text;  // UTF-8 typed by the press (from the input method), may be empty
  unsigned long time;
};
void on_key(const KeyInput& in);

void on_expose(unsigned long window, const RECT& area);
void on_configure(unsigned long window);  // a top-level moved or changed size
void on_focus_in(unsigned long window);
void on_focus_out(unsigned long window);
void on_events_drained();                     // the end of one batch of events
void on_close_request(unsigned long window);  // WM_DELETE_WINDOW
void on_frame_extents(unsigned long window, const RECT& extents);
void on_wm_state(unsigned long window);  // WM_STATE changed: iconic or normal
void on_unmapped(unsigned long window);

}  // namespace user
