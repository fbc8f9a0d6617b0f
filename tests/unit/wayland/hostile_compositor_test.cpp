// The Wayland pixel source against a compositor of our own that misbehaves: a small
// libwayland-server compositor on a thread of the test, offering one output, xdg-output
// and screen copy, which answers captures as each case says: exactly (in each format
// decoded, upside down, with padded rows), with a format or a size it must not be
// taken at, never, with a failure, by closing the connection, or late. Every answer
// must be a colour or CLR_INVALID within the bound, an answer must be the one asked
// for, and nothing may crash, leak or hang.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <wayland-server.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/wayland/frame_decode.h"
#include "platform/wayland/screen_capture.h"
#include "wlr-screencopy-unstable-v1-server-protocol.h"
#include "xdg-output-unstable-v1-server-protocol.h"

namespace {

enum class Mode {
  kExact,      // a 2x2 frame (scale 2) in `format`, rows padded, the top-left pixel known
  kYInvert,    // the same upside down
  kBadFormat,  // RGB565
  kHuge,       // a buffer of 100000 x 100000
  kSilent,     // offers the buffer, never answers the copy
  kFail,       // the failed event at once
  kClose,      // closes the connection when asked to copy
  kNoBuffer,   // buffer_done without any buffer offered
  kSlow,       // exactly, `delay_ms` after the copy (`first_delay_ms` for the first), red = x
};

struct Server {
  Mode mode = Mode::kExact;
  uint32_t format = wayland::kXrgb8888;
  uint32_t word = 0;  // the top-left pixel's little-endian word
  std::string output_name = "TEST-1";
  int outputs = 1;
  int delay_ms = 0, first_delay_ms = -1;
  std::atomic<int> captures{0};
  wl_display* display = nullptr;
  std::thread thread;
  std::atomic<bool> stop{false};
};

Server* g_server = nullptr;

// A capture answered later (Mode::kSlow): the frame's own data, dropped with it.
struct Later {
  int x = 0;
  wl_resource* frame = nullptr;
  wl_resource* buffer = nullptr;
  wl_event_source* timer = nullptr;
};

void fill(wl_resource* buffer, uint32_t word, bool y_invert) {
  wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
  wl_shm_buffer_begin_access(shm);
  auto* data = static_cast<uint8_t*>(wl_shm_buffer_get_data(shm));
  const int32_t stride = wl_shm_buffer_get_stride(shm), height = wl_shm_buffer_get_height(shm);
  std::memset(data, 0x55, static_cast<size_t>(stride * height));  // every other pixel
  uint8_t* p = data + (y_invert ? (height - 1) * stride : 0);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(word >> (8 * i));
  wl_shm_buffer_end_access(shm);
}

int answer_later(void* data) {
  auto* l = static_cast<Later*>(data);
  fill(l->buffer, static_cast<uint32_t>(l->x) << 16 | 0x3456, false);
  zwlr_screencopy_frame_v1_send_flags(l->frame, 0);
  zwlr_screencopy_frame_v1_send_ready(l->frame, 0, 0, 0);
  return 0;
}

void frame_copy(wl_client* client, wl_resource* frame, wl_resource* buffer) {
  Server* s = g_server;
  if (s->mode == Mode::kSilent) return;
  if (s->mode == Mode::kSlow) {
    if (!wl_shm_buffer_get(buffer)) return zwlr_screencopy_frame_v1_send_failed(frame);
    auto* l = static_cast<Later*>(wl_resource_get_user_data(frame));
    l->frame = frame;
    l->buffer = buffer;
    l->timer = wl_event_loop_add_timer(wl_display_get_event_loop(s->display), answer_later, l);
    const int delay = s->captures == 1 && s->first_delay_ms >= 0 ? s->first_delay_ms : s->delay_ms;
    wl_event_source_timer_update(l->timer, delay > 0 ? delay : 1);
    return;
  }
  if (s->mode == Mode::kClose) {
    wl_client_destroy(client);
    return;
  }
  if (!wl_shm_buffer_get(buffer)) {
    zwlr_screencopy_frame_v1_send_failed(frame);
    return;
  }
  fill(buffer, s->word, s->mode == Mode::kYInvert);
  zwlr_screencopy_frame_v1_send_flags(frame, s->mode == Mode::kYInvert ? 1 : 0);
  zwlr_screencopy_frame_v1_send_ready(frame, 0, 0, 0);
}

void frame_destroy(wl_client*, wl_resource* r) { wl_resource_destroy(r); }

const struct zwlr_screencopy_frame_v1_interface kFrame = {frame_copy, frame_destroy, frame_copy};

void drop_later(wl_resource* frame) {
  auto* l = static_cast<Later*>(wl_resource_get_user_data(frame));
  if (l->timer) wl_event_source_remove(l->timer);
  delete l;
}

void capture(wl_client* client, wl_resource* manager, uint32_t id, int32_t, wl_resource*, int32_t x,
             int32_t, int32_t, int32_t) {
  Server* s = g_server;
  s->captures++;
  wl_resource* frame = wl_resource_create(client, &zwlr_screencopy_frame_v1_interface,
                                          wl_resource_get_version(manager), id);
  if (s->mode == Mode::kSlow) {
    auto* l = new Later;
    l->x = x;
    wl_resource_set_implementation(frame, &kFrame, l, drop_later);
  } else {
    wl_resource_set_implementation(frame, &kFrame, nullptr, nullptr);
  }
  switch (s->mode) {
    case Mode::kFail:
      zwlr_screencopy_frame_v1_send_failed(frame);
      return;
    case Mode::kBadFormat:
      zwlr_screencopy_frame_v1_send_buffer(frame, 0x36314752, 2, 2, 8);
      break;
    case Mode::kHuge:
      zwlr_screencopy_frame_v1_send_buffer(frame, wayland::kXrgb8888, 100000, 100000, 400000);
      break;
    case Mode::kNoBuffer:
      break;
    default:
      zwlr_screencopy_frame_v1_send_buffer(frame, s->format, 2, 2, 64);  // rows padded
  }
  zwlr_screencopy_frame_v1_send_buffer_done(frame);
}

void capture_whole(wl_client* client, wl_resource* manager, uint32_t id, int32_t cursor,
                   wl_resource* output) {
  capture(client, manager, id, cursor, output, 0, 0, 0, 0);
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
  wl_output_send_geometry(r, 0, 0, 0, 0, 0, "test", "test", 0);
  wl_output_send_mode(r, 1, 1280, 960, 60000);
  wl_output_send_done(r);  // whatever version was bound, as some compositors do
}

void xdg_destroy(wl_client*, wl_resource* r) { wl_resource_destroy(r); }
const struct zxdg_output_v1_interface kXdgOutput = {xdg_destroy};

void get_xdg_output(wl_client* client, wl_resource* manager, uint32_t id, wl_resource*) {
  wl_resource* r =
      wl_resource_create(client, &zxdg_output_v1_interface, wl_resource_get_version(manager), id);
  wl_resource_set_implementation(r, &kXdgOutput, nullptr, nullptr);
  zxdg_output_v1_send_logical_position(r, 0, 0);
  zxdg_output_v1_send_logical_size(r, 640, 480);
  if (wl_resource_get_version(r) >= 2) zxdg_output_v1_send_name(r, g_server->output_name.c_str());
  zxdg_output_v1_send_done(r);
}
const struct zxdg_output_manager_v1_interface kXdgManager = {xdg_destroy, get_xdg_output};

void bind_xdg_manager(wl_client* client, void*, uint32_t version, uint32_t id) {
  wl_resource* r =
      wl_resource_create(client, &zxdg_output_manager_v1_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &kXdgManager, nullptr, nullptr);
}

class HostileCompositor : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/tinctra-wl-test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    runtime_ = dir;
    setenv("XDG_RUNTIME_DIR", dir, 1);
  }
  void TearDown() override {
    wayland::disconnect();
    if (g_server) {
      g_server->stop = true;
      g_server->thread.join();
      wl_display_destroy_clients(g_server->display);  // not done by wl_display_destroy
      wl_display_destroy(g_server->display);
      delete g_server;
      g_server = nullptr;
    }
    unsetenv("WAYLAND_DISPLAY");
    std::string cmd = "rm -rf '" + runtime_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  // Starts the compositor and connects the pixel source to it.
  void Start(Server* s) {
    g_server = s;
    s->display = wl_display_create();
    wl_display_init_shm(s->display);
    wl_display_add_shm_format(s->display, wayland::kXbgr8888);
    wl_display_add_shm_format(s->display, wayland::kAbgr8888);
    for (int i = 0; i < s->outputs; ++i)
      wl_global_create(s->display, &wl_output_interface, 3, nullptr, bind_output);
    wl_global_create(s->display, &zxdg_output_manager_v1_interface, 3, nullptr, bind_xdg_manager);
    wl_global_create(s->display, &zwlr_screencopy_manager_v1_interface, 3, nullptr, bind_manager);
    const char* name = wl_display_add_socket_auto(s->display);
    ASSERT_NE(name, nullptr);
    setenv("WAYLAND_DISPLAY", name, 1);
    s->thread = std::thread([s] {
      wl_event_loop* loop = wl_display_get_event_loop(s->display);
      while (!s->stop) {
        wl_event_loop_dispatch(loop, 10);
        wl_display_flush_clients(s->display);
      }
    });
    ASSERT_TRUE(wayland::connect());
  }

  // A read of (x, 10) within the program's bound, with how long it took.
  COLORREF Read(std::chrono::milliseconds* took = nullptr, int x = 10,
                int bound_ms = wayland::kDefaultTimeoutMs) {
    auto t0 = std::chrono::steady_clock::now();
    COLORREF c = wayland::read_pixel(x, 10, bound_ms);
    if (took)
      *took = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - t0);
    return c;
  }

  std::string runtime_;
};

TEST_F(HostileCompositor, DecodesEachFormatTheTopLeftOfAScaledPixelAndUpsideDown) {
  const struct {
    Mode mode;
    uint32_t format, word;
  } cases[] = {
      {Mode::kExact, wayland::kXrgb8888, 0x00123456},
      {Mode::kExact, wayland::kArgb8888, 0x7F123456},
      {Mode::kExact, wayland::kXbgr8888, 0x00563412},
      {Mode::kExact, wayland::kAbgr8888, 0xFF563412},
      {Mode::kYInvert, wayland::kXrgb8888, 0x00123456},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + (c.mode == Mode::kYInvert ? " y-invert" : ""));
    Server* s = new Server;
    s->mode = c.mode;
    s->format = c.format;
    s->word = c.word;
    Start(s);
    EXPECT_EQ(Read(), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(Read(), RGB(0x12, 0x34, 0x56));  // the buffer kept for the next capture
    ASSERT_EQ(wayland::outputs().size(), 1u);
    EXPECT_EQ(wayland::outputs()[0].name, "TEST-1");
    EXPECT_EQ(wayland::read_pixel(640, 10), CLR_INVALID);  // off the output: nothing asked
    EXPECT_EQ(s->captures, 2);
    TearDown();
    SetUp();
  }
}

TEST_F(HostileCompositor, RefusedLayoutsFailuresAndSilenceGiveNoColourInTime) {
  for (Mode mode : {Mode::kBadFormat, Mode::kHuge, Mode::kFail, Mode::kNoBuffer, Mode::kSilent}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Server* s = new Server;
    s->mode = mode;
    Start(s);
    std::chrono::milliseconds took{};
    EXPECT_EQ(Read(&took), CLR_INVALID);
    EXPECT_EQ(Read(&took), CLR_INVALID);
    EXPECT_LT(took.count(), 500);
    EXPECT_TRUE(wayland::connected());
    // A capture that is never answered stays the only one asked, for a second.
    EXPECT_EQ(s->captures, mode == Mode::kSilent ? 1 : 2);
    if (mode == Mode::kSilent) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1100));
      EXPECT_EQ(Read(), CLR_INVALID);
      // The new request is out; the compositor's thread counts it when it comes.
      for (int i = 0; i < 100 && s->captures < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(s->captures, 2);
    }
    TearDown();
    SetUp();
  }
}

// A compositor that takes its time, within the bound, gives its colour every time;
// one that answers after the bound gives none, and its late answer, which comes while
// the next read waits, is not taken for that read's point.
TEST_F(HostileCompositor, SlowAnswersWithinTheBoundAreReadAndALateOneIsForNobody) {
  for (int delay : {35, 70}) {
    SCOPED_TRACE(delay);
    Server* s = new Server;
    s->mode = Mode::kSlow;
    s->delay_ms = delay;
    Start(s);
    // The globals learnt first, so that every read below is one capture.
    ASSERT_EQ(Read(nullptr, 10, 5000), RGB(10, 0x34, 0x56));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Read(), RGB(10, 0x34, 0x56)) << i;
    EXPECT_EQ(s->captures, 6);
    TearDown();
    SetUp();
  }
  Server* s = new Server;
  s->mode = Mode::kSlow;
  s->first_delay_ms = 300;
  s->delay_ms = 1;
  Start(s);
  EXPECT_EQ(Read(nullptr, 10), CLR_INVALID);
  // Asked while the late capture is still out: that one is seen to its end first, and
  // only the capture of this read's point counts (bounded generously here: what is
  // tested is which answer, not how fast).
  EXPECT_EQ(Read(nullptr, 20, 5000), RGB(20, 0x34, 0x56));
  EXPECT_EQ(s->captures, 2);
  wayland::Counters n = wayland::counters();
  EXPECT_EQ(n.asked, 2u);
  EXPECT_EQ(n.answered, 1u);
  EXPECT_EQ(n.timed_out, 1u);
}

TEST_F(HostileCompositor, ClosedConnectionEndsTheSourceNotTheProgram) {
  Server* s = new Server;
  s->mode = Mode::kClose;
  Start(s);
  EXPECT_EQ(Read(), CLR_INVALID);
  EXPECT_FALSE(wayland::connected());
  EXPECT_EQ(wayland::connection_fd(), -1);
  EXPECT_EQ(Read(), CLR_INVALID);
  EXPECT_TRUE(wayland::outputs().empty());
}

TEST_F(HostileCompositor, NamesAndOutputsAreBounded) {
  Server* s = new Server;
  s->output_name = std::string(300, 'N');
  s->outputs = 100;
  s->word = 0x00ABCDEF;
  Start(s);
  EXPECT_EQ(Read(), RGB(0xAB, 0xCD, 0xEF));
  EXPECT_EQ(wayland::outputs().size(), 64u);
  EXPECT_EQ(wayland::outputs()[0].name.size(), 64u);
}

}  // namespace
