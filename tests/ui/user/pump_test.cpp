// Sources added to the message pump's poll(): a pipe's readable end wakes a blocked
// GetMessage, a deadline wakes it on time, hang-up reaches the owner, a writer is woken
// when there is room, and callbacks that remove sources (their own or another's) are
// safe. A handler's await of an answer serves pings, exposures and the sources that
// take part, dispatches nothing, and ends at its deadline.
#include "platform/user/pump.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
// After gtest, whose names the X headers' macros (None, Bool) would take.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "harness.h"
#include "platform/api/extensions.h"
#include "platform/api/windows.h"
#include "platform/user/window.h"

namespace {

uint64_t ms_now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

user::PumpSource reader(int fd, std::function<void()> on_readable) {
  user::PumpSource s;
  s.fd = fd;
  s.on_readable = std::move(on_readable);
  return s;
}

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  int r() const { return fds[0]; }
  void write_byte(char c) { ASSERT_EQ(write(fds[1], &c, 1), 1); }
  void close_write() {
    close(fds[1]);
    fds[1] = -1;
  }
};

// The next message, with a thread timer as a guard so that a broken pump fails the
// test instead of hanging it: WM_TIMER means nothing else woke GetMessage in time.
MSG next_message(UINT guard_ms = 5000) {
  UINT_PTR guard = SetTimer(nullptr, 0, guard_ms, nullptr);
  MSG m{};
  GetMessage(&m, nullptr, 0, 0);
  KillTimer(nullptr, guard);
  return m;
}

TEST(CorePump, AReadablePipeWakesABlockedGetMessage) {
  Pipe p;
  std::string got;
  unsigned id = user::pump_add_source(reader(p.r(), [&] {
    char buf[16];
    ssize_t n;
    while ((n = read(p.r(), buf, sizeof buf)) > 0) got.append(buf, n);
    PostMessage(nullptr, WM_USER, got.size(), 0);
  }));
  ASSERT_NE(id, 0u);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    p.write_byte('x');
  });
  MSG m = next_message();
  writer.join();
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(got, "x");

  // Removed, the source is not called again: only the guard timer ends the wait.
  user::pump_remove_source(id);
  user::pump_remove_source(id);  // twice is harmless
  p.write_byte('y');
  EXPECT_EQ(next_message(100).message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(got, "x");
}

TEST(CorePump, ADeadlineWakesGetMessageOnTime) {
  uint64_t start = ms_now();
  bool fired = false;
  user::PumpSource s;
  s.deadline_in = [&]() -> int64_t {
    if (fired) return -1;
    int64_t left = static_cast<int64_t>(start + 150) - static_cast<int64_t>(ms_now());
    return left < 0 ? 0 : left;
  };
  s.on_deadline = [&] {
    fired = true;
    PostMessage(nullptr, WM_USER + 1, 0, 0);
  };
  unsigned id = user::pump_add_source(s);
  MSG m = next_message();
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_GE(ms_now() - start, 150u);
  user::pump_remove_source(id);
}

TEST(CorePump, HangUpReachesTheOwnerWhichRemovesItselfInItsCallback) {
  Pipe p;
  int calls = 0;
  unsigned id = 0;
  id = user::pump_add_source(reader(p.r(), [&] {
    ++calls;
    char c;
    if (read(p.r(), &c, 1) == 0) {
      user::pump_remove_source(id);
      PostMessage(nullptr, WM_USER + 2, 0, 0);
    }
  }));
  p.close_write();
  EXPECT_EQ(next_message().message, static_cast<UINT>(WM_USER + 2));
  EXPECT_EQ(next_message(100).message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(calls, 1);
}

TEST(CorePump, ASourceRemovedByAnEarlierCallbackIsNotCalled) {
  Pipe a, b;
  int b_calls = 0;
  unsigned id_b = 0;
  unsigned id_a = user::pump_add_source(reader(a.r(), [&] {
    char c;
    while (read(a.r(), &c, 1) > 0) {
    }
    user::pump_remove_source(id_b);
    PostMessage(nullptr, WM_USER + 3, 0, 0);
  }));
  id_b = user::pump_add_source(reader(b.r(), [&] { ++b_calls; }));
  a.write_byte('a');
  b.write_byte('b');
  EXPECT_EQ(next_message().message, static_cast<UINT>(WM_USER + 3));
  EXPECT_EQ(next_message(100).message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(b_calls, 0);
  user::pump_remove_source(id_a);
}

// A source that writes asks for POLLOUT only while it has something to write, and
// hears what poll() reported: a full pipe's write end wakes GetMessage once the reader
// makes room, and with nothing asked for the fd is left out of the sleep.
TEST(CorePump, AWriterIsWokenWhenThePipeTakesMoreAndNotWhenItAsksForNothing) {
  Pipe p;
  ASSERT_EQ(fcntl(p.fds[1], F_SETFL, O_NONBLOCK), 0);
  char block[4096] = {};
  while (write(p.fds[1], block, sizeof block) > 0) {
  }
  bool want = true;
  short seen = 0;
  user::PumpSource s;
  s.fd = p.fds[1];
  s.events = [&]() -> short { return want ? POLLOUT : 0; };
  s.on_events = [&](short revents) {
    seen = revents;
    want = false;
    PostMessage(nullptr, WM_USER + 4, 0, 0);
  };
  unsigned id = user::pump_add_source(s);
  // Full: only the guard timer ends the wait.
  EXPECT_EQ(next_message(100).message, static_cast<UINT>(WM_TIMER));
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char buf[65536];
    while (read(p.r(), buf, sizeof buf) > 0) {
    }
  });
  EXPECT_EQ(next_message().message, static_cast<UINT>(WM_USER + 4));
  reader.join();
  EXPECT_TRUE(seen & POLLOUT) << "revents " << seen;
  // Writable still, but nothing asked for: no call.
  EXPECT_EQ(next_message(100).message, static_cast<UINT>(WM_TIMER));
  user::pump_remove_source(id);
}

TEST(CorePump, AnFdClosedWhileAddedDropsItsSourceWithoutACall) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  int calls = 0;
  user::pump_add_source(reader(fds[0], [&] { ++calls; }));
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(next_message(100).message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(next_message(100).message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(calls, 0);
}

// Another program that pings a window of ours as a window manager does, and sees the
// answer on the root.
class Pinger {
 public:
  Pinger() : d_(XOpenDisplay(nullptr)) {
    XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
    XSync(d_, False);
  }
  ~Pinger() { XCloseDisplay(d_); }
  int fd() const { return ConnectionNumber(d_); }
  void ping(Window w, long token) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "_NET_WM_PING", False));
    e.xclient.data.l[1] = token;
    e.xclient.data.l[2] = static_cast<long>(w);
    XSendEvent(d_, w, False, NoEventMask, &e);
    XFlush(d_);
  }
  // Exposes all of `w` (its next paint is then due).
  void expose(Window w) {
    XClearArea(d_, w, 0, 0, 0, 0, True);
    XFlush(d_);
  }
  // Whether the answer to the ping of `token` has come (without waiting).
  bool answered(long token) {
    while (XPending(d_) > 0) {
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type == ClientMessage && e.xclient.window == DefaultRootWindow(d_) &&
          e.xclient.data.l[1] == token)
        got_ = true;
    }
    return got_;
  }

 private:
  Display* d_;
  bool got_ = false;
};

TEST(CorePump, AnAwaitAnswersPingsAndNotesExposuresButDispatchesNothing) {
  coretest::register_classes();
  HWND h = CreateWindowEx(0, "CoreRecorder", "await", WS_POPUP | WS_VISIBLE, 50, 50, 200, 100,
                          nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  const Window xid = tinctra::native_window(h);
  coretest::settle(false);
  auto paint_due = [h] { return user::window(h) && user::window(h)->needs_paint; };
  ASSERT_FALSE(paint_due());

  Pinger other;
  Pipe p;
  int served_calls = 0, other_calls = 0;
  // The other program's connection takes part in awaits; a pipe's source does not.
  user::PumpSource in_awaits = reader(other.fd(), [&] { ++served_calls; });
  in_awaits.in_awaits = true;
  unsigned served = user::pump_add_source(in_awaits);
  unsigned not_served = user::pump_add_source(reader(p.r(), [&] { ++other_calls; }));
  PostMessage(h, WM_USER + 7, 0, 0);
  SetTimer(h, 1, 10, nullptr);
  coretest::clear_seen();
  p.write_byte('x');
  other.expose(xid);
  other.ping(xid, 0x7A11);
  // Long enough for any machine: what ends it is the answer.
  EXPECT_TRUE(user::await_answer([&] { return other.answered(0x7A11); }, 20000));
  EXPECT_GT(served_calls, 0);
  EXPECT_EQ(other_calls, 0);
  EXPECT_TRUE(coretest::seen().empty()) << coretest::seen().front().message;
  // The exposure was noted: the window's paint is due, once messages are handed out.
  EXPECT_TRUE(paint_due());
  // Then the pump goes on as before: the message, the timer, the paint and the pipe.
  auto handed_out = [&] {
    auto got = coretest::seen_messages(h);
    auto has = [&](UINT m) { return std::find(got.begin(), got.end(), m) != got.end(); };
    return has(WM_USER + 7) && has(WM_TIMER) && has(WM_PAINT) && other_calls > 0;
  };
  for (int i = 0; i < 1000 && !handed_out(); ++i) {
    MSG m = next_message();
    DispatchMessage(&m);
  }
  EXPECT_TRUE(handed_out());
  KillTimer(h, 1);
  user::pump_remove_source(served);
  user::pump_remove_source(not_served);
  DestroyWindow(h);
}

TEST(CorePump, AnAwaitWithoutAnAnswerEndsAtItsDeadlineAndOneInsideItDoesNotWait) {
  const uint64_t start = ms_now();
  int asked = 0;
  EXPECT_FALSE(user::await_answer(
      [&] {
        ++asked;
        return false;
      },
      150));
  const uint64_t took = ms_now() - start;
  EXPECT_GE(took, 150u);
  EXPECT_LT(took, 10000u);  // no hang
  EXPECT_GE(asked, 1);

  bool inner = true;
  EXPECT_TRUE(user::await_answer(
      [&] {
        const uint64_t t0 = ms_now();
        inner = user::await_answer([] { return false; }, 5000);
        return ms_now() - t0 < 1000;
      },
      5000));
  EXPECT_FALSE(inner);
}

}  // namespace
