// A slow compositor of our own, for the Wayland tests and the benchmark: it offers what
// Tinctra's pixel source asks of a compositor (shared memory, one output whose logical
// place xdg-output gives, screen copy) and answers each capture a set time after it was
// asked, exactly, with a colour made from the point asked: red x mod 256, green y mod
// 256, blue 0x99. A program reads the desktop from it while its X side is a real
// Xwayland's (tools/wlsession): start it with WAYLAND_DISPLAY set to the name this
// prints. It listens on a socket of its own in XDG_RUNTIME_DIR, prints the socket's
// name on stdout, then reads commands on stdin, one a line:
//   delay MS    captures asked from now on are answered MS milliseconds after ("ok")
//   captures    how many captures have been asked so far
// It ends when stdin closes.
//
//   wlslow WIDTH HEIGHT [MS]
#include <time.h>
#include <unistd.h>
#include <wayland-server.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wlr-screencopy-unstable-v1-server-protocol.h"
#include "xdg-output-unstable-v1-server-protocol.h"

namespace {

constexpr uint32_t kXrgb8888 = 1;  // wl_shm's code

struct Compositor {
  wl_display* display = nullptr;
  int width = 1280, height = 720;
  int delay_ms = 0;
  long captures = 0;
  std::string input;  // stdin's unfinished line
} g;

int64_t now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// One capture: its point, when it is to be answered, and the client's buffer once
// the copy is asked.
struct Frame {
  wl_resource* resource = nullptr;
  int x = 0, y = 0;
  int64_t due_ms = 0;
  wl_resource* buffer = nullptr;
  wl_listener buffer_gone{};
  wl_event_source* timer = nullptr;
  bool done = false;
};

void answer(Frame* f) {
  if (f->done || !f->buffer) return;
  f->done = true;
  wl_shm_buffer* shm = wl_shm_buffer_get(f->buffer);
  if (!shm || wl_shm_buffer_get_width(shm) != 1 || wl_shm_buffer_get_height(shm) != 1) {
    zwlr_screencopy_frame_v1_send_failed(f->resource);
    return;
  }
  const uint32_t word =
      static_cast<uint32_t>(f->x & 0xff) << 16 | static_cast<uint32_t>(f->y & 0xff) << 8 | 0x99;
  wl_shm_buffer_begin_access(shm);
  std::memcpy(wl_shm_buffer_get_data(shm), &word, sizeof word);
  wl_shm_buffer_end_access(shm);
  zwlr_screencopy_frame_v1_send_flags(f->resource, 0);
  zwlr_screencopy_frame_v1_send_ready(f->resource, 0, 0, 0);
}

int on_due(void* data) {
  answer(static_cast<Frame*>(data));
  return 0;
}

void buffer_destroyed(wl_listener* l, void*) {
  Frame* f = wl_container_of(l, f, buffer_gone);
  f->buffer = nullptr;
  wl_list_remove(&f->buffer_gone.link);
  wl_list_init(&f->buffer_gone.link);
}

void frame_copy(wl_client*, wl_resource* resource, wl_resource* buffer) {
  auto* f = static_cast<Frame*>(wl_resource_get_user_data(resource));
  if (f->buffer || f->done) return;
  f->buffer = buffer;
  f->buffer_gone.notify = buffer_destroyed;
  wl_resource_add_destroy_listener(buffer, &f->buffer_gone);
  const int64_t left = f->due_ms - now_ms();
  if (left <= 0) return answer(f);
  f->timer = wl_event_loop_add_timer(wl_display_get_event_loop(g.display), on_due, f);
  wl_event_source_timer_update(f->timer, static_cast<int>(left));
}

void frame_destroy(wl_client*, wl_resource* r) { wl_resource_destroy(r); }

const struct zwlr_screencopy_frame_v1_interface kFrame = {frame_copy, frame_destroy, frame_copy};

void frame_gone(wl_resource* r) {
  auto* f = static_cast<Frame*>(wl_resource_get_user_data(r));
  if (f->timer) wl_event_source_remove(f->timer);
  if (f->buffer) wl_list_remove(&f->buffer_gone.link);
  delete f;
}

void capture(wl_client* client, wl_resource* manager, uint32_t id, int32_t, wl_resource*, int32_t x,
             int32_t y, int32_t, int32_t) {
  ++g.captures;
  auto* f = new Frame;
  f->x = x;
  f->y = y;
  f->due_ms = now_ms() + g.delay_ms;
  f->resource = wl_resource_create(client, &zwlr_screencopy_frame_v1_interface,
                                   wl_resource_get_version(manager), id);
  wl_resource_set_implementation(f->resource, &kFrame, f, frame_gone);
  zwlr_screencopy_frame_v1_send_buffer(f->resource, kXrgb8888, 1, 1, 4);
  if (wl_resource_get_version(f->resource) >= 3)
    zwlr_screencopy_frame_v1_send_buffer_done(f->resource);
}

void capture_whole(wl_client* client, wl_resource* manager, uint32_t id, int32_t cursor,
                   wl_resource* output) {
  capture(client, manager, id, cursor, output, 0, 0, 1, 1);
}

void manager_destroy(wl_client*, wl_resource* r) { wl_resource_destroy(r); }
const struct zwlr_screencopy_manager_v1_interface kManager = {capture_whole, capture,
                                                              manager_destroy};

void bind_manager(wl_client* client, void*, uint32_t version, uint32_t id) {
  wl_resource* r = wl_resource_create(client, &zwlr_screencopy_manager_v1_interface,
                                      static_cast<int>(version), id);
  wl_resource_set_implementation(r, &kManager, nullptr, nullptr);
}

void output_release(wl_client*, wl_resource* r) { wl_resource_destroy(r); }
const struct wl_output_interface kOutput = {output_release};

void bind_output(wl_client* client, void*, uint32_t version, uint32_t id) {
  wl_resource* r = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &kOutput, nullptr, nullptr);
  wl_output_send_geometry(r, 0, 0, 0, 0, 0, "tinctra", "slow", 0);
  wl_output_send_mode(r, 1, g.width, g.height, 60000);
  if (version >= 2) wl_output_send_done(r);
}

void xdg_destroy(wl_client*, wl_resource* r) { wl_resource_destroy(r); }
const struct zxdg_output_v1_interface kXdgOutput = {xdg_destroy};

void get_xdg_output(wl_client* client, wl_resource* manager, uint32_t id, wl_resource*) {
  wl_resource* r =
      wl_resource_create(client, &zxdg_output_v1_interface, wl_resource_get_version(manager), id);
  wl_resource_set_implementation(r, &kXdgOutput, nullptr, nullptr);
  zxdg_output_v1_send_logical_position(r, 0, 0);
  zxdg_output_v1_send_logical_size(r, g.width, g.height);
  if (wl_resource_get_version(r) >= 2) zxdg_output_v1_send_name(r, "SLOW-1");
  zxdg_output_v1_send_done(r);
}
const struct zxdg_output_manager_v1_interface kXdgManager = {xdg_destroy, get_xdg_output};

void bind_xdg_manager(wl_client* client, void*, uint32_t version, uint32_t id) {
  wl_resource* r =
      wl_resource_create(client, &zxdg_output_manager_v1_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &kXdgManager, nullptr, nullptr);
}

int on_stdin(int fd, uint32_t, void*) {
  char buf[256];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n <= 0) {
    wl_display_terminate(g.display);
    return 0;
  }
  g.input.append(buf, static_cast<size_t>(n));
  size_t end;
  while ((end = g.input.find('\n')) != std::string::npos) {
    const std::string line = g.input.substr(0, end);
    g.input.erase(0, end + 1);
    if (line.rfind("delay ", 0) == 0) {
      g.delay_ms = std::atoi(line.c_str() + 6);
      std::printf("ok\n");
    } else if (line == "captures") {
      std::printf("%ld\n", g.captures);
    } else {
      std::printf("?\n");
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: wlslow WIDTH HEIGHT [MS]\n");
    return 2;
  }
  g.width = std::atoi(argv[1]);
  g.height = std::atoi(argv[2]);
  g.delay_ms = argc > 3 ? std::atoi(argv[3]) : 0;
  g.display = wl_display_create();
  const std::string name = "wayland-slow-" + std::to_string(getpid());
  if (!g.display || wl_display_add_socket(g.display, name.c_str()) != 0) {
    std::fprintf(stderr, "wlslow: cannot listen on %s (XDG_RUNTIME_DIR?)\n", name.c_str());
    return 2;
  }
  wl_display_init_shm(g.display);
  wl_global_create(g.display, &wl_output_interface, 3, nullptr, bind_output);
  wl_global_create(g.display, &zxdg_output_manager_v1_interface, 3, nullptr, bind_xdg_manager);
  wl_global_create(g.display, &zwlr_screencopy_manager_v1_interface, 3, nullptr, bind_manager);
  wl_event_loop_add_fd(wl_display_get_event_loop(g.display), 0, WL_EVENT_READABLE, on_stdin,
                       nullptr);
  std::printf("%s\n", name.c_str());
  std::fflush(stdout);
  wl_display_run(g.display);
  wl_display_destroy_clients(g.display);
  wl_display_destroy(g.display);
  return 0;
}
