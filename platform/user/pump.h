// The message pump's seams (pump.cpp): the queue and the timers the window core posts
// to, the clock messages are stamped with, and other connections the pump waits on
// beside the X connection. The pump sleeps in one poll() on the X connection until the
// nearest timer is due; a component with a socket of its own (a compositor's
// connection, a bus) adds it here, and the pump's poll() watches it too and calls the
// component back on this thread when it is readable, or when a deadline the component
// asks for has come. With no source added the pump makes exactly the system calls it
// makes without this seam: none while idle.
//
// A handler that needs another connection's answer before it returns (a tick's read of
// a pixel the compositor captures) waits for it with await_answer: the pump serves its
// connections meanwhile, within a deadline, but hands out no message.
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
  // Also served while a handler awaits an answer (await_answer). Only for a source
  // whose callbacks make no message, call no window procedure and do not await.
  bool in_awaits = false;
};

// Adds a source and returns its id (never 0). The callbacks run inside GetMessage,
// WaitMessage and modal loops, never inside PeekMessage (which does not wait); they may
// post or send messages and add or remove sources, themselves included.
unsigned pump_add_source(PumpSource source);
// Removes a source; ids not added (or already removed) are ignored.
void pump_remove_source(unsigned id);

// Waits until `answered` says yes or `timeout_ms` has passed, and says which. Meanwhile
// the pump sleeps in its one poll() on the X connection and the sources added
// `in_awaits`, calls those back as GetMessage does, and answers what the X server
// brings that needs no message (the window manager's pings; exposures are noted for
// the next paint); everything else stays queued, in order, and no message is made or
// dispatched, so no window procedure runs before the waiting handler returns.
// `answered` is asked before each sleep. A wait inside a wait (from an `answered` or a
// callback) does not sleep: it answers at once.
bool await_answer(const std::function<bool()>& answered, int timeout_ms);

}  // namespace user
