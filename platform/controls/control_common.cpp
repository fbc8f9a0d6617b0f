// Helpers shared by the control window procedures; see control_common.h.
#include "platform/controls/control_common.h"

#include <vector>

namespace controls {

void notify_parent(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
              reinterpret_cast<LPARAM>(hwnd));
}

HBRUSH request_colours(HWND hwnd, HDC dc, UINT message, int background, int text) {
  SetTextColor(dc, GetSysColor(text));
  SetBkColor(dc, GetSysColor(background));
  HWND parent = GetParent(hwnd);
  HBRUSH brush = nullptr;
  if (parent) {
    brush = reinterpret_cast<HBRUSH>(
        SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  }
  if (!brush) {
    // As when the parent leaves the request to default processing: the class's own
    // colours, also for text and background.
    SetTextColor(dc, GetSysColor(text));
    SetBkColor(dc, GetSysColor(background));
    brush = GetSysColorBrush(background);
  }
  return brush;
}

HFONT control_font(HFONT set) {
  if (set) return set;
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::string window_text(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  if (n <= 0) return std::string();
  std::vector<char> buf(n + 1);
  int got = GetWindowText(hwnd, buf.data(), n + 1);
  return std::string(buf.data(), got > 0 ? got : 0);
}

bool enabled(HWND hwnd) {
  // The control's own state: a control of a disabled dialog (one under a modal box)
  // keeps its normal look, as on Windows.
  return IsWindowEnabled(hwnd) != FALSE;
}

}  // namespace controls
