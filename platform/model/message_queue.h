// The thread's message queue and the order in which GetMessage and PeekMessage hand
// messages out, as on Windows: posted and input messages first, in the order they came,
// then WM_QUIT once those are gone, then WM_PAINT for a window that needs painting,
// and WM_TIMER last. WM_PAINT and WM_TIMER are never stored: they are made when asked
// for, so a slow handler never finds a pile of them waiting. X-free and clock-free, so
// that the order can be tested on its own.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/api/windows.h"
#include "platform/model/timer_set.h"

namespace user {

// Which messages a GetMessage/PeekMessage call accepts.
struct MessageFilter {
  HWND hwnd = nullptr;  // NULL: any window (and thread messages)
  UINT min = 0;
  UINT max = 0;  // min = max = 0: every message
  // Whether a message for `target` passes the window part of the filter; the window
  // core supplies one that also accepts the filter window's descendants.
  std::function<bool(HWND target)> window_matches;

  bool accepts_message(UINT message) const {
    return (min == 0 && max == 0) || (message >= min && message <= max);
  }
  bool accepts_window(HWND target) const {
    if (!hwnd) return true;
    return window_matches ? window_matches(target) : target == hwnd;
  }
};

class MessageQueue {
 public:
  void post(const MSG& msg) { posted_.push_back({msg, nullptr, false}); }
  // A mouse message. `captured_over` is NULL for a message addressed to the window
  // under the pointer; for one addressed to the window holding the capture it is the
  // top-level window the pointer event was reported on.
  void post_mouse(const MSG& msg, HWND captured_over) {
    posted_.push_back({msg, captured_over, true});
  }
  // Ahead of everything queued: the characters TranslateMessage makes of a key.
  void post_front(const MSG& msg) { posted_.push_front({msg, nullptr, false}); }
  void post_quit(int exit_code) {
    quit_ = true;
    quit_code_ = exit_code;
  }
  bool quit_pending() const { return quit_; }

  // A mouse move replaces a mouse move for the same window still waiting at the end of
  // the queue, so that a burst of motion costs one message.
  void post_mouse_move(const MSG& msg, HWND captured_over = nullptr);

  // Mouse messages go to a window when they are read, as on Windows: a handler that
  // takes or releases the capture changes where the mouse messages still queued go.
  // `route` sees each queued mouse input message (WM_MOUSEMOVE and the button messages
  // from post_mouse and post_mouse_move; one a program posts goes where it was posted)
  // with its `captured_over`; it may change both, or return false to drop the message.
  void reroute_mouse(const std::function<bool(MSG& msg, HWND& captured_over)>& route);

  // Drops every queued message for `hwnd` (its window is gone).
  void forget_window(HWND hwnd);

  // Finds the next message `filter` accepts, in Windows' order. `paint` is asked for a
  // window needing paint (it fills the message and returns true); `timers` and `now_ms`
  // give WM_TIMER. With `remove` the message leaves the queue (a timer's deadline moves
  // on; a WM_QUIT is consumed).
  bool next(MSG* out, const MessageFilter& filter, bool remove, uint64_t now_ms, TimerSet& timers,
            const std::function<bool(const MessageFilter&, MSG*)>& paint);

  size_t size() const { return posted_.size(); }
  bool empty() const { return posted_.empty(); }

 private:
  struct Entry {
    MSG msg;
    HWND captured_over;
    bool input;  // from the mouse, not posted by a program
  };
  std::deque<Entry> posted_;
  bool quit_ = false;
  int quit_code_ = 0;
};

}  // namespace user
