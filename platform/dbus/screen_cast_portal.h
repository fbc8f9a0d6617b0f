// The screen-cast portal (org.freedesktop.portal.ScreenCast on the session bus): the
// standard way for a program to see the screen of a Wayland compositor that offers no
// capture protocol of its own, with the user's consent. It hands over a PipeWire
// connection and the streams of the monitors the user chose. Everything goes through
// the message pump: nothing here waits, and the user may take as long as they like
// over the dialog. The user is asked at most once a run; a refusal or a closed dialog
// is remembered until the program ends, and no grant outlives the run (nothing is
// stored, no restore token kept).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bus {

// A stream of one monitor: PipeWire's node, and the monitor's place in the
// compositor's logical layout (`placed` false when the portal did not say it).
struct CastStream {
  uint32_t node = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool placed = false;
};

enum class CastState {
  kNotAsked,
  kAsking,   // on the way, or the dialog is up
  kGranted,  // the streams were handed over
  kRefused,  // the user said no or closed the dialog
  kFailed,   // no session bus, no portal, an error or a malformed answer
};

// Called once, from the pump, with a PipeWire connection's socket (the callee owns it)
// and the streams (at least one).
using CastGranted = std::function<void(int pipewire_fd, std::vector<CastStream> streams)>;

// Asks the portal for a cast of the monitors, the dialog's parent being
// `parent_window` ("x11:<hex XID>" of our dialog). Only the first call of a run asks;
// any later one does nothing.
void ask_screen_cast(const std::string& parent_window, CastGranted granted);
CastState screen_cast_state();

// How many times the portal was asked to start a cast in this run (0 or 1).
int screen_cast_requests();

}  // namespace bus
