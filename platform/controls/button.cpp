// The "Button" class: push buttons and default push buttons in the classic look.
// Behaviour apart from looks: a press highlights the button and captures the mouse, a
// move tracks whether the pointer is still over it, and the release clicks only when
// it comes inside; Space pushes on key-down and clicks on key-up; BM_CLICK is a whole
// press and release. The click is WM_COMMAND BN_CLICKED to the parent.
#include "platform/controls/control_common.h"
#include "platform/gdi/painter.h"
#include "platform/user/dialog.h"

namespace controls {

namespace {

struct ButtonState {
  bool pushed = false;    // drawn pushed in
  bool tracking = false;  // the left button went down on us and we hold the capture
  bool space = false;     // Space is down
  bool focused = false;
  HFONT font = nullptr;
};

bool is_default(HWND hwnd) {
  return (GetWindowLong(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

bool inside(HWND hwnd, LPARAM lParam) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

void set_pushed(HWND hwnd, ButtonState* s, bool pushed) {
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void click(HWND hwnd) {
  if (!enabled(hwnd)) return;
  notify_parent(hwnd, BN_CLICKED);
}

// Ends a press: returns whether it was one that should click.
bool release(HWND hwnd, ButtonState* s, bool inside_now) {
  bool was = s->tracking || s->space;
  bool clicks = was && s->pushed && inside_now;
  s->space = false;
  if (s->tracking) {
    s->tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  set_pushed(hwnd, s, false);
  return clicks;
}

void paint(HWND hwnd, ButtonState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  // Push buttons ask, but paint their face in the system colours whatever the answer.
  request_colours(hwnd, dc, WM_CTLCOLORBTN, COLOR_3DFACE, COLOR_BTNTEXT);
  RECT rc;
  GetClientRect(hwnd, &rc);
  RECT outer = rc;
  // The heavier border marks the default button, and a focused push button (which is
  // the default while it has the focus).
  bool heavy = is_default(hwnd) || s->focused;
  if (heavy) gdi::draw_edge(dc, &rc, gdi::Edge::kFrame);
  if (s->pushed) {
    gdi::draw_edge(dc, &rc, gdi::Edge::kPressed);
  } else {
    gdi::draw_edge(dc, &rc, gdi::Edge::kRaised);
  }
  gdi::fill_face(dc, rc, COLOR_3DFACE);

  HGDIOBJ old_font = SelectObject(dc, control_font(s->font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  std::string text = window_text(hwnd);
  RECT tr = rc;
  if (s->pushed) gdi::offset_rect(&tr, 1, 1);
  gdi::draw_label(dc, text.c_str(), tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE, !enabled(hwnd));
  if (s->focused) {
    RECT fr{outer.left + 4, outer.top + 4, outer.right - 4, outer.bottom - 4};
    if (s->pushed) gdi::offset_rect(&fr, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    gdi::draw_focus(dc, fr);
  }
  SelectObject(dc, old_font);
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCDESTROY) {
    destroy_state<ButtonState>(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  ButtonState* s = state_of<ButtonState>(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  LRESULT common;
  if (handle_common(hwnd, msg, wParam, lParam, &s->font, repaint_if_asked(hwnd), repaint_text(hwnd),
                    &common))
    return common;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_BUTTON | (is_default(hwnd) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_PAINT:
      paint(hwnd, s);
      return 0;
    case WM_ENABLE:
      if (!wParam) release(hwnd, s, false);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // a push button takes a double-click as another press
      if (GetFocus() != hwnd) SetFocus(hwnd);
      s->tracking = true;
      SetCapture(hwnd);
      set_pushed(hwnd, s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking) set_pushed(hwnd, s, inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        bool in = inside(hwnd, lParam);
        if (release(hwnd, s, in)) click(hwnd);
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (s->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
        s->tracking = false;
        if (!s->space) set_pushed(hwnd, s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && !(lParam & 0x40000000)) {  // not an auto-repeat
        s->space = true;
        set_pushed(hwnd, s, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE && s->space) {
        if (release(hwnd, s, true)) click(hwnd);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == ' ') return 0;  // Space is handled on its key messages
      break;
    case WM_SETFOCUS:
      s->focused = true;
      // In a dialog the heavy border comes to the focused push button, however the
      // focus came (a click too, not only Tab).
      user::update_default_button(GetParent(hwnd), hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      if (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY) notify_parent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // Losing the focus in the middle of a press ends it without a click.
      release(hwnd, s, false);
      {
        // Focus going to something other than a push button gives the border back to
        // the default button.
        HWND to = reinterpret_cast<HWND>(wParam);
        HWND parent = GetParent(hwnd);
        if (!to || user::dialog_child_of(parent, to) != to ||
            !(SendMessage(to, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
          user::update_default_button(parent, to);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      if (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY) notify_parent(hwnd, BN_KILLFOCUS);
      return 0;
    case BM_CLICK:
      if (!enabled(hwnd)) return 0;
      set_pushed(hwnd, s, true);
      set_pushed(hwnd, s, false);
      click(hwnd);
      return 0;
    case BM_SETSTYLE: {
      LONG style = GetWindowLong(hwnd, GWL_STYLE);
      LONG updated = (style & ~0xFFFF) | (static_cast<LONG>(wParam) & 0xFFFF);
      if (updated != style) {
        SetWindowLong(hwnd, GWL_STYLE, updated);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case BM_GETSTATE:
      return (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      set_pushed(hwnd, s, wParam != 0);
      return 0;
    case BM_GETCHECK:
      return 0;
    case BM_SETCHECK:
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace controls
