// The message pump's seams (pump.cpp): the queue and the timers the window core posts
// to, the clock messages are stamped with, and other connections the pump waits on
// beside the X connection. The pump sleeps in one poll() on the X connection until the
// nearest timer is due; a component with a socket of its own (a compositor's
// connection, a bus) adds it here, and the pump's poll() watches it too and calls the
// component back on this thread when it is readable, or when a deadline the component
// asks for has come. With no source added the pump makes exactly the system calls it
// makes without this seam: none while idle.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/api/windows.h"
#include "platform/model/message_queue.h"
#include "platform/model/timer_set.h"

namespace user {

MessageQueue& queue();
TimerSet& timers();
uint64_t now_ms();  // CLOCK_MONOTONIC
// A window goes: its timers and their procedures with it.
void timers_forget_window(HWND h);

struct PumpSource {
  // Polled for POLLIN; -1 for a source that only wants its deadline. Called on
  // readable, hang-up or error alike: the owner reads (and sees the end or the error)
  // or removes the source, or it is called again at every wait. An fd closed while
  // added (POLLNVAL) drops its source without a call.
  int fd = -1;
  std::function<void()> on_readable;
  // For a source that also writes: the poll() events wanted on fd, asked before every
  // sleep (0 leaves the fd out of that sleep; it must not add or remove sources), and
  // the callback that then gets what poll() reported instead of on_readable. Empty:
  // POLLIN and on_readable.
  std::function<short()> events;
  std::function<void(short revents)> on_events;
  // Asked before every sleep: milliseconds until on_deadline should run, 0 at once,
  // negative for none. Either may be empty.
  std::function<int64_t()> deadline_in;
  std::function<void()> on_deadline;
};

// Adds a source and returns its id (never 0). The callbacks run inside GetMessage,
// WaitMessage and modal loops, never inside PeekMessage (which does not wait); they may
// post or send messages and add or remove sources, themselves included.
unsigned pump_add_source(PumpSource source);
// Removes a source; ids not added (or already removed) are ignored.
void pump_remove_source(unsigned id);

}  // namespace user
