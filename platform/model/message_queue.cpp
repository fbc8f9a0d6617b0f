// Message ordering; see message_queue.h.
#include "platform/model/message_queue.h"

#include <algorithm>

namespace user {

void MessageQueue::post_mouse_move(const MSG& msg, HWND captured_over) {
  if (!posted_.empty()) {
    Entry& last = posted_.back();
    // Only the last entry is looked at, so a move is never merged across a button message and the
    // order of events holds. A move posted by a program has `input` false and is left alone.
    if (last.input && last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == msg.hwnd) {
      last = {msg, captured_over, true};
      return;
    }
  }
  posted_.push_back({msg, captured_over, true});
}

void MessageQueue::reroute_mouse(const std::function<bool(MSG& msg, HWND& captured_over)>& route) {
  // By index, on a copy: `route` may send messages whose handlers post more.
  for (size_t i = 0; i < posted_.size();) {
    UINT m = posted_[i].msg.message;
    if (!posted_[i].input || (m != WM_MOUSEMOVE && (m < WM_LBUTTONDOWN || m > WM_MBUTTONDBLCLK))) {
      ++i;
      continue;
    }
    Entry e = posted_[i];
    bool keep = route(e.msg, e.captured_over);
    // Handlers run by `route` can also shrink the queue, for instance through forget_window, so
    // the index is checked again before it is used.
    if (i >= posted_.size()) break;
    if (keep) {
      posted_[i++] = e;
    } else {
      // The index stays put after an erase, because the following entry has moved into this slot.
      posted_.erase(posted_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void MessageQueue::forget_window(HWND hwnd) {
  posted_.erase(std::remove_if(posted_.begin(), posted_.end(),
                               [&](const Entry& e) { return e.msg.hwnd == hwnd; }),
                posted_.end());
}

bool MessageQueue::next(MSG* out, const MessageFilter& filter, bool remove, uint64_t now_ms,
                        TimerSet& timers,
                        const std::function<bool(const MessageFilter&, MSG*)>& paint) {
  // The oldest entry that passes both tests wins; those the filter refuses keep their place for a
  // later call.
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if (!filter.accepts_message(it->msg.message)) continue;
    if (!filter.accepts_window(it->msg.hwnd)) continue;
    *out = it->msg;
    // Erasing invalidates the iterator, so the message is copied out first and the loop is left at
    // once.
    if (remove) posted_.erase(it);
    return true;
  }
  // WM_QUIT is a thread message: any window filter lets it through, as does a range
  // that holds it.
  if (quit_ && filter.accepts_message(WM_QUIT)) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(quit_code_);
    if (remove) quit_ = false;
    return true;
  }
  // Paint is asked only when no stored message or quit was accepted, and a null `paint` is passed
  // over.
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
