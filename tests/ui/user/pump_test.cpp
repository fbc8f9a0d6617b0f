// Sources added to the message pump's poll(): a pipe's readable end wakes a blocked
// GetMessage, a deadline wakes it on time, hang-up reaches the owner, a writer is woken
// when there is room, and callbacks that remove sources (their own or another's) are
// safe.
#include "platform/user/pump.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/api/windows.h"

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

}  // namespace
