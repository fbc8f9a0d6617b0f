// The "Edit" class, single line (ES_LEFT, ES_CENTER, ES_RIGHT): the text with its caret
// and selection (edit_text.h holds the rules), drawn in the classic look with a sunken
// edge for WS_BORDER, scrolled sideways to keep the caret in view (ES_AUTOHSCROLL;
// without it the text must fit). ES_READONLY refuses typing, cut and paste but still
// selects and copies. Selecting with the mouse or Shift+arrows puts the selection on the
// X PRIMARY selection, Ctrl+C (and WM_COPY) on CLIPBOARD, so that a reading can be
// pasted into any other program. The caret exists only while the edit has the focus.
// A right click opens the edit's own menu (edit_menu.h); one step of typing, cutting,
// pasting or deleting can be undone, and undone again.
#include <algorithm>

#include "platform/api/extensions.h"
#include "platform/controls/control_common.h"
#include "platform/gdi/painter.h"
#include "platform/model/edit_menu.h"
#include "platform/model/edit_text.h"
#include "platform/model/utf8.h"

namespace controls {

namespace {

constexpr int kMargin = 1;  // pixels between the border and the text on either side

struct EditState {
  HWND hwnd = nullptr;
  EditText model;
  HFONT font = nullptr;
  size_t first_visible = 0;  // byte offset of the first character shown
  bool focused = false;
  bool tracking = false;  // selecting with the mouse
  bool caret_made = false;
  EditText undo;  // the text before the last change the user made
  bool can_undo = false;
  // The caret and selection (characters) last told to assistive tools.
  size_t told_caret = 0, told_start = 0, told_end = 0;
};

DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool read_only(HWND hwnd) { return (style_of(hwnd) & ES_READONLY) != 0; }

// A DC with the edit's font selected, for measuring outside WM_PAINT.
class MeasureDC {
 public:
  MeasureDC(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(GetDC(hwnd)) {
    if (dc_) old_ = SelectObject(dc_, control_font(font));
  }
  ~MeasureDC() {
    if (!dc_) return;
    SelectObject(dc_, old_);
    ReleaseDC(hwnd_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

int extent(HDC dc, const std::string& text, size_t from, size_t to) {
  if (!dc || to <= from) return 0;
  SIZE sz{};
  GetTextExtentPoint32(dc, text.data() + from, static_cast<int>(to - from), &sz);
  return sz.cx;
}

int line_height(HDC dc) {
  TEXTMETRIC tm{};
  if (dc && GetTextMetrics(dc, &tm)) return tm.tmHeight;
  return 13;
}

// The rectangle the text is laid out in.
RECT text_area(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int border = (style_of(hwnd) & WS_BORDER) ? 2 : 0;
  rc.left += border + kMargin;
  rc.right -= border + kMargin;
  rc.top += border;
  rc.bottom -= border;
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

int text_top(const RECT& area, int height) {
  int top = area.top + (area.bottom - area.top - height) / 2;
  return top < area.top ? area.top : top;
}

// Where the text starts: ES_CENTER and ES_RIGHT move a text that fits.
int text_left(HDC dc, EditState* s, const RECT& area) {
  DWORD align = style_of(s->hwnd) & (ES_CENTER | ES_RIGHT);
  if (!align || s->first_visible > 0) return area.left;
  const std::string& t = s->model.text();
  int room = (area.right - area.left) - extent(dc, t, 0, t.size());
  if (room <= 0) return area.left;
  return area.left + ((align & ES_RIGHT) ? room : room / 2);
}

// The caret's x in client coordinates for the current scroll.
int x_of(HDC dc, EditState* s, size_t offset, const RECT& area) {
  const std::string& t = s->model.text();
  int left = text_left(dc, s, area);
  if (offset < s->first_visible) return left - extent(dc, t, offset, s->first_visible);
  return left + extent(dc, t, s->first_visible, offset);
}

// The character boundary nearest to client x.
size_t hit(HDC dc, EditState* s, int x, const RECT& area) {
  const std::string& t = s->model.text();
  size_t best = s->first_visible;
  if (x <= area.left && s->first_visible > 0) return s->model.prev_boundary(s->first_visible);
  int best_d = 1 << 30;
  for (size_t i = s->first_visible;; i = s->model.next_boundary(i)) {
    int d = x_of(dc, s, i, area) - x;
    if (d < 0) d = -d;
    if (d < best_d) {
      best_d = d;
      best = i;
    }
    if (i >= t.size()) break;
  }
  return best;
}

// Scrolls so that the caret is inside the text area.
void keep_caret_visible(HWND hwnd, EditState* s) {
  size_t caret = s->model.caret();
  if (caret < s->first_visible) s->first_visible = caret;
  // The view at the start with the caret there (a text the program set): nothing to
  // measure.
  if (s->first_visible == 0 && caret == 0) return;
  MeasureDC m(hwnd, s->font);
  RECT area = text_area(hwnd);
  while (s->first_visible < caret && x_of(m.get(), s, caret, area) > area.right)
    s->first_visible = s->model.next_boundary(s->first_visible);
  // Show as much as fits when text was deleted at the end.
  while (s->first_visible > 0) {
    size_t prev = s->model.prev_boundary(s->first_visible);
    if (area.left + extent(m.get(), s->model.text(), prev, s->model.text().size()) > area.right)
      break;
    s->first_visible = prev;
  }
}

void place_caret(HWND hwnd, EditState* s) {
  if (!s->focused || !s->caret_made) return;
  MeasureDC m(hwnd, s->font);
  RECT area = text_area(hwnd);
  int h = line_height(m.get());
  SetCaretPos(x_of(m.get(), s, s->model.caret(), area), text_top(area, h));
}

// Assistive tools follow the caret and the selection a user moves; `force` tells the
// selection again when the focus comes or goes (an unfocused edit shows none).
void tell_caret(HWND hwnd, EditState* s, bool force = false) {
  const size_t caret = s->model.char_index(s->model.caret());
  const size_t a = s->model.char_index(s->model.sel_start());
  const size_t b = s->model.char_index(s->model.sel_end());
  if (caret != s->told_caret)
    NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd, OBJID_CARET, CHILDID_SELF);
  if (a != s->told_start || b != s->told_end || (force && a != b))
    NotifyWinEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED, hwnd, OBJID_CLIENT, CHILDID_SELF);
  s->told_caret = caret, s->told_start = a, s->told_end = b;
}

// `tell` false: the caret moved with a text the program set, which tells of itself.
void changed_view(HWND hwnd, EditState* s, bool tell = true) {
  keep_caret_visible(hwnd, s);
  place_caret(hwnd, s);
  InvalidateRect(hwnd, nullptr, FALSE);
  if (tell) {
    tell_caret(hwnd, s);
  } else {
    s->told_caret = s->model.char_index(s->model.caret());
    s->told_start = s->model.char_index(s->model.sel_start());
    s->told_end = s->model.char_index(s->model.sel_end());
  }
}

// EM_POSFROMCHAR: the client position of a character's top-left corner; -1 past the
// last character.
LRESULT pos_from_char(HWND hwnd, EditState* s, WPARAM index) {
  if (index >= s->model.char_count()) return -1;
  MeasureDC m(hwnd, s->font);
  RECT area = text_area(hwnd);
  int x = x_of(m.get(), s, s->model.byte_offset(index), area);
  int y = text_top(area, line_height(m.get()));
  return MAKELRESULT(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(y));
}

// After the user changed the text (from `before`, which Undo brings back): the window
// keeps the text others read, the parent hears of it.
void text_edited(HWND hwnd, EditState* s, const EditText& before) {
  s->undo = before;
  s->can_undo = true;
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->model.text().c_str()));
  changed_view(hwnd, s);
  notify_parent(hwnd, EN_UPDATE);
  notify_parent(hwnd, EN_CHANGE);
}

// Inserts `text` as typing or pasting does. Without ES_AUTOHSCROLL the text must fit
// in the box: what would not fit is refused with a beep.
bool insert_text(HWND hwnd, EditState* s, const std::string& text) {
  EditText before = s->model;
  if (!s->model.insert(text)) return false;
  if (!(style_of(hwnd) & ES_AUTOHSCROLL)) {
    MeasureDC m(hwnd, s->font);
    RECT area = text_area(hwnd);
    const std::string& t = s->model.text();
    if (extent(m.get(), t, 0, t.size()) > area.right - area.left) {
      s->model = before;
      MessageBeep(0);
      return false;
    }
  }
  text_edited(hwnd, s, before);
  return true;
}

// Selecting with the mouse or the keyboard offers the selection to other programs, as
// X programs do.
void offer_primary(EditState* s) {
  if (s->model.has_selection()) tinctra::set_selection_text(tinctra::kPrimary, s->model.selected());
}

void copy(HWND hwnd, EditState* s) {
  if (style_of(hwnd) & ES_PASSWORD) return;
  if (s->model.has_selection())
    tinctra::set_selection_text(tinctra::kClipboard, s->model.selected());
}

void paste(HWND hwnd, EditState* s) {
  if (read_only(hwnd) || !enabled(hwnd)) return;
  std::string text;
  if (!tinctra::get_selection_text(tinctra::kClipboard, &text)) return;
  insert_text(hwnd, s, text);
}

void cut(HWND hwnd, EditState* s) {
  if (read_only(hwnd) || !enabled(hwnd) || !s->model.has_selection()) return;
  copy(hwnd, s);
  EditText before = s->model;
  if (s->model.erase_selection()) text_edited(hwnd, s, before);
}

// Undo swaps the text with the one before the last change, so a second Undo redoes.
void undo(HWND hwnd, EditState* s) {
  if (read_only(hwnd) || !s->can_undo) return;
  EditText before = s->model;
  s->model = s->undo;
  text_edited(hwnd, s, before);
}

void paint(HWND hwnd, EditState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  if (s->focused && s->caret_made) HideCaret(hwnd);
  bool disabled = !enabled(hwnd);
  // An editable edit asks as an edit; a read-only or disabled one as a static.
  HBRUSH brush = (read_only(hwnd) || disabled)
                     ? request_colours(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE, COLOR_WINDOWTEXT)
                     : request_colours(hwnd, dc, WM_CTLCOLOREDIT, COLOR_WINDOW, COLOR_WINDOWTEXT);
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (style_of(hwnd) & WS_BORDER) gdi::draw_edge(dc, &rc, gdi::Edge::kSunken);
  FillRect(dc, &rc, brush);

  HGDIOBJ old_font = SelectObject(dc, control_font(s->font));
  if (disabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, OPAQUE);
  RECT area = text_area(hwnd);
  int h = line_height(dc);
  int top = text_top(area, h);
  const std::string& t = s->model.text();
  const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX;
  auto segment = [&](size_t from, size_t to, bool selected) {
    if (to <= from) return;
    RECT r{x_of(dc, s, from, area), top, area.right, top + h};
    if (r.left >= area.right) return;
    COLORREF old_text = 0, old_bk = 0;
    if (selected) {
      old_text = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      old_bk = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    }
    std::string part = t.substr(from, to - from);
    DrawText(dc, part.c_str(), static_cast<int>(part.size()), &r, format);
    if (selected) {
      SetTextColor(dc, old_text);
      SetBkColor(dc, old_bk);
    }
  };
  size_t start = s->first_visible;
  bool show_sel = s->model.has_selection() && (s->focused || (style_of(hwnd) & ES_NOHIDESEL));
  if (!show_sel) {
    segment(start, t.size(), false);
  } else {
    size_t a = std::max(start, s->model.sel_start());
    size_t b = std::max(start, s->model.sel_end());
    segment(start, a, false);
    segment(a, b, true);
    segment(b, t.size(), false);
  }
  SelectObject(dc, old_font);
  EndPaint(hwnd, &ps);
  if (s->focused && s->caret_made) ShowCaret(hwnd);
}

void on_set_focus(HWND hwnd, EditState* s) {
  s->focused = true;
  {
    MeasureDC m(hwnd, s->font);
    s->caret_made = CreateCaret(hwnd, nullptr, 1, line_height(m.get())) != FALSE;
  }
  place_caret(hwnd, s);
  if (s->caret_made) ShowCaret(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
  tell_caret(hwnd, s, !(style_of(hwnd) & ES_NOHIDESEL));
  // Last: the parent may move the focus on at once.
  notify_parent(hwnd, EN_SETFOCUS);
}

void on_kill_focus(HWND hwnd, EditState* s) {
  s->focused = false;
  if (s->tracking) {
    s->tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  if (s->caret_made) {
    DestroyCaret();
    s->caret_made = false;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  tell_caret(hwnd, s, !(style_of(hwnd) & ES_NOHIDESEL));
  notify_parent(hwnd, EN_KILLFOCUS);
}

bool key_down(HWND hwnd, EditState* s, WPARAM vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool control = GetKeyState(VK_CONTROL) < 0;
  using M = EditText::Motion;
  auto motion = [&](M m) {
    s->model.move(m, shift);
    changed_view(hwnd, s);
    if (shift) offer_primary(s);
  };
  switch (vk) {
    case VK_LEFT:
      motion(control ? M::kWordLeft : M::kLeft);
      return true;
    case VK_RIGHT:
      motion(control ? M::kWordRight : M::kRight);
      return true;
    case VK_HOME:
      motion(M::kHome);
      return true;
    case VK_END:
      motion(M::kEnd);
      return true;
    case VK_DELETE:
      if (shift) {
        cut(hwnd, s);
      } else if (!read_only(hwnd)) {
        EditText before = s->model;
        if (s->model.erase_forward()) text_edited(hwnd, s, before);
      }
      return true;
    case VK_INSERT:
      if (control) copy(hwnd, s);
      if (shift) paste(hwnd, s);
      return true;
    default:
      return false;
  }
}

void on_char(HWND hwnd, EditState* s, WPARAM ch) {
  switch (ch) {
    case 0x01:  // Ctrl+A
      s->model.select_all();
      changed_view(hwnd, s);
      offer_primary(s);
      return;
    case 0x03:  // Ctrl+C
      copy(hwnd, s);
      return;
    case 0x16:  // Ctrl+V
      paste(hwnd, s);
      return;
    case 0x18:  // Ctrl+X
      cut(hwnd, s);
      return;
    case 0x08:  // Backspace
      if (!read_only(hwnd)) {
        EditText before = s->model;
        if (s->model.erase_back()) text_edited(hwnd, s, before);
      }
      return;
    case 0x1A:  // Ctrl+Z
      undo(hwnd, s);
      return;
    default:
      break;
  }
  if (ch < 0x20 || ch == 0x7F) return;  // Tab, Enter, Escape belong to the dialog
  if (read_only(hwnd)) {
    MessageBeep(0);
    return;
  }
  std::string typed;
  user::append_utf8(typed, static_cast<uint32_t>(ch));
  insert_text(hwnd, s, typed);
}

// The edit's menu at screen point `at` (or, from the keyboard, at the middle of the
// edit). An edit whose parent moves the focus on at once (the dialog's swatch) opens
// none, so that nothing reaches it that typing could not.
void context_menu(HWND hwnd, EditState* s, LPARAM at_lparam) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (GetFocus() != hwnd) return;
  POINT at{GET_X_LPARAM(at_lparam), GET_Y_LPARAM(at_lparam)};
  if (at_lparam == -1) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    at = {rc.right / 2, rc.bottom / 2};
    ClientToScreen(hwnd, &at);
  }
  EditMenuState state;
  state.read_only = read_only(hwnd);
  state.password = (style_of(hwnd) & ES_PASSWORD) != 0;
  state.can_undo = s->can_undo;
  state.clipboard = tinctra::selection_available(tinctra::kClipboard);
  state.length = s->model.char_count();
  state.sel_start = s->model.char_index(s->model.sel_start());
  state.sel_end = s->model.char_index(s->model.sel_end());
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (const EditMenuItem& item : edit_menu_items(state)) {
    if (!item.command) {
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(menu, MF_STRING | (item.enabled ? 0 : MF_GRAYED), item.command, item.text);
    }
  }
  UINT command = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0,
                                                  GetAncestor(hwnd, GA_ROOT), nullptr));
  DestroyMenu(menu);
  if (!command || !IsWindow(hwnd)) return;
  if (command == EM_SETSEL) {
    s->model.select_all();
    changed_view(hwnd, s);
    offer_primary(s);
  } else {
    SendMessage(hwnd, command, 0, 0);
  }
}

}  // namespace

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCDESTROY) {
    destroy_state<EditState>(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  EditState* s = state_of<EditState>(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  s->hwnd = hwnd;
  // A new font moves the caret's height and the view; a program's text is no edit of
  // the user's: no undo, the view back at its start, and the parent told.
  auto after_font = [hwnd, s](LPARAM) {
    if (s->focused && s->caret_made) {
      DestroyCaret();
      MeasureDC m(hwnd, s->font);
      s->caret_made = CreateCaret(hwnd, nullptr, 1, line_height(m.get())) != FALSE;
      if (s->caret_made) ShowCaret(hwnd);
    }
    changed_view(hwnd, s);
  };
  auto after_text = [hwnd, s](const char* text) {
    s->model.set_text(text ? text : "");
    s->can_undo = false;
    s->first_visible = 0;
    changed_view(hwnd, s, false);
    notify_parent(hwnd, EN_UPDATE);
    notify_parent(hwnd, EN_CHANGE);
  };
  LRESULT common;
  if (handle_common(hwnd, msg, wParam, lParam, &s->font, after_font, after_text, &common))
    return common;
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->model.set_text(cs->lpszName);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_PAINT:
      paint(hwnd, s);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
      on_set_focus(hwnd, s);
      return 0;
    case WM_KILLFOCUS:
      on_kill_focus(hwnd, s);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (GetFocus() != hwnd) return 0;  // the parent moved the focus elsewhere
      MeasureDC m(hwnd, s->font);
      s->model.place(hit(m.get(), s, GET_X_LPARAM(lParam), text_area(hwnd)),
                     (wParam & MK_SHIFT) != 0);
      s->tracking = true;
      SetCapture(hwnd);
      changed_view(hwnd, s);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking) {
        MeasureDC m(hwnd, s->font);
        size_t at = hit(m.get(), s, GET_X_LPARAM(lParam), text_area(hwnd));
        if (at != s->model.caret()) {
          s->model.place(at, true);
          changed_view(hwnd, s);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        offer_primary(s);
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) return 0;
      MeasureDC m(hwnd, s->font);
      s->model.select_word(hit(m.get(), s, GET_X_LPARAM(lParam), text_area(hwnd)));
      changed_view(hwnd, s);
      offer_primary(s);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) s->tracking = false;
      return 0;
    case WM_KEYDOWN:
      if (key_down(hwnd, s, wParam)) return 0;
      break;
    case WM_CHAR:
      on_char(hwnd, s, wParam);
      return 0;
    case WM_COPY:
      copy(hwnd, s);
      return 0;
    case WM_CUT:
      cut(hwnd, s);
      return 0;
    case WM_PASTE:
      paste(hwnd, s);
      return 0;
    case WM_CLEAR:
      if (!read_only(hwnd)) {
        EditText before = s->model;
        if (s->model.erase_selection()) text_edited(hwnd, s, before);
      }
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      undo(hwnd, s);
      return s->can_undo ? TRUE : FALSE;
    case EM_CANUNDO:
      return s->can_undo ? TRUE : FALSE;
    case WM_CONTEXTMENU:
      context_menu(hwnd, s, lParam);
      return 0;
    case EM_GETSEL: {
      DWORD start = static_cast<DWORD>(s->model.char_index(s->model.sel_start()));
      DWORD end = static_cast<DWORD>(s->model.char_index(s->model.sel_end()));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      return MAKELRESULT(start > 0xFFFF ? 0xFFFF : start, end > 0xFFFF ? 0xFFFF : end);
    }
    case EM_SETSEL:
      s->model.set_selection_chars(static_cast<long>(static_cast<INT_PTR>(wParam)),
                                   static_cast<long>(lParam));
      changed_view(hwnd, s);
      return 0;
    case EM_POSFROMCHAR:
      return pos_from_char(hwnd, s, wParam);
    case EM_REPLACESEL: {
      const char* text = reinterpret_cast<const char*>(lParam);
      insert_text(hwnd, s, text ? text : "");
      return 0;
    }
    case EM_LIMITTEXT:
      s->model.limit_chars = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_SETREADONLY: {
      LONG style = GetWindowLong(hwnd, GWL_STYLE);
      style = wParam ? (style | ES_READONLY) : (style & ~ES_READONLY);
      SetWindowLong(hwnd, GWL_STYLE, style);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace controls
