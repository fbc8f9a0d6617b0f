// Reading Tinctra's windows from outside, the way any X client can: every window of
// Tinctra publishes its text in _NET_WM_NAME (UTF-8) and a control's ID in the CARDINAL
// property _TINCTRA_CONTROL_ID. Shared by the demonstration (through the wintext
// command) and the end-to-end tests (linked in).
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace wintext {

// Control IDs of the probe dialog.
enum : long {
  kIdOk = 1,
  kIdColor = 1000,
  kIdPosition = 1002,
  kIdSwatch = 1004,
  kIdProbe = 1006,
  kIdRadix = 1007,
  kIdProgRed = 1009,
  kIdProgGreen = 1010,
  kIdProgBlue = 1011,
  kIdLabelRed = 1012,
  kIdLabelGreen = 1013,
  kIdLabelBlue = 1014,
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;  // root coordinates
  int centre_x() const { return x + width / 2; }
  int centre_y() const { return y + height / 2; }
};

// Makes X errors about windows that vanished mid-search harmless for this process.
void IgnoreXErrors();

// The window's published text; empty when it has none.
std::string Text(Display* dpy, Window w);
// The window's control ID, if it publishes one.
std::optional<long> ControlId(Display* dpy, Window w);
// Top-level client windows (those the window manager manages: WM_STATE) whose text is
// `caption`.
std::vector<Window> TopLevels(Display* dpy, const std::string& caption);
// The window in the subtree of `top` (itself excluded) with control ID `id`, or 0.
Window Control(Display* dpy, Window top, long id);
// The probe dialog: a top level captioned "Tinctra" holding the probe control; 0 if none.
Window ProbeDialog(Display* dpy);
// Every probe dialog on the screen (one per running copy of Tinctra).
std::vector<Window> ProbeDialogs(Display* dpy);
// The process that made the window (_NET_WM_PID), if it says.
std::optional<long> Pid(Display* dpy, Window w);
// The About box: a viewable top level captioned "Tinctra" without the probe control.
Window AboutBox(Display* dpy);
// The window's area in root coordinates; false when it is gone.
bool RootRect(Display* dpy, Window w, Rect* out);
bool Viewable(Display* dpy, Window w);

}  // namespace wintext
