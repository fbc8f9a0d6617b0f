// DefWindowProc: the default handling every window procedure falls back on, and the
// window manager's requests (close, iconic state) that arrive as X events.
#include "platform/api/extensions.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/model/icon_scale.h"
#include "platform/user/event_handlers.h"
#include "platform/user/focus.h"
#include "platform/user/menu_popup.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {

namespace {

// _NET_WM_ICON holds every size we have, each as width, height, then ARGB rows, and on a
// high-resolution screen the big icon enlarged by the screen's factor as well, the size
// the window manager's large pictures (task switchers) then ask for.
std::vector<uint32_t> net_wm_icon(HICON big, HICON small) {
  std::vector<uint32_t> out;
  auto add = [&](int w, int h, const uint32_t* argb) {
    out.push_back(static_cast<uint32_t>(w));
    out.push_back(static_cast<uint32_t>(h));
    out.insert(out.end(), argb, argb + static_cast<size_t>(w) * h);
  };
  HICON icons[2] = {big, small};
  for (int i = 0; i < 2; ++i) {
    if (!icons[i] || (i == 1 && icons[1] == icons[0])) continue;
    int w = 0, h = 0;
    const uint32_t* argb = nullptr;
    if (!gdi::icon_pixels(icons[i], &w, &h, &argb) || !argb || w <= 0 || h <= 0) continue;
    add(w, h, argb);
    const int f = icon_scale_factor(gdi::logical_dpi());
    if (i == 0 && f > 1) {
      std::vector<uint32_t> pixels(argb, argb + static_cast<size_t>(w) * h);
      pixels = scale_pixels(pixels, w, h, f);
      if (!pixels.empty()) add(w * f, h * f, pixels.data());
    }
  }
  return out;
}

HBRUSH class_brush(Window* w) {
  HBRUSH b = w->cls->wc.hbrBackground;
  uintptr_t v = reinterpret_cast<uintptr_t>(b);
  // (HBRUSH)(COLOR_x + 1) names a system colour.
  if (v && v <= 31) return GetSysColorBrush(static_cast<int>(v - 1));
  return b;
}

LRESULT ctl_color(UINT msg, HDC dc) {
  int bk = COLOR_3DFACE, text = COLOR_WINDOWTEXT;
  switch (msg) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
      bk = COLOR_WINDOW;
      break;
    case WM_CTLCOLORBTN:
      text = COLOR_BTNTEXT;
      break;
    case WM_CTLCOLORSCROLLBAR:
      bk = COLOR_SCROLLBAR;
      break;
  }
  SetTextColor(dc, GetSysColor(text));
  SetBkColor(dc, GetSysColor(bk));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(bk));
}

}  // namespace

void on_close_request(unsigned long xid) {
  Window* w = window_by_xid(xid);
  if (!w) return;
  if (!w->enabled_bit()) {  // a disabled owner: its modal dialog decides
    activate_enabled_popup(w->hwnd);
    return;
  }
  PostMessage(w->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void on_wm_state(unsigned long xid) {
  Window* w = window_by_xid(xid);
  if (!w || w->is_child()) return;
  bool iconic = x11::is_iconic(xid);
  if (iconic == w->iconic) return;
  w->iconic = iconic;
  if (!iconic) InvalidateRect(w->hwnd, nullptr, TRUE);
}

void on_unmapped(unsigned long) {}

}  // namespace user

using user::Window;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = user::window(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) user::set_text(w, cs->lpszName);
      return TRUE;
    }
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_SETTEXT:
      return user::set_text(w, reinterpret_cast<LPCSTR>(lParam)) ? TRUE : FALSE;
    case WM_GETTEXT:
      return user::get_text(w, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessage(hwnd, WM_CLOSE, 0, 0);
          return 0;
        case SC_MOVE:
          if (w->xid && !w->is_child()) tinctra::start_keyboard_move(hwnd);
          return 0;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          return 0;
        case SC_KEYMENU:
          user::show_system_menu(user::top_level_of(hwnd));
          return 0;
      }
      return 0;
    case WM_RBUTTONUP:
      // A right click asks the window for its context menu, unless a window holds the
      // capture: a drag in progress (a probe) opens no menu, whichever button is
      // clicked, as a captured window on Windows shows none.
      if (!GetCapture()) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &at);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(at.x, at.y));
      }
      return 0;
    case WM_CONTEXTMENU:
      // A child without a menu of its own hands the request to its parent.
      if (w->is_child()) SendMessage(w->parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)))
        SendMessage(user::top_level_of(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCHAR:
      if (wParam == ' ' && (lParam & (LPARAM(1) << 29)))
        SendMessage(user::top_level_of(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');
      return 0;
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
      HBRUSH b = user::class_brush(w);
      if (!b) return 0;
      RECT r{0, 0, w->width(), w->height()};
      FillRect(reinterpret_cast<HDC>(wParam), &r, b);
      return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return user::ctl_color(msg, reinterpret_cast<HDC>(wParam));
    case WM_SETCURSOR:
      if (w->is_child() && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT && w->cls->wc.hCursor) {
        SetCursor(w->cls->wc.hCursor);
        return TRUE;
      }
      return FALSE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(hwnd, &ps))
        EndPaint(hwnd, &ps);
      else
        ValidateRect(hwnd, nullptr);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        HWND f = GetFocus();
        if (!f || !user::is_descendant(hwnd, f)) SetFocus(hwnd);
      }
      return 0;
    case WM_SETICON: {
      HICON* slot = wParam == ICON_BIG ? &w->icon_big : &w->icon_small;
      HICON old = *slot;
      *slot = reinterpret_cast<HICON>(lParam);
      if (w->xid && !w->is_child())
        x11::set_icons(w->xid, user::net_wm_icon(w->icon_big, w->icon_small));
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->icon_big : w->icon_small);
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(w->cls->wc.hIcon);
  }
  return 0;
}
