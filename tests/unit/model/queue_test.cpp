// The order GetMessage hands messages out in: posted before WM_QUIT before WM_PAINT
// before WM_TIMER, filters, and the merging of mouse moves.
#include <gtest/gtest.h>

#include "platform/model/message_queue.h"

namespace {

// Feeds a message queue by hand and checks what its next call returns, with fake window handles
// and a clock passed in as a plain number, so no real window or waiting is involved. Posted
// messages come from the queue itself, while timers and painting are separate sources handed to
// each call. Most order checks drain the queue through the fixture; the others call next directly
// with an empty timer set and no paint source.
HWND hw(uintptr_t v) { return reinterpret_cast<HWND>(v); }

MSG msg(HWND h, UINT m, WPARAM w = 0) {
  MSG x{};
  x.hwnd = h;
  x.message = m;
  x.wParam = w;
  return x;
}

// Must stay where it was built: the paint callback captures this, so a copy's callback would still
// use the original's needs_paint.
struct Fixture {
  user::MessageQueue q;
  user::TimerSet timers;
  HWND needs_paint = nullptr;
  std::function<bool(const user::MessageFilter&, MSG*)> paint = [this](const user::MessageFilter& f,
                                                                       MSG* out) {
    if (!needs_paint || !f.accepts_window(needs_paint)) return false;
    *out = msg(needs_paint, WM_PAINT);
    // Without this reset the callback would offer WM_PAINT on every call and drain would never
    // end.
    needs_paint = nullptr;  // the handler validates
    return true;
  };
  // Removes messages until next finds none. The time stays fixed during the loop, so a timer that
  // has fired is not due again and the loop can finish.
  std::vector<UINT> drain(uint64_t now, user::MessageFilter f = {}) {
    std::vector<UINT> out;
    MSG m;
    while (q.next(&m, f, true, now, timers, paint)) out.push_back(m.message);
    return out;
  }
};

TEST(CoreQueue, PriorityOrderPostedQuitPaintTimer) {
  Fixture f;
  f.timers.set(hw(0x10), 1, 100, 0);
  f.needs_paint = hw(0x10);
  // Quit is requested before the two posts yet must come out after them: the order follows the
  // kind of message, not the time of the call.
  f.q.post_quit(3);
  f.q.post(msg(hw(0x10), WM_USER));
  f.q.post(msg(hw(0x20), WM_COMMAND));
  EXPECT_EQ(f.drain(150), (std::vector<UINT>{WM_USER, WM_COMMAND, WM_QUIT, WM_PAINT, WM_TIMER}));
  // Nothing is left: the timer is not due again until 200.
  EXPECT_TRUE(f.drain(199).empty());
  // The timer keeps its 100-unit steps although it was read late, at 150; counting from the read
  // would make it due at 250.
  EXPECT_EQ(f.drain(200), (std::vector<UINT>{WM_TIMER}));
}

TEST(CoreQueue, PeekWithoutRemoveLeavesEverything) {
  Fixture f;
  f.q.post(msg(hw(0x10), WM_USER));
  f.q.post_quit(0);
  f.timers.set(hw(0x10), 7, 10, 0);
  MSG m;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(f.q.next(&m, {}, false, 50, f.timers, f.paint));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  }
  // Five periods of 10 have passed by 50, yet a single WM_TIMER comes out: missed ticks do not
  // pile up.
  EXPECT_EQ(f.drain(50), (std::vector<UINT>{WM_USER, WM_QUIT, WM_TIMER}));
}

TEST(CoreQueue, FiltersByWindowAndRange) {
  Fixture f;
  f.q.post(msg(hw(0x10), WM_USER));
  f.q.post(msg(hw(0x20), WM_KEYDOWN));
  f.q.post(msg(hw(0x20), WM_MOUSEMOVE));
  user::MessageFilter only20;
  only20.hwnd = hw(0x20);
  // Both bounds are inclusive, so equal values select exactly one message.
  only20.min = WM_MOUSEMOVE;
  only20.max = WM_MOUSEMOVE;
  EXPECT_EQ(f.drain(0, only20), (std::vector<UINT>{WM_MOUSEMOVE}));
  user::MessageFilter keys;
  keys.min = WM_KEYDOWN;
  keys.max = WM_CHAR;
  EXPECT_EQ(f.drain(0, keys), (std::vector<UINT>{WM_KEYDOWN}));
  EXPECT_EQ(f.q.size(), 1u);
  // A window filter also takes the window's descendants when told how.
  user::MessageFilter family;
  family.hwnd = hw(0x1);
  family.window_matches = [](HWND h) { return h == hw(0x1) || h == hw(0x10); };
  EXPECT_EQ(f.drain(0, family), (std::vector<UINT>{WM_USER}));
}

TEST(CoreQueue, TimerFilteredByRangeAndWindow) {
  Fixture f;
  f.timers.set(hw(0x10), 1, 10, 0);
  user::MessageFilter other;
  other.hwnd = hw(0x20);
  EXPECT_TRUE(f.drain(20, other).empty());
  user::MessageFilter paint_only;
  paint_only.min = paint_only.max = WM_PAINT;
  EXPECT_TRUE(f.drain(20, paint_only).empty());
  // The two refused drains must leave the timer due, or nothing would arrive at this same time of
  // 20.
  EXPECT_EQ(f.drain(20), (std::vector<UINT>{WM_TIMER}));
}

TEST(CoreQueue, MouseMovesMergeOnlyAtTheTail) {
  user::MessageQueue q;
  MSG a = msg(hw(0x10), WM_MOUSEMOVE);
  a.lParam = 1;
  MSG b = a;
  b.lParam = 2;
  q.post_mouse_move(a);
  q.post_mouse_move(b);
  EXPECT_EQ(q.size(), 1u);
  q.post(msg(hw(0x10), WM_LBUTTONDOWN));
  q.post_mouse_move(a);  // after the press: kept apart, the press is between
  EXPECT_EQ(q.size(), 3u);
  q.post_mouse_move(msg(hw(0x20), WM_MOUSEMOVE));  // another window: kept
  EXPECT_EQ(q.size(), 4u);
  user::TimerSet t;
  MSG m;
  ASSERT_TRUE(q.next(&m, {}, true, 0, t, nullptr));
  // The merged entry carries the later position, 2, not the first.
  EXPECT_EQ(m.lParam, 2);
}

// Where mouse input goes is judged when it is read; a mouse message a program posts
// goes where it was posted, as on Windows.
TEST(CoreQueue, RerouteTouchesMouseInputNotPostedMessages) {
  user::MessageQueue q;
  q.post(msg(hw(0x10), WM_LBUTTONDOWN));
  q.post_mouse(msg(hw(0x10), WM_LBUTTONUP), nullptr);
  q.post(msg(hw(0x10), WM_KEYDOWN));
  std::vector<UINT> seen;
  // Returning true keeps the message queued, here with its new window.
  q.reroute_mouse([&](MSG& m, HWND&) {
    seen.push_back(m.message);
    m.hwnd = hw(0x30);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONUP}));
  user::TimerSet t;
  MSG m;
  ASSERT_TRUE(q.next(&m, {}, true, 0, t, nullptr));
  EXPECT_EQ(m.hwnd, hw(0x10));
  ASSERT_TRUE(q.next(&m, {}, true, 0, t, nullptr));
  EXPECT_EQ(m.hwnd, hw(0x30));
}

TEST(CoreQueue, ForgetWindowDropsItsMessagesAndFrontPostJumpsTheQueue) {
  user::MessageQueue q;
  q.post(msg(hw(0x10), WM_USER));
  q.post(msg(hw(0x20), WM_USER + 1));
  q.post(msg(hw(0x10), WM_USER + 2));
  q.forget_window(hw(0x10));
  q.post_front(msg(hw(0x20), WM_CHAR, 'a'));
  user::TimerSet t;
  MSG m;
  ASSERT_TRUE(q.next(&m, {}, true, 0, t, nullptr));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_CHAR));
  ASSERT_TRUE(q.next(&m, {}, true, 0, t, nullptr));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  // The third message went with its window; with no timers and a null paint source, next must
  // report nothing.
  EXPECT_FALSE(q.next(&m, {}, true, 0, t, nullptr));
}

}  // namespace
