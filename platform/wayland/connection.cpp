// The Wayland connection behind screen_capture.h: the display, the registry's globals
// (wl_shm, every wl_output with its zxdg_output_v1, a capture protocol), the outputs'
// logical layout, the pixel read and its capture, and the bounded wait of a read made
// whole. All
// of it is untrusted input from another process: sizes are checked where they enter
// (frame_decode.cpp), waits end at a deadline, and an error of any kind ends the
// connection rather than the program.
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/wayland/capturer.h"
#include "platform/wayland/screen_capture.h"
#include "wayland-client.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace wayland {

namespace {

int64_t now_us() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

struct OutputEntry {
  uint32_t name = 0;  // the registry's
  wl_output* output = nullptr;
  zxdg_output_v1* xdg = nullptr;
  Output info;
  bool placed = false;  // logical position and size known
};

// The read asked last (ask_pixel), until it is taken.
struct Read {
  bool active = false;
  int x = 0, y = 0;
  bool started = false;  // its capture is in flight
  bool answered = false;
  COLORREF colour = CLR_INVALID;
};

struct State {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_shm* shm = nullptr;
  uint32_t shm_name = 0;
  zxdg_output_manager_v1* xdg_manager = nullptr;
  std::unique_ptr<Capturer> capturer;
  uint32_t capturer_name = 0;
  std::vector<std::unique_ptr<OutputEntry>> entries;
  std::vector<Output> outputs;  // the placed entries, as published
  wl_callback* sync = nullptr;  // the registry's first answer
  bool ready = false;           // globals learnt and every output placed once
  Counters counters;
  int64_t started_us = 0;  // when the capture in flight was asked
  Read read;
  bool stale = false;  // the capture in flight is a read's that was given up
};

constexpr int64_t kGiveUpUs = 1000000;

State* g = nullptr;
Mirror* g_mirror = nullptr;  // apart from the connection: it does not use it

void publish() {
  g->outputs.clear();
  for (const auto& e : g->entries)
    if (e->placed) g->outputs.push_back(e->info);
}

// ------------------------------------------------------------------ xdg-output
void xdg_position(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto* e = static_cast<OutputEntry*>(data);
  LONG w = e->info.logical.right - e->info.logical.left;
  LONG h = e->info.logical.bottom - e->info.logical.top;
  e->info.logical = {x, y, x + w, y + h};
}
void xdg_size(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto* e = static_cast<OutputEntry*>(data);
  // A size that cannot be a screen's makes the output unusable, not the arithmetic odd.
  if (width <= 0 || height <= 0 || width > (1 << 16) || height > (1 << 16)) {
    e->placed = false;
    publish();
    return;
  }
  e->info.logical.right = e->info.logical.left + width;
  e->info.logical.bottom = e->info.logical.top + height;
  e->placed = true;
  publish();
}
void xdg_done(void*, zxdg_output_v1*) { publish(); }
void xdg_name(void* data, zxdg_output_v1*, const char* name) {
  auto* e = static_cast<OutputEntry*>(data);
  e->info.name = name ? std::string(name).substr(0, 64) : std::string();
  publish();
}
void xdg_description(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgListener = {xdg_position, xdg_size, xdg_done, xdg_name,
                                              xdg_description};

void watch_output(OutputEntry* e) {
  if (e->xdg || !g->xdg_manager) return;
  e->xdg = zxdg_output_manager_v1_get_xdg_output(g->xdg_manager, e->output);
  zxdg_output_v1_add_listener(e->xdg, &kXdgListener, e);
}

// ------------------------------------------------------------------ registry
void registry_global(void*, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
  if (!strcmp(interface, wl_shm_interface.name) && !g->shm) {
    g->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    g->shm_name = name;
  } else if (!strcmp(interface, wl_output_interface.name)) {
    if (g->entries.size() >= 64) return;  // more outputs than any desk has: ignored
    auto e = std::make_unique<OutputEntry>();
    e->name = name;
    // Version 1 is all we need: xdg-output gives the logical layout and the name.
    e->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    // Every event has a handler, also those of versions above the one bound: a
    // compositor may send them anyway (wlroots sends done to version 1), and
    // libwayland aborts on an event without one.
    static const wl_output_listener listener = {
        [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
           int32_t) {},
        [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
        [](void*, wl_output*) {},
        [](void*, wl_output*, int32_t) {},
        [](void*, wl_output*, const char*) {},
        [](void*, wl_output*, const char*) {},
    };
    wl_output_add_listener(e->output, &listener, nullptr);
    watch_output(e.get());
    g->entries.push_back(std::move(e));
  } else if (!strcmp(interface, zxdg_output_manager_v1_interface.name) && !g->xdg_manager) {
    g->xdg_manager = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
        registry, name, &zxdg_output_manager_v1_interface, std::min<uint32_t>(version, 3)));
    for (auto& e : g->entries) watch_output(e.get());
  } else if (!g->capturer) {
    g->capturer = make_capturer(interface, registry, name, version);
    if (g->capturer) g->capturer_name = name;
  }
}

void destroy_entry(OutputEntry* e) {
  if (e->xdg) zxdg_output_v1_destroy(e->xdg);
  if (e->output) wl_output_destroy(e->output);
}

void registry_remove(void*, wl_registry*, uint32_t name) {
  auto& v = g->entries;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if ((*it)->name != name) continue;
    destroy_entry(it->get());
    v.erase(it);
    publish();
    return;
  }
  if (name == g->capturer_name) {
    g->capturer.reset();
    g->capturer_name = 0;
  }
}

const wl_registry_listener kRegistryListener = {registry_global, registry_remove};

// The first sync answers after every global is announced; the outputs' xdg events,
// asked by then, come before the second.
void sync_done(void* data, wl_callback* cb, uint32_t) {
  wl_callback_destroy(cb);
  g->sync = nullptr;
  if (data) {  // the first
    static const wl_callback_listener second = {sync_done};
    g->sync = wl_display_sync(g->display);
    wl_callback_add_listener(g->sync, &second, nullptr);
  } else {
    g->ready = true;
  }
}

void quiet_log(const char*, va_list) {}

void answer(COLORREF colour) {
  g->read.colour = colour;
  g->read.answered = true;
}

// Takes the read asked as far as what has come in allows: the capture of a read given
// up is ended unused when it is answered (or a second old), then the read's capture is
// asked once the globals are known, and its answer taken when it comes. Called after
// every batch of events handled, and when a read is asked.
void advance() {
  if (!g) return;
  Capturer* c = g->capturer.get();
  if (g->stale) {
    if (!c || !c->in_flight()) {
      g->stale = false;
    } else if (c->answered() || now_us() - g->started_us >= kGiveUpUs) {
      c->take();
      g->stale = false;
    }
  }
  Read& r = g->read;
  if (!r.active || r.answered) return;
  if (r.started) {
    if (!c || !c->in_flight()) {  // the protocol's global went away
      answer(CLR_INVALID);
    } else if (c->answered()) {
      g->counters.answered++;
      answer(c->take());
    }
    return;
  }
  if (!g->ready) return;
  // No capture protocol: the mirror answers at once, where there is one.
  if (!g->capturer) return answer(g_mirror ? g_mirror->pixel(r.x, r.y) : CLR_INVALID);
  if (!can_capture()) return answer(CLR_INVALID);
  const OutputEntry* at = nullptr;
  for (const auto& e : g->entries) {
    const RECT& b = e->info.logical;
    if (e->placed && r.x >= b.left && r.x < b.right && r.y >= b.top && r.y < b.bottom) at = e.get();
  }
  if (!at) return answer(CLR_INVALID);
  if (g->stale) return;  // one capture in flight at most
  if (!c->start(g->shm, at->output, r.x - at->info.logical.left, r.y - at->info.logical.top))
    return answer(CLR_INVALID);
  g->counters.asked++;
  g->started_us = now_us();
  r.started = true;
}

// Waits for `done` until the deadline, reading and handling events as they come; false
// when the deadline passed or the connection was lost.
template <typename Done>
bool wait_until(int64_t deadline_us, Done done) {
  while (g && !done()) {
    wl_display* d = g->display;
    if (wl_display_dispatch_pending(d) < 0) {
      disconnect();
      return false;
    }
    advance();
    if (done()) return true;
    if (wl_display_prepare_read(d) != 0) continue;  // queued events first
    if (wl_display_flush(d) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(d);
      disconnect();
      return false;
    }
    int64_t left = deadline_us - now_us();
    if (left <= 0) {
      wl_display_cancel_read(d);
      return false;
    }
    pollfd p{wl_display_get_fd(d), POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>((left + 999) / 1000));
    if (r <= 0) {
      wl_display_cancel_read(d);
      if (r < 0 && errno != EINTR) {
        disconnect();
        return false;
      }
      continue;
    }
    if (wl_display_read_events(d) < 0) {
      disconnect();
      return false;
    }
  }
  return g != nullptr;
}

}  // namespace

bool connect() {
  if (g) return true;
  const char* name = getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return false;
  wl_log_set_handler_client(quiet_log);  // a lost compositor is handled, not logged
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  g = new State;
  g->display = display;
  g->registry = wl_display_get_registry(display);
  wl_registry_add_listener(g->registry, &kRegistryListener, nullptr);
  static const wl_callback_listener first = {sync_done};
  g->sync = wl_display_sync(display);
  wl_callback_add_listener(g->sync, &first, g);
  wl_display_flush(display);
  return true;
}

void disconnect() {
  if (!g) return;
  State* s = g;
  // Proxies are destroyed before the display, also after a fatal error, so that
  // nothing of them is left behind.
  s->capturer.reset();
  for (auto& e : s->entries) destroy_entry(e.get());
  if (s->sync) wl_callback_destroy(s->sync);
  if (s->xdg_manager) zxdg_output_manager_v1_destroy(s->xdg_manager);
  if (s->shm) wl_shm_destroy(s->shm);
  if (s->registry) wl_registry_destroy(s->registry);
  wl_display_disconnect(s->display);
  g = nullptr;
  delete s;
}

bool connected() { return g != nullptr; }

bool can_capture() { return g && g->ready && g->shm && g->xdg_manager && g->capturer; }

int connection_fd() { return g ? wl_display_get_fd(g->display) : -1; }

void dispatch() {
  if (!g) return;
  wl_display* d = g->display;
  if (wl_display_prepare_read(d) == 0) {
    pollfd p{wl_display_get_fd(d), POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      if (wl_display_read_events(d) < 0) {
        disconnect();
        return;
      }
    } else {
      wl_display_cancel_read(d);
    }
  }
  if (wl_display_dispatch_pending(d) < 0) {
    disconnect();
    return;
  }
  advance();
  flush();
}

void flush() {
  if (g && wl_display_flush(g->display) < 0 && errno != EAGAIN) disconnect();
}

const std::vector<Output>& outputs() {
  static const std::vector<Output> none;
  return g ? g->outputs : none;
}

void ask_pixel(int x, int y) {
  if (!g) return;
  if (g->read.active && g->read.started && !g->read.answered) g->stale = true;
  g->read = Read{};
  g->read.active = true;
  g->read.x = x;
  g->read.y = y;
  advance();
  flush();
}

bool pixel_answered() { return !g || !g->read.active || g->read.answered; }

COLORREF take_pixel() {
  if (!g || !g->read.active) return CLR_INVALID;
  const Read r = g->read;
  g->read = Read{};
  if (r.answered) return r.colour;
  if (r.started) {
    g->counters.timed_out++;
    g->stale = true;  // its answer, when it comes, is for nobody
  }
  return CLR_INVALID;
}

COLORREF read_pixel(int x, int y, int timeout_ms) {
  if (!g) return CLR_INVALID;
  const int64_t deadline = now_us() + static_cast<int64_t>(std::max(timeout_ms, 0)) * 1000;
  ask_pixel(x, y);
  wait_until(deadline, [] { return pixel_answered(); });
  return take_pixel();
}

bool wants_mirror() { return g && g->ready && !g->capturer; }

void set_mirror(std::unique_ptr<Mirror> mirror) {
  delete g_mirror;
  g_mirror = mirror.release();
}

Mirror* mirror() { return g_mirror; }

Counters counters() { return g ? g->counters : Counters{}; }

}  // namespace wayland
