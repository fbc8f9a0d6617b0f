// Pixels of the screen as a Wayland compositor shows it, for an X program running
// through Xwayland, which holds no pixels of the desktop or of Wayland-native windows.
// Tinctra opens a Wayland connection of its own to the compositor of WAYLAND_DISPLAY,
// learns the outputs' logical layout (xdg-output) and reads single pixels from 1x1
// captures, where the compositor offers a capture protocol. Nothing here blocks for
// long: every wait is bounded, the socket is served by the caller's poll() through
// connection_fd() and dispatch(), and a compositor that stops answering or goes away
// gives "no colour" (CLR_INVALID), never a hang. This is the only header of
// platform/wayland that the layers above include.
#pragma once

#include <cstdint>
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
// compositor can leave it out; CLR_INVALID off every output, without a capture
// protocol, when the compositor refuses, offers a format that is not decoded, or does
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

// Captures asked and answered so far (for tests and benchmarks).
struct Counters {
  uint64_t asked = 0, answered = 0, timed_out = 0;
};
Counters counters();

}  // namespace wayland
