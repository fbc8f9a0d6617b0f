// Shared state of the X backend's files, kept by the connection (x11_connection.cpp):
// the atoms we use, the round-trip counter, RandR's event base and our windows' input
// contexts. Included by platform/x11 only.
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

// The input context of one of our top-level windows, when it has one.
XIC input_context(Xid top_level);
// The same, made on the first key that reaches the window: opening the input method
// reads the locale's Compose table, some 10 ms that start-up need not wait for.
// `focus` is the window that has the X focus.
XIC key_input_context(Xid top_level, Xid focus);
void forget_input_context(Xid top_level);  // destroys it, if the window has one
int randr_event_base();

}  // namespace x11
