// Pixels of the screen as a Wayland compositor shows it, for an X program running
// through Xwayland, which holds no pixels of the desktop or of Wayland-native windows.
// Tinctra opens a Wayland connection of its own to the compositor of WAYLAND_DISPLAY,
// learns the outputs' logical layout (xdg-output) and reads single pixels from 1x1
// captures, where the compositor offers a capture protocol. Nothing here blocks for
// long: every wait is bounded, the socket is served by the caller's poll() through
// connection_fd() and dispatch(), and a compositor that stops answering or goes away
// gives "no colour" (CLR_INVALID), never a hang. Where the compositor offers no
// capture protocol (GNOME's does not), a *mirror* can stand in: a continuous source
// that keeps the latest frame of each monitor it streams. This is the only header of
// platform/wayland that the layers above include.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/windows.h"

namespace wayland {

// Opens the connection to the compositor WAYLAND_DISPLAY names, once; false without
// that variable or a compositor there. The globals are learnt asynchronously, from
// dispatch() or from a read's bounded wait.
bool connect();
void disconnect();  // also what a lost connection comes to
bool connected();
// Connected, the globals learnt, and a capture protocol offered.
bool can_capture();

// The socket to poll for input (-1 without a connection), and the handling of what
// arrived on it: events are read without blocking; a hang-up or a protocol error ends
// the connection, and the pixel reads then answer CLR_INVALID.
int connection_fd();
void dispatch();
// Requests made inside event handlers go out; the caller's pump calls this before it
// sleeps, as it flushes its X connection.
void flush();

struct Output {
  std::string name;  // as the compositor names it ("HEADLESS-1", "DP-2")
  RECT logical{};    // its place in the compositor's logical layout
};
const std::vector<Output>& outputs();

// The colour shown at a point of the logical layout (which Xwayland's root coordinates
// equal), from a 1x1 capture of the output that holds it, without the cursor where the
// compositor can leave it out; where the compositor offers no capture protocol, from
// the mirror (set_mirror), at once. CLR_INVALID off every output, without a capture
// protocol or mirror, when the compositor refuses, offers a format that is not decoded, or does
// not answer in time. One read is asked at a time, in two halves, so that the caller
// can serve its other connections while the compositor answers (the message pump's
// await): ask_pixel asks, the answer comes in through dispatch() (pixel_answered()
// says when), and take_pixel() ends the read with the answer, or with CLR_INVALID when
// none has come (the read is then given up). An answer counts only for the read that
// asked it: a capture given up is seen to its end, unused, before the next is asked,
// so that at most one is ever in flight and a compositor that stopped answering is not
// sent a request every tick; one left unanswered for a second is dropped, so that a
// compositor that lost it is asked again, once a second at most. A read asked before
// the globals are learnt starts once they are.
void ask_pixel(int x, int y);
bool pixel_answered();  // also once the connection is lost
COLORREF take_pixel();
// The same read whole, for a caller with nothing else to serve: waits on the Wayland
// socket alone, within `timeout_ms`.
constexpr int kDefaultTimeoutMs = 80;
COLORREF read_pixel(int x, int y, int timeout_ms = kDefaultTimeoutMs);

// A continuous source of the screen's pixels (the frames of a stream of each monitor),
// answering at once from the latest frame it holds. Whoever makes one also serves its
// socket (fd(), dispatch()) from the pump's poll().
class Mirror {
 public:
  virtual ~Mirror() = default;
  // Frames are wanted while readings are taken, and not between probes: a stream that
  // is not wanted is paused, and a frame from before the pause is never used again.
  virtual void want_frames(bool yes) = 0;
  // A frame has come since frames were last wanted.
  virtual bool has_frame() const = 0;
  // The colour at a point of the logical layout from the latest frame; CLR_INVALID on
  // no streamed monitor, without a frame, or for a frame that does not stand its checks.
  virtual COLORREF pixel(int x, int y) = 0;
  // False once the streams have ended or failed: the mirror answers nothing again.
  virtual bool alive() const = 0;
  virtual int fd() const = 0;  // -1 for none
  virtual void dispatch() = 0;
};

// A monitor the screen-cast portal streams: PipeWire's node, and the monitor's place
// in the logical layout (`placed` false when the portal did not say).
struct CastPlace {
  uint32_t node = 0;
  bool placed = false;
  int32_t x = 0, y = 0, width = 0, height = 0;
};
// The mirror of those streams over the PipeWire connection `pipewire_fd` (taken, also
// on failure); null when PipeWire cannot be loaded or connected. libpipewire is
// loaded here, on the first call, and not before.
std::unique_ptr<Mirror> make_stream_mirror(int pipewire_fd, const std::vector<CastPlace>& monitors);

// Whether the compositor's pixels can only come through a mirror: connected, the
// globals learnt, and no capture protocol among them.
bool wants_mirror();
// The mirror read_pixel asks where there is no capture protocol (taken; null: none).
// It outlives the Wayland connection, which it does not use.
void set_mirror(std::unique_ptr<Mirror> mirror);
Mirror* mirror();

// Captures asked and answered so far (for tests and benchmarks).
struct Counters {
  uint64_t asked = 0, answered = 0, timed_out = 0;
};
Counters counters();

}  // namespace wayland
