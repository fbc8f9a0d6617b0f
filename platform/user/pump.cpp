// The message pump: SendMessage and PostMessage, GetMessage and PeekMessage over the
// queue (message_queue.h), DispatchMessage, timers. GetMessage drains the X queue,
// turning each event into messages; with nothing to hand out it blocks in poll() on
// the X connection (and the sources of pump.h) until the nearest timer's deadline, so an
// idle program makes no system calls. Modal loops are nested loops over this same pump.
#include "platform/user/pump.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/user/caret.h"
#include "platform/user/event_handlers.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/pointer.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {

namespace {

MessageQueue g_queue;
TimerSet g_timers;

DWORD g_message_time = 0;
std::map<std::pair<HWND, UINT_PTR>, TIMERPROC> g_timer_procs;
UINT_PTR g_next_thread_timer = 0x7000;

MessageFilter make_filter(HWND hwnd, UINT min, UINT max) {
  MessageFilter f;
  f.hwnd = hwnd;
  f.min = min;
  f.max = max;
  if (hwnd) f.window_matches = [hwnd](HWND target) { return is_descendant(hwnd, target); };
  return f;
}

void drain_x() {
  if (x11::events_pending()) x11::dispatch_events(event_sink());
}

// `waits`: the caller sleeps in wait_for_input when nothing is found, which reads the
// connection when it is readable. PeekMessage does not wait, so it asks the socket itself
// before it answers that nothing has come.
bool take(MSG* msg, const MessageFilter& filter, bool remove, bool waits) {
  drain_x();
  const uint64_t now = now_ms();
  caret_blink(now);
  rearm_motion_if_due(now);
  reroute_queued_mouse();
  if (!queue().next(msg, filter, remove, now, timers(), paint_message)) {
    if (waits) return false;
    // Nothing to hand out: what was painted goes to the server now (paints leave their
    // requests buffered), as it does before GetMessage sleeps.
    x11::flush();
    if (!x11::poll_connection()) return false;
    drain_x();
    reroute_queued_mouse();
    if (!queue().next(msg, filter, remove, now_ms(), timers(), paint_message)) return false;
  }
  if (remove) {
    forget_message_cache();
    if (msg->message == WM_TIMER || msg->message == WM_PAINT || msg->message == WM_QUIT ||
        msg->time == 0)
      msg->time = static_cast<DWORD>(now_ms());
    g_message_time = msg->time;
    note_retrieved(*msg);
    if (msg->message == WM_TIMER) {
      auto it = g_timer_procs.find({msg->hwnd, msg->wParam});
      if (it != g_timer_procs.end()) msg->lParam = reinterpret_cast<LPARAM>(it->second);
    }
  }
  return true;
}

std::map<unsigned, PumpSource> g_sources;
unsigned g_next_source = 1;

// Sleeps with the added sources in the same poll() as the X connection (in an await,
// only those that serve awaits), reads the connection when it became readable, then
// calls back each source that became readable or whose deadline came, in the order
// added.
void wait_with_sources(int fd, int64_t timeout, bool awaiting) {
  uint64_t now = now_ms();
  std::vector<pollfd> fds;
  std::vector<unsigned> polled;  // the source of fds[i + first]
  std::vector<std::pair<unsigned, uint64_t>> deadlines;
  if (fd >= 0) fds.push_back(pollfd{fd, POLLIN, 0});
  size_t first = fds.size();
  for (auto& [id, s] : g_sources) {
    if (awaiting && !s.in_awaits) continue;
    const short events = s.events ? s.events() : short{POLLIN};
    if (s.fd >= 0 && events) {
      fds.push_back(pollfd{s.fd, events, 0});
      polled.push_back(id);
    }
    int64_t in = s.deadline_in ? s.deadline_in() : -1;
    if (in < 0) continue;
    deadlines.push_back({id, now + static_cast<uint64_t>(in)});
    if (timeout < 0 || in < timeout) timeout = in;
  }
  if (fds.empty() && timeout < 0) {
    poll(nullptr, 0, 1000);  // nothing can arrive: do not spin
    return;
  }
  int n = poll(fds.data(), fds.size(),
               timeout < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeout, 1 << 30)));
  if (n > 0 && fd >= 0 && fds[0].revents) x11::read_ready();
  // A callback may remove any source: look each up again before calling it, and call a
  // copy, which outlives the map's entry.
  for (size_t i = 0; n > 0 && i < polled.size(); ++i) {
    short got = fds[first + i].revents;
    if (!got) continue;
    auto it = g_sources.find(polled[i]);
    if (it == g_sources.end()) continue;
    if (got & POLLNVAL) {
      g_sources.erase(it);
      continue;
    }
    if (auto call = it->second.on_events) {
      call(got);
    } else if (auto read = it->second.on_readable) {
      read();
    }
  }
  if (deadlines.empty()) return;
  now = now_ms();
  for (auto& [id, due] : deadlines) {
    if (now < due) continue;
    auto it = g_sources.find(id);
    if (it == g_sources.end()) continue;
    if (auto call = it->second.on_deadline) call();
  }
}

// Sleeps until an X event arrives, the nearest timer is due or an added source wakes.
void wait_for_input() {
  x11::flush();
  if (x11::events_pending()) return;
  uint64_t now = now_ms();
  int64_t timeout = timers().timeout_ms(now);
  for (int64_t due : {caret_blink(now), motion_rearm_in(now)})
    if (due >= 0 && (timeout < 0 || due < timeout)) timeout = due;
  int fd = x11::connect() ? x11::connection_fd() : -1;
  if (!g_sources.empty()) return wait_with_sources(fd, timeout, false);
  if (fd < 0 && timeout < 0) {
    // No display and no timer: nothing can ever arrive. Do not spin.
    poll(nullptr, 0, 1000);
    return;
  }
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, fd >= 0 ? 1 : 0,
           timeout < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeout, 1 << 30))) > 0 &&
      p.revents)
    x11::read_ready();
}

}  // namespace

MessageQueue& queue() { return g_queue; }
TimerSet& timers() { return g_timers; }

uint64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

unsigned pump_add_source(PumpSource source) {
  unsigned id = g_next_source++;
  if (!g_next_source) g_next_source = 1;
  g_sources[id] = std::move(source);
  return id;
}

void pump_remove_source(unsigned id) { g_sources.erase(id); }

bool await_answer(const std::function<bool()>& answered, int timeout_ms) {
  static bool awaiting = false;
  if (awaiting) return answered();
  awaiting = true;
  const uint64_t deadline = now_ms() + static_cast<uint64_t>(std::max(timeout_ms, 0));
  bool got = false;
  for (;;) {
    if ((got = answered())) break;
    x11::answer_while_awaiting(event_sink());
    const uint64_t now = now_ms();
    if (now >= deadline) break;
    x11::flush();
    wait_with_sources(x11::connect() ? x11::connection_fd() : -1,
                      static_cast<int64_t>(deadline - now), true);
  }
  awaiting = false;
  return got;
}

void timers_forget_window(HWND h) {
  timers().kill_all(h);
  for (auto it = g_timer_procs.begin(); it != g_timer_procs.end();) {
    it = it->first.first == h ? g_timer_procs.erase(it) : std::next(it);
  }
}

}  // namespace user

using user::Window;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = user::window(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !user::window(hwnd)) return FALSE;
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = static_cast<DWORD>(user::now_ms());
  m.pt = user::last_pointer();
  user::queue().post(m);
  return TRUE;
}

void PostQuitMessage(int exitCode) { user::queue().post_quit(exitCode); }

// Never -1 in practice: losing the display ends the process (x11_connection.cpp).
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  if (hwnd && !user::window(hwnd)) return -1;
  user::MessageFilter f = user::make_filter(hwnd, filterMin, filterMax);
  while (!user::take(msg, f, true, true)) user::wait_for_input();
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!msg) return FALSE;
  user::MessageFilter f = user::make_filter(hwnd, filterMin, filterMax);
  return user::take(msg, f, (removeMsg & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

BOOL WaitMessage() {
  MSG m;
  user::MessageFilter f;
  while (!user::take(&m, f, false, true)) user::wait_for_input();
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;  // a thread message: nobody to hand it to
  unsigned before = msg->message == WM_PAINT ? user::validations_of(msg->hwnd) : 0;
  LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) user::validate_after_paint(msg->hwnd, before);
  return r;
}

DWORD GetMessageTime() { return user::g_message_time; }

DWORD GetTickCount() { return static_cast<DWORD>(user::now_ms()); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !user::window(hwnd)) return 0;
  if (!hwnd) id = user::g_next_thread_timer++;
  user::timers().set(hwnd, id, elapse, user::now_ms());
  if (proc) {
    user::g_timer_procs[{hwnd, id}] = proc;
  } else {
    user::g_timer_procs.erase({hwnd, id});
  }
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  user::g_timer_procs.erase({hwnd, id});
  return user::timers().kill(hwnd, id) ? TRUE : FALSE;
}
