// Message ordering; see message_queue.h.
#include "platform/user/message_queue.h"

#include <algorithm>

namespace user {

// Hands out one message at a time by kind: posted messages in arrival order, then WM_QUIT, then a
// paint, then a due timer, with the filter applied at each stage. A mouse move replaces the last
// posted message if that is a move for the same window. Any other message in between keeps both
// moves, so a click stays between the positions around it.
void MessageQueue::post_mouse_move(const MSG& msg) {
  if (!posted_.empty()) {
    MSG& last = posted_.back();
    if (last.message == WM_MOUSEMOVE && last.hwnd == msg.hwnd) {
      last = msg;
      return;
    }
  }
  posted_.push_back(msg);
}

void MessageQueue::forget_window(HWND hwnd) {
  posted_.erase(
      std::remove_if(posted_.begin(), posted_.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
      posted_.end());
}

bool MessageQueue::next(MSG* out, const MessageFilter& filter, bool remove, uint64_t now_ms,
                        TimerSet& timers,
                        const std::function<bool(const MessageFilter&, MSG*)>& paint) {
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if (!filter.accepts_message(it->message)) continue;
    if (!filter.accepts_window(it->hwnd)) continue;
    *out = *it;
    if (remove) posted_.erase(it);
    return true;
  }
  // WM_QUIT is a thread message: any window filter lets it through, as does a range
  // that holds it.
  if (quit_ && filter.accepts_message(WM_QUIT)) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(quit_code_);
    // A peek (`remove` false) leaves the flag set, so the next call finds WM_QUIT again.
    if (remove) quit_ = false;
    return true;
  }
  // `paint` isn't told about `remove`: taking the message doesn't clear the window's need to
  // paint.
  if (filter.accepts_message(WM_PAINT) && paint && paint(filter, out)) return true;
  if (filter.accepts_message(WM_TIMER)) {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    auto matches = [&](HWND h) { return filter.accepts_window(h); };
    if (timers.due(now_ms, matches, remove, &hwnd, &id)) {
      *out = MSG{};
      out->hwnd = hwnd;
      out->message = WM_TIMER;
      out->wParam = id;
      return true;
    }
  }
  return false;
}

}  // namespace user
