// Shared state of the X backend's files, kept by the connection (x11_connection.cpp):
// the atoms we use, the round-trip counter and RandR's event base. Included by
// platform/x11 only.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

#include "platform/x11/backend.h"

namespace x11 {

struct Atoms {
  Atom wm_protocols, wm_delete_window, wm_state, wm_transient_for;
  Atom net_wm_name, net_wm_icon, net_wm_pid, net_wm_state, net_wm_state_skip_taskbar;
  Atom net_wm_window_type, net_wm_window_type_normal, net_wm_window_type_dialog;
  Atom net_frame_extents, net_request_frame_extents, net_active_window, net_wm_moveresize;
  Atom net_workarea, net_current_desktop, net_supporting_wm_check, net_wm_ping;
  Atom motif_wm_hints, utf8_string, targets, clipboard, tinctra_control_id, tinctra_selection;
  Atom timestamp, multiple, atom_pair, at_spi_bus;
};
const Atoms& atoms();

// Counts one round trip (a request that waits for its reply).
void count_round_trip(int n = 1);

int randr_event_base();
// The compositing manager's selection (x11_compositor.cpp): watched from when the
// display opens; an event of the watch updates what compositing() says, and is taken
// here (true) rather than by the event handlers.
void watch_compositor();
bool compositor_event(const XEvent& e);

}  // namespace x11
