// What the control window procedures share: their per-window state in the window's
// extra bytes, notifications to the parent, the colour request before painting and the
// font a control draws with. X-free; everything goes through the API.
#pragma once

#include <string>

#include "platform/api/windows.h"

namespace controls {

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Each control class keeps a pointer to its state object in its first extra word. The
// object is made on first use and deleted at WM_NCDESTROY (destroy_state).
constexpr int kStateExtraBytes = sizeof(LONG_PTR);

template <typename State>
State* state_of(HWND hwnd) {
  auto* s = reinterpret_cast<State*>(GetWindowLongPtr(hwnd, 0));
  if (!s && IsWindow(hwnd)) {
    s = new State();
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(s));
  }
  return s;
}

template <typename State>
void destroy_state(HWND hwnd) {
  auto* s = reinterpret_cast<State*>(GetWindowLongPtr(hwnd, 0));
  SetWindowLongPtr(hwnd, 0, 0);
  delete s;
}

// WM_COMMAND (id, code) from `hwnd` to its parent.
void notify_parent(HWND hwnd, WORD code);

// Asks the parent for the control's colours with `message` (WM_CTLCOLOR*), the DC
// first set to the class defaults. The answer is used for this paint only; a NULL
// answer (or no parent) gives the class defaults: `background` and `text` are
// COLOR_* indices.
HBRUSH request_colours(HWND hwnd, HDC dc, UINT message, int background, int text);

// The font set by WM_SETFONT, else the default GUI font.
HFONT control_font(HFONT set);

// The control's window text (UTF-8).
std::string window_text(HWND hwnd);

// Whether the control itself is enabled (WS_DISABLED), which is what its look follows.
bool enabled(HWND hwnd);

}  // namespace controls
