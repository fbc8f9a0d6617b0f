// Services of our layer that the Windows-shaped API has no call for, used by the
// controls, the framework and the tests. Plain C++ naming, so a reader sees at once
// that these are ours. Each engineer appends what their part provides.
#pragma once

#include <string>

#include "platform/api/windows.h"

namespace tinctra {

// ---------------------------------------------------------------- window core
// Notes for the code above the window core:
// - Child windows have no non-client area: GetClientRect is the whole window, and a
//   control paints its own WS_BORDER or WS_EX_CLIENTEDGE inside it.
// - A top-level window's rectangle (CreateWindowEx, GetWindowRect, SetWindowPos,
//   MoveWindow) is its whole frame as the window manager draws it; AdjustWindowRectEx
//   turns a client rectangle into that frame. A WS_POPUP without WS_DLGFRAME or
//   WS_THICKFRAME (a popup menu) gets no frame and is placed exactly where asked.
// - A top-level window without WS_THICKFRAME has a fixed size.
// - WM_CHAR and WM_SYSCHAR carry one Unicode code point in wParam (UTF-32).
// - GetMessage never returns -1: a lost display ends the process.

// The window manager's keyboard move of a top-level window (the system menu's Move).
bool start_keyboard_move(HWND hwnd);

// The selections: which = kPrimary or kClipboard. Putting text there makes us answer
// other programs' requests for it (UTF8_STRING, STRING, TARGETS) until another
// program takes the selection over. Reading asks the owner and waits up to
// `timeout_ms` for the answer; false when there is none.
enum Selection { kPrimary = 0, kClipboard = 1 };
bool set_selection_text(Selection which, const std::string& utf8);
bool get_selection_text(Selection which, std::string* utf8, int timeout_ms = 1000);
// Whether some program holds the selection, so that there may be something to paste.
bool selection_available(Selection which);

// Whether the program asked for the X display and could not open it (the one line
// saying so is on stderr): the process then ends with a non-zero status.
bool display_unavailable();

// The period of the running timer (hwnd, id) as SetTimer was asked for it (periods under
// 10 ms read 10), for tests; false when no such timer runs.
bool timer_period(HWND hwnd, UINT_PTR id, UINT* period_ms);

// X round trips made so far, for tests and benchmarks that count them.
unsigned long long x_round_trips();

// The X window behind one of our windows (0 for none), and the handle WindowFromPoint
// gives another program's X window: for tests that check what other programs see.
unsigned long native_window(HWND hwnd);
HWND foreign_window(unsigned long xid);

// ---------------------------------------------------------------- dialogs and help
// Whether EndDialog has been called for `dialog` (and with which result): a modal loop
// of the framework's own runs until this says so.
bool dialog_end_requested(HWND dialog, INT_PTR* result);

// The last request made of the help engine through WinHelp (which always fails here:
// the platform has none), for tests; false when WinHelp has not been called.
struct HelpRequest {
  HWND hwnd = nullptr;
  std::string file;
  UINT command = 0;
  ULONG_PTR data = 0;
  int count = 0;  // WinHelp calls so far
};
bool last_help_request(HelpRequest* out);

}  // namespace tinctra
