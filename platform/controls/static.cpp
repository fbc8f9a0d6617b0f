// The "Static" class: text labels (SS_LEFT, SS_CENTER, SS_RIGHT with word wrap,
// SS_CENTERIMAGE for one line centred vertically, '&' mnemonics unless SS_NOPREFIX),
// icons (SS_ICON: the control takes the icon's size), filled and framed rectangles,
// and the half-sunken border of SS_SUNKEN. A static never takes the focus; without
// SS_NOTIFY it is transparent to the mouse, with it a press sends STN_CLICKED.
#include "platform/controls/control_common.h"
#include "platform/gdi/painter.h"

namespace controls {

namespace {

struct StaticState {
  HFONT font = nullptr;
  HICON icon = nullptr;
};

DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
DWORD kind_of(HWND hwnd) { return style_of(hwnd) & SS_TYPEMASK; }

int border_width(HWND hwnd) { return (style_of(hwnd) & SS_SUNKEN) ? 1 : 0; }

// An icon static takes the icon's size (the template's width and height do not count),
// its border added, since our child windows paint their borders inside.
void fit_to_icon(HWND hwnd) {
  if (style_of(hwnd) & SS_REALSIZEIMAGE) return;
  int b = border_width(hwnd);
  SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXICON) + 2 * b,
               GetSystemMetrics(SM_CYICON) + 2 * b, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

UINT static_text_format(DWORD style) {
  UINT f = DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER:
      f |= DT_CENTER | DT_WORDBREAK;
      break;
    case SS_RIGHT:
      f |= DT_RIGHT | DT_WORDBREAK;
      break;
    case SS_SIMPLE:
      f |= DT_LEFT | DT_SINGLELINE;
      break;
    case SS_LEFTNOWORDWRAP:
      f |= DT_LEFT;
      break;
    default:
      f |= DT_LEFT | DT_WORDBREAK;
      break;
  }
  if (style & SS_CENTERIMAGE) {
    f &= ~DT_WORDBREAK;
    f |= DT_SINGLELINE | DT_VCENTER;
  }
  if (style & SS_NOPREFIX) f |= DT_NOPREFIX;
  return f;
}

namespace {

void paint(HWND hwnd, StaticState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  const DWORD style = style_of(hwnd);
  const DWORD kind = style & SS_TYPEMASK;
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (style & SS_SUNKEN) gdi::draw_edge(dc, &rc, gdi::Edge::kHalfSunken);

  switch (kind) {
    case SS_BLACKRECT:
      gdi::fill_face(dc, rc, COLOR_WINDOWFRAME);
      break;
    case SS_GRAYRECT:
      gdi::fill_face(dc, rc, COLOR_3DSHADOW);
      break;
    case SS_WHITERECT:
      gdi::fill_face(dc, rc, COLOR_WINDOW);
      break;
    case SS_BLACKFRAME: {
      HBRUSH brush = request_colours(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE, COLOR_WINDOWTEXT);
      FillRect(dc, &rc, brush);
      gdi::draw_edge(dc, &rc, gdi::Edge::kFrame);
      break;
    }
    case SS_ICON: {
      HBRUSH brush = request_colours(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE, COLOR_WINDOWTEXT);
      FillRect(dc, &rc, brush);
      if (s->icon) {
        int x = rc.left, y = rc.top;
        if (style & SS_CENTERIMAGE) {
          x += (rc.right - rc.left - GetSystemMetrics(SM_CXICON)) / 2;
          y += (rc.bottom - rc.top - GetSystemMetrics(SM_CYICON)) / 2;
        }
        DrawIcon(dc, x, y, s->icon);
      }
      break;
    }
    default: {
      HBRUSH brush = request_colours(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE, COLOR_WINDOWTEXT);
      FillRect(dc, &rc, brush);
      HGDIOBJ old_font = SelectObject(dc, control_font(s->font));
      // The answer's background colour fills behind the letters, so a label whose
      // brush and background agree is one colour to its edges.
      SetBkMode(dc, OPAQUE);
      bool disabled = !enabled(hwnd);
      if (disabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      std::string text = window_text(hwnd);
      if (!text.empty()) DrawText(dc, text.c_str(), -1, &rc, static_text_format(style));
      SelectObject(dc, old_font);
      break;
    }
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCDESTROY) {
    destroy_state<StaticState>(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  StaticState* s = state_of<StaticState>(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  LRESULT common;
  if (handle_common(hwnd, msg, wParam, lParam, &s->font, repaint_if_asked(hwnd), repaint_text(hwnd),
                    &common))
    return common;
  switch (msg) {
    case WM_CREATE:
      if (kind_of(hwnd) == SS_ICON) fit_to_icon(hwnd);
      return 0;
    case WM_NCHITTEST:
      return (style_of(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_PAINT:
      paint(hwnd, s);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      if (style_of(hwnd) & SS_NOTIFY) notify_parent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style_of(hwnd) & SS_NOTIFY) notify_parent(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETICON: {
      HICON old = s->icon;
      s->icon = reinterpret_cast<HICON>(wParam);
      if (kind_of(hwnd) == SS_ICON) fit_to_icon(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(s->icon);
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace controls
