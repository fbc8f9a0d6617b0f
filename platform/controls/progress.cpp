// The "msctls_progress32" class: a bar that fills from the left in proportion to its
// position, solid with PBS_SMOOTH, in blocks otherwise, in the highlight colour unless
// PBM_SETBARCOLOR says otherwise. It shows no text; WS_BORDER gives it the classic
// sunken border, a thin half-sunken line otherwise.
#include "platform/controls/control_common.h"
#include "platform/gdi/painter.h"
#include "platform/model/progress_state.h"

namespace controls {

namespace {

COLORREF resolve(COLORREF c, int index) {
  return c == static_cast<COLORREF>(CLR_DEFAULT) ? GetSysColor(index) : (c & 0x00FFFFFF);
}

void paint(HWND hwnd, ProgressState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool border = (GetWindowLong(hwnd, GWL_STYLE) & WS_BORDER) != 0;
  gdi::draw_edge(dc, &rc, border ? gdi::Edge::kSunken : gdi::Edge::kHalfSunken);
  if (s->background == static_cast<COLORREF>(CLR_DEFAULT)) {
    gdi::fill_face(dc, rc, COLOR_3DFACE);
  } else {
    gdi::fill_colour(dc, rc, s->background & 0x00FFFFFF);
  }
  RECT inner{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
  int width = s->fill_width(inner.right - inner.left);
  COLORREF bar = resolve(s->bar, COLOR_HIGHLIGHT);
  if (GetWindowLong(hwnd, GWL_STYLE) & PBS_SMOOTH) {
    gdi::fill_colour(dc, RECT{inner.left, inner.top, inner.left + width, inner.bottom}, bar);
  } else {
    // Blocks two thirds as wide as the bar is high, with a gap of two pixels.
    int block = (inner.bottom - inner.top) * 2 / 3;
    if (block < 2) block = 2;
    HBRUSH b = CreateSolidBrush(bar);
    for (int x = inner.left; x < inner.left + width; x += block + 2) {
      int right = x + block;
      if (right > inner.right) right = inner.right;
      RECT r{x, inner.top, right, inner.bottom};
      FillRect(dc, &r, b);
    }
    DeleteObject(b);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK progress_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCDESTROY) {
    destroy_state<ProgressState>(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  ProgressState* s = state_of<ProgressState>(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  // No font: WM_SETFONT and WM_GETFONT go to DefWindowProc. The text is kept, never
  // shown.
  LRESULT common;
  if (handle_common(
          hwnd, msg, wParam, lParam, nullptr, [](LPARAM) {}, [](const char*) {}, &common))
    return common;
  auto changed = [hwnd] { InvalidateRect(hwnd, nullptr, FALSE); };
  auto moved = [hwnd] {
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
  };
  switch (msg) {
    case WM_PAINT:
      paint(hwnd, s);
      return 0;
    case PBM_SETRANGE: {
      LRESULT old = s->set_range16(lParam);
      changed();
      return old;
    }
    case PBM_SETRANGE32: {
      LRESULT old = s->set_range32(static_cast<int>(wParam), static_cast<int>(lParam));
      changed();
      return old;
    }
    case PBM_GETRANGE: {
      // wParam TRUE asks for the low bound, FALSE for the high; lParam may point to a
      // pair {low, high} of ints (PBRANGE).
      if (lParam) {
        int* pair = reinterpret_cast<int*>(lParam);
        pair[0] = s->low;
        pair[1] = s->high;
      }
      return wParam ? s->low : s->high;
    }
    case PBM_SETPOS: {
      int old = s->set_pos(static_cast<int>(static_cast<INT_PTR>(wParam)));
      if (old != s->pos) moved();
      return old;
    }
    case PBM_DELTAPOS: {
      int old = s->set_pos(s->pos + static_cast<int>(static_cast<INT_PTR>(wParam)));
      if (old != s->pos) moved();
      return old;
    }
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = static_cast<int>(static_cast<INT_PTR>(wParam));
      return old;
    }
    case PBM_STEPIT: {
      int old = s->pos;
      int next = s->pos + s->step;
      if (next > s->high) next = s->low + (next - s->high);  // wraps, as Windows does
      s->set_pos(next);
      if (old != s->pos) moved();
      return old;
    }
    case PBM_GETPOS:
      return static_cast<UINT>(s->pos);
    case PBM_SETBARCOLOR: {
      COLORREF old = s->bar;
      s->bar = static_cast<COLORREF>(lParam);
      if (old != s->bar) changed();
      return old;
    }
    case PBM_SETBKCOLOR: {
      COLORREF old = s->background;
      s->background = static_cast<COLORREF>(lParam);
      if (old != s->background) changed();
      return old;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace controls
