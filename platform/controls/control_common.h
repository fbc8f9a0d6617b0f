// What the control window procedures share: their per-window state in the window's
// extra bytes, notifications to the parent, the colour request before painting, the
// font a control draws with and the messages they all handle alike. X-free; everything goes through
// the API.
#pragma once

#include <string>

#include "platform/api/windows.h"

namespace controls {

LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK progress_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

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

// The DrawText format a static control of `style` draws its text with.
UINT static_text_format(DWORD style);

// The control's window text (UTF-8).
std::string window_text(HWND hwnd);

// Whether the control itself is enabled (WS_DISABLED), which is what its look follows.
bool enabled(HWND hwnd);

// The messages the four control procedures handle alike; each calls this before its
// own switch and returns `*result` when it answers true. WM_ERASEBKGND: nothing to
// erase, WM_PAINT covers every pixel. WM_SETFONT keeps the font in `*font` and then
// calls `after_font(lParam)`; WM_GETFONT answers it (with `font` NULL the control
// draws no text and leaves both to its own handling). WM_SETTEXT: DefWindowProc keeps
// the text, then `after_text(text)` (a repaint, as repaint_text gives, for most).
template <typename AfterFont, typename AfterText>
bool handle_common(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, HFONT* font,
                   AfterFont after_font, AfterText after_text, LRESULT* result) {
  switch (msg) {
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_SETFONT:
      if (!font) return false;
      *font = reinterpret_cast<HFONT>(wParam);
      after_font(lParam);
      *result = 0;
      return true;
    case WM_GETFONT:
      if (!font) return false;
      *result = reinterpret_cast<LRESULT>(*font);
      return true;
    case WM_SETTEXT:
      *result = DefWindowProc(hwnd, msg, wParam, lParam);
      after_text(reinterpret_cast<const char*>(lParam));
      return true;
  }
  return false;
}

// The usual followers: a repaint when WM_SETFONT's redraw flag asks, and after every
// new text.
inline auto repaint_if_asked(HWND hwnd) {
  return [hwnd](LPARAM redraw) {
    if (LOWORD(redraw)) InvalidateRect(hwnd, nullptr, FALSE);
  };
}
inline auto repaint_text(HWND hwnd) {
  return [hwnd](const char*) { InvalidateRect(hwnd, nullptr, FALSE); };
}

}  // namespace controls
