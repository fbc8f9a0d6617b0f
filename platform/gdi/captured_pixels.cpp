// The compositor's pixels for the desktop under Xwayland; see captured_pixels.h. The
// Wayland connection is opened on the first read of the desktop and served by the
// message pump's one poll() from then on; when it is lost the pump forgets it and the
// reads answer CLR_INVALID, while the X side goes on as before. A read waits for its
// capture in the pump's await, which serves the X connection meanwhile (pings are
// answered) but dispatches no message, within a bound that leaves room in a tick. A
// compositor without a capture protocol is asked, once a run, through the screen-cast
// portal for a stream of its monitors, which a mirror then keeps (platform/wayland).
#include "platform/gdi/captured_pixels.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dbus/screen_cast_portal.h"
#include "platform/user/native.h"
#include "platform/user/pump.h"
#include "platform/wayland/screen_capture.h"
#include "platform/x11/backend.h"

namespace gdi {

namespace {

unsigned g_source = 0;
unsigned g_mirror_source = 0;  // the mirror's socket and its pause
uint64_t g_last_read_ms = 0;
// Frames flow while readings come (ten a second while a probe runs); this long after
// the last one the stream is paused, so that an idle Tinctra costs the compositor
// nothing.
constexpr uint64_t kPauseAfterMs = 500;

// The longest a read waits for the compositor: inside the tick's 100 ms, with room for
// the rest of the tick. A capture that comes later is not used.
constexpr int kReadBoundMs = 80;

void forget_lost_connection() {
  if (!wayland::connected() && g_source) {
    user::pump_remove_source(g_source);
    g_source = 0;
  }
}

void serve() {
  wayland::dispatch();
  forget_lost_connection();
}

bool open_connection() {
  static bool tried = false;
  if (tried) return wayland::connected();
  tried = true;
  if (!wayland::connect()) return false;
  user::PumpSource source;
  source.fd = wayland::connection_fd();
  source.on_readable = serve;
  source.in_awaits = true;  // it only reads the compositor's events
  g_source = user::pump_add_source(source);
  return true;
}

void forget_mirror() {
  if (g_mirror_source) user::pump_remove_source(g_mirror_source);
  g_mirror_source = 0;
  wayland::set_mirror(nullptr);
}

// The mirror's socket in the pump, and the pause after the last reading.
void serve_mirror(std::unique_ptr<wayland::Mirror> mirror) {
  if (!mirror) return;
  wayland::set_mirror(std::move(mirror));
  user::PumpSource s;
  s.fd = wayland::mirror()->fd();
  s.on_readable = [] {
    wayland::Mirror* m = wayland::mirror();
    if (m) m->dispatch();
    if (!m || !m->alive()) forget_mirror();
  };
  s.deadline_in = [] {
    if (!g_last_read_ms) return int64_t{-1};
    uint64_t due = g_last_read_ms + kPauseAfterMs, now = user::now_ms();
    return due > now ? static_cast<int64_t>(due - now) : int64_t{0};
  };
  s.on_deadline = [] {
    g_last_read_ms = 0;
    if (wayland::Mirror* m = wayland::mirror()) m->want_frames(false);
  };
  g_mirror_source = user::pump_add_source(std::move(s));
}

// The consent dialog's parent: our window that holds the probe's capture, else the
// active one.
std::string parent_window() {
  HWND h = GetCapture();
  if (!h) h = GetActiveWindow();
  if (h) h = GetAncestor(h, GA_ROOT);
  user::NativeTarget t;
  if (!h || !user::native_target(h, &t) || !t.drawable) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "x11:%lx", t.drawable);
  return text;
}

void ask_for_mirror() {
  if (bus::screen_cast_state() != bus::CastState::kNotAsked) return;
  bus::ask_screen_cast(parent_window(), [](int fd, std::vector<bus::CastStream> streams) {
    std::vector<wayland::CastPlace> places;
    for (const bus::CastStream& s : streams) {
      wayland::CastPlace p;
      p.node = s.node;
      p.placed = s.placed;
      p.x = s.x, p.y = s.y, p.width = s.width, p.height = s.height;
      places.push_back(p);
    }
    std::unique_ptr<wayland::Mirror> m = wayland::make_stream_mirror(fd, places);
    if (!m) return;
    serve_mirror(std::move(m));
    if (g_last_read_ms) wayland::mirror()->want_frames(true);
  });
}

// A reading is taken: the mirror's frames are wanted from now until the pause.
void reading_taken() {
  g_last_read_ms = user::now_ms();
  if (wayland::Mirror* m = wayland::mirror()) m->want_frames(true);
}

}  // namespace

bool on_xwayland() {
  static const bool yes = [] {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display && x11::connect() && x11::outputs_are_xwayland();
  }();
  return yes;
}

bool mirrored_pixel(long root_x, long root_y, COLORREF* out) {
  wayland::Mirror* m = wayland::mirror();
  if (!m) return false;
  reading_taken();
  if (!m->alive() || !m->has_frame()) return false;
  *out = m->pixel(static_cast<int>(root_x), static_cast<int>(root_y));
  return true;
}

COLORREF captured_pixel(long root_x, long root_y) {
  if (!on_xwayland() || !open_connection()) return CLR_INVALID;
  reading_taken();
  wayland::ask_pixel(static_cast<int>(root_x), static_cast<int>(root_y));
  user::await_answer(wayland::pixel_answered, kReadBoundMs);
  COLORREF c = wayland::take_pixel();
  // No capture protocol: the portal is the way to the compositor's pixels. Until the
  // mirror's first frame this reading, like any, is "no colour".
  if (wayland::wants_mirror() && !wayland::mirror()) ask_for_mirror();
  forget_lost_connection();
  return c;
}

}  // namespace gdi
