// What the X backend reports to the window core, one call per kind of event, in
// X-free terms: ids are X window ids, positions are pixels. The backend owns this
// contract and calls it from dispatch_events (x11_events.cpp, one handler per X event
// type); platform/user implements it and turns the calls into messages.
#pragma once

#include <string>

#include "platform/api/windows.h"

namespace x11 {

struct PointerInput {
  enum Kind { kPress, kRelease, kMotion } kind;
  unsigned long window;  // the X window the event was reported on
  int button;            // 1 left, 2 middle, 3 right, 4/5 wheel; 0 for motion
  int x, y;              // relative to `window`
  int root_x, root_y;
  unsigned mouse_keys;  // MK_* before the event
  unsigned long time;   // server milliseconds
  // A motion hint (under our pointer grab, x11_pointer.cpp): the server reports no more
  // motion until the pointer is asked for (query_pointer), whoever asks.
  bool hint = false;
};

struct KeyInput {
  unsigned long window;
  bool down;
  bool repeat;  // an auto-repeated press
  UINT vk;
  unsigned scan;  // X keycode
  bool shift, control, alt;
  std::string text;  // UTF-8 typed by the press, may be empty
  unsigned long time;
  // What assistive tools are told of the key: its keysym with the modifiers applied,
  // the keysym's name ("Tab", "KP_Enter") and the modifier state from before it.
  unsigned long keysym;
  std::string key_name;
  unsigned state;
};

// The receiver of the events, handed to dispatch_events by the window core's pump.
class EventSink {
 public:
  virtual void on_pointer(const PointerInput& in) = 0;
  virtual void on_key(const KeyInput& in) = 0;
  virtual void on_expose(unsigned long window, const RECT& area) = 0;
  virtual void on_configure(unsigned long window) = 0;  // a top-level moved or changed size
  virtual void on_focus_in(unsigned long window) = 0;
  virtual void on_focus_out(unsigned long window) = 0;
  virtual void on_events_drained() = 0;                     // the end of one batch of events
  virtual void on_close_request(unsigned long window) = 0;  // WM_DELETE_WINDOW
  virtual void on_frame_extents(unsigned long window, const RECT& extents) = 0;
  virtual void on_wm_state(unsigned long window) = 0;  // WM_STATE changed: iconic or normal
  virtual void on_unmapped(unsigned long window) = 0;

 protected:
  ~EventSink() = default;
};

}  // namespace x11
