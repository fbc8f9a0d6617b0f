// What the window core asks of the X server, in X-free terms: native windows and the
// properties the window manager and other programs read, the pointer, grabs, cursors,
// monitors, other programs' windows and the selections. Ids are X ids as plain
// integers. With events.h, the contract through which the backend reports events, this
// is what platform/user includes of platform/x11 (platform/gdi draws through
// x11_draw.h, x11_font.h and x11_image.h). The backend includes nothing above it: it
// knows our windows from its own map, and is told what it needs (the event sink, the
// font candidates) by its callers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/windows.h"
#include "platform/x11/events.h"
#include "platform/x11/x11_descent.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_pointer.h"

namespace x11 {

using Xid = unsigned long;

bool connect();         // opens the display on first use; false when there is none
bool connect_failed();  // connect() has been called and found no display
int connection_fd();
bool has_window_manager();  // an EWMH window manager runs (_NET_SUPPORTING_WM_CHECK)
Xid root_window();

// ---------------------------------------------------------------- our windows
struct WindowSpec {
  Xid parent = 0;                  // 0: a top-level window
  int x = 0, y = 0;                // child: in the parent's client area; top-level: root position
  int width = 1, height = 1;       // of the client area
  bool override_redirect = false;  // popup menus: no frame, placed exactly
  bool fixed_size = false;         // min = max size hints, no resize/maximise functions
  bool minimize_box = false, maximize_box = false;
  bool taskbar = true;  // false: _NET_WM_STATE_SKIP_TASKBAR
  bool dialog = false;  // _NET_WM_WINDOW_TYPE_DIALOG
  Xid transient_for = 0;
  bool user_position = false;  // USPosition: place the frame where asked
};
Xid create_window(const WindowSpec& desc);
void destroy_window(Xid w);
void map_window(Xid w);
void unmap_window(Xid w);  // a top-level is withdrawn (ICCCM: synthetic UnmapNotify)
void raise_window(Xid w);
void lower_window(Xid w);
// Child windows: position in the parent. Top-level windows: the frame's top-left on
// the root (NorthWest gravity) and the client size; fixed-size windows get new hints.
void move_resize(Xid w, int x, int y, int width, int height, bool fixed_size);
void set_window_texts(Xid w, const std::string& utf8_text, const std::string& class_name);
void set_control_id(Xid w, long id);
void set_icons(Xid w, const std::vector<uint32_t>& net_wm_icon);  // empty: removes it
void set_transient_for(Xid w, Xid owner);
// Asks the window manager for the frame extents a window will get, without waiting:
// an answer comes as on_frame_extents (events.h), as the extents of a window the
// manager frames do. Many managers answer only once the window is mapped, some never.
void request_frame_extents(Xid w);
// The manager has reparented one of our top-level windows into a frame of its own.
bool framed(Xid w);
void iconify(Xid w);
void activate(Xid w, unsigned long time);  // _NET_ACTIVE_WINDOW, else the input focus
void set_input_focus(Xid w);               // errors for an unviewable window are ignored
Xid input_focus();                         // XGetInputFocus (one round trip)
bool start_keyboard_move(Xid w);
bool is_iconic(Xid w);                                         // reads WM_STATE
void invert_rect(Xid w, int x, int y, int width, int height);  // the caret: twice restores
// Client rectangle of one of our top-level windows on the root, asked of the server.
bool client_rect_on_root(Xid w, RECT* rect);

// ---------------------------------------------------------------- screen
struct Monitor {
  RECT rect;  // root coordinates
  RECT work;  // rect intersected with _NET_WORKAREA
  bool primary;
};
// Cached; refreshed when RandR or the work area change.
const std::vector<Monitor>& monitors();
RECT screen_rect();  // the root window
void refresh_monitors();
// A compositing manager holds _NET_WM_CM_S<screen>: windows are redirected, and what
// the screen shows is what the root holds. Watched (XFixes selection events), so asking
// costs no round trip.
bool compositing();
// Every RandR output is Xwayland's (named XWAYLAND...): the server is Xwayland, which
// holds the pixels of X windows only, not of the desktop or of Wayland-native windows.
bool outputs_are_xwayland();

// ---------------------------------------------------------------- other windows
// What lies under a point: window_at and foreign_rect (x11_descent.h).
// The address of the accessibility bus that its launcher published on the root window
// (AT_SPI_BUS), or "" when there is none or it is not a plausible address. Costs no
// round trip: the property was asked for when the display opened.
std::string accessibility_bus_address();

// Round trips made so far (for tests and benchmarks).
uint64_t round_trips();

// ---------------------------------------------------------------- events
// Reading and handling them: x11_events.h.
// Sends what is buffered for the server, without reading anything from it.
void flush();

// ---------------------------------------------------------------- selections
// which: 0 PRIMARY, 1 CLIPBOARD.
bool own_selection(int which, const std::string& utf8);
bool read_selection(int which, std::string* utf8, int timeout_ms);
bool selection_owned(int which);  // some program (or we) holds it

}  // namespace x11
