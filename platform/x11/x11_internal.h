// Shared state of the X backend's files: the atoms we use, our windows' frames, and
// the round-trip counter. Included by platform/x11 only.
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

// Our top-level window that a window manager's frame holds (from ReparentNotify).
void remember_frame(Xid top_level, Xid frame);
Xid own_top_level_in_frame(Xid frame);
Xid top_level_of(Xid w);  // our top-level for one of our X windows, else 0
Time last_event_time();
void note_event_time(Time t);
int randr_event_base();

// Selection events (x11_selection.cpp).
void handle_selection_request(const XSelectionRequestEvent& ev);
void handle_selection_clear(const XSelectionClearEvent& ev);

// The monitors or the work area changed: they are read again when next asked for, so
// that a flood of changes costs no more than one read per use (x11_screen.cpp).
void monitors_changed();

bool read_frame_extents(Xid w, RECT* ext);  // _NET_FRAME_EXTENTS as left, top, right, bottom

// The accessibility bus's address on the root (x11_accessibility.cpp): asked for when
// the display opens without waiting, so that the reply comes with the next round trip.
void request_accessibility_bus();

// Startup notification (x11_startup.cpp): the launch id is taken from the environment
// when the display opens; managed top-level windows are noted while it is pending; the
// first of them to map carries it and completes the launch.
void take_startup_id();
void startup_window_created(Xid w);
void startup_window_destroyed(Xid w);
bool startup_before_map(Xid w);  // true: call startup_after_map once w is mapped
void startup_after_map();

}  // namespace x11
