// Dialog placement (see dlgplace.h).
#include "platform/framework/dlgplace.h"

#include <cstring>

namespace tinctra {
namespace fw {

namespace {
template <class T>
T Read(const BYTE* at) {
  // Copying the bytes lets a field be read at any address, whatever alignment T needs.
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

RECT PrimaryWorkArea() {
  // The primary monitor's top-left corner is at (0, 0) by definition.
  POINT origin{0, 0};
  MONITORINFO info{};
  // GetMonitorInfo fails unless cbSize is set beforehand.
  info.cbSize = sizeof info;
  HMONITOR monitor = ::MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
  if (monitor != nullptr && ::GetMonitorInfo(monitor, &info)) return info.rcWork;
  // The fallback is the whole primary screen, taskbar included.
  RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  return screen;
}

RECT WorkAreaOf(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  HMONITOR monitor = ::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
  if (monitor != nullptr && ::GetMonitorInfo(monitor, &info)) return info.rcWork;
  return PrimaryWorkArea();
}
}  // namespace

bool ReadTemplateHeader(LPCDLGTEMPLATE templ, TemplateHeader* header) {
  if (templ == nullptr || header == nullptr) return false;
  const BYTE* p = reinterpret_cast<const BYTE*>(templ);
  TemplateHeader h;
  // An extended template starts with version 1 and signature 0xFFFF. A plain one has its style in
  // those four bytes, so the fields after them sit at different offsets.
  if (Read<WORD>(p) == 1 && Read<WORD>(p + 2) == 0xFFFF) {
    // dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y, cx, cy
    h.extended = true;
    h.exStyle = Read<DWORD>(p + 8);
    h.style = Read<DWORD>(p + 12);
    h.items = Read<WORD>(p + 16);
    h.x = Read<short>(p + 18);
    h.y = Read<short>(p + 20);
    h.cx = Read<short>(p + 22);
    h.cy = Read<short>(p + 24);
  } else {
    h.style = Read<DWORD>(p);
    h.exStyle = Read<DWORD>(p + 4);
    h.items = Read<WORD>(p + 8);
    h.x = Read<short>(p + 10);
    h.y = Read<short>(p + 12);
    h.cx = Read<short>(p + 14);
    h.cy = Read<short>(p + 16);
  }
  *header = h;
  return true;
}

bool FrameworkCentres(const TemplateHeader& header) {
  // With these styles the system places the dialog or takes its coordinates as absolute, so the
  // template's position stands.
  if (header.style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) return false;
  if (header.style & WS_CHILD) return false;
  return header.x == 0 && header.y == 0;
}

POINT CentredOrigin(const RECT& window, const RECT& over, const RECT& work) {
  LONG width = window.right - window.left;
  LONG height = window.bottom - window.top;
  // For a 300 wide window over 900 to 1000, x is 900 + (100 - 300) / 2 = 800. With a work area
  // ending at 1024 it is pulled back to 724.
  LONG x = over.left + ((over.right - over.left) - width) / 2;
  LONG y = over.top + ((over.bottom - over.top) - height) / 2;
  if (x + width > work.right) x = work.right - width;
  // Checked after the right edge, so a window wider than the work area keeps its left side
  // visible. The top edge below works the same way.
  if (x < work.left) x = work.left;
  if (y + height > work.bottom) y = work.bottom - height;
  if (y < work.top) y = work.top;
  return POINT{x, y};
}

void CentreWindowOver(HWND hwnd, HWND over) {
  if (hwnd == nullptr) return;
  RECT window{};
  if (!::GetWindowRect(hwnd, &window)) return;
  RECT target;
  RECT work;
  // A hidden or minimised window has no useful rectangle to centre on, so the next branch uses
  // only its monitor.
  if (over != nullptr && ::IsWindowVisible(over) && !::IsIconic(over) &&
      ::GetWindowRect(over, &target)) {
    work = WorkAreaOf(over);
  } else if (over != nullptr && ::IsWindow(over)) {
    work = WorkAreaOf(over);
    target = work;
  } else {
    work = PrimaryWorkArea();
    target = work;
  }
  POINT origin = CentredOrigin(window, target, work);
  if (::GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) {
    // A child's position is in its parent's client coordinates.
    ::ScreenToClient(::GetParent(hwnd), &origin);
  }
  ::SetWindowPos(hwnd, nullptr, origin.x, origin.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace fw
}  // namespace tinctra
