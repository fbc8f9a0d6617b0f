// Shows a menu as a popup window of our own and runs it modally: TrackPopupMenu, and
// the system menu (the window manager owns the title bar and its own window menu, so
// ours opens at the top-left corner of the client area, from Alt+Space, Shift+F10, the
// Menu key or a right click on the dialog). The popup is an undecorated WS_POPUP, which
// the window core maps override-redirect; it holds the mouse capture while open (a
// pointer grab) and a keyboard grab, and its loop takes every key, so nothing else
// (not even the window manager's key bindings) reacts to input until it closes. The popup's window
// text lists its items, one per line, for other programs.
#include "platform/user/menu_popup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/api/extensions.h"
#include "platform/gdi/painter.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {
namespace {

constexpr const char kPopupClass[] = "#32768";
constexpr int kCheckArea = 18;  // room at the left for a check mark
constexpr int kRightMargin = 18;
constexpr int kShortcutGap = 24;
constexpr int kSeparatorHeight = 9;

struct Row {
  int top = 0, bottom = 0;
};

struct Track {
  std::vector<MenuItem> items;  // a copy: the menu may go while it is shown
  HWND popup = nullptr;
  HFONT font = nullptr;
  std::vector<Row> rows;
  int width = 0, height = 0;
  int shortcut_x = 0;
  int hot = -1;  // the highlighted item
  bool done = false;
  UINT_PTR chosen = 0;
};

Track* g_track = nullptr;  // one popup at a time, as on Windows

void invalidate(Track* t) { InvalidateRect(t->popup, nullptr, FALSE); }

int item_at(Track* t, int x, int y) {
  if (x < 0 || x >= t->width) return -1;
  for (size_t i = 0; i < t->rows.size(); ++i) {
    if (y >= t->rows[i].top && y < t->rows[i].bottom) return static_cast<int>(i);
  }
  return -1;
}

void paint(HWND hwnd, Track* t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT rc{0, 0, t->width, t->height};
  gdi::draw_edge(dc, &rc, gdi::Edge::kRaised);
  gdi::fill_face(dc, rc, COLOR_3DFACE);
  HGDIOBJ old_font = SelectObject(dc, t->font);
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < t->items.size(); ++i) {
    const MenuItem& item = t->items[i];
    const Row& row = t->rows[i];
    if (item.separator()) {
      RECT line{rc.left + 1, row.top, rc.right - 1, row.bottom};
      gdi::draw_edge(dc, &line, gdi::Edge::kEtched);
      continue;
    }
    bool hot = static_cast<int>(i) == t->hot;
    RECT cell{rc.left, row.top, rc.right, row.bottom};
    if (hot) gdi::fill_face(dc, cell, COLOR_HIGHLIGHT);
    std::string label, shortcut;
    split_item_text(item.text, &label, &shortcut);
    RECT text_rect{cell.left + kCheckArea, cell.top, cell.right - kRightMargin, cell.bottom};
    RECT short_rect{t->shortcut_x, cell.top, cell.right - kRightMargin, cell.bottom};
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    if (!item.enabled()) {
      if (hot) {
        SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
        DrawText(dc, label.c_str(), -1, &text_rect, format);
        DrawText(dc, shortcut.c_str(), -1, &short_rect, format | DT_NOPREFIX);
      } else {
        gdi::draw_label(dc, label.c_str(), text_rect, format, true);
        gdi::draw_label(dc, shortcut.c_str(), short_rect, format | DT_NOPREFIX, true);
      }
    } else {
      SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
      DrawText(dc, label.c_str(), -1, &text_rect, format);
      if (!shortcut.empty()) DrawText(dc, shortcut.c_str(), -1, &short_rect, format | DT_NOPREFIX);
    }
    if (item.flags & MF_CHECKED) {
      RECT mark{cell.left + 4, cell.top, cell.left + kCheckArea, cell.bottom};
      DrawText(dc, "\xE2\x9C\x93", -1, &mark, format | DT_NOPREFIX);  // a check mark
    }
  }
  SelectObject(dc, old_font);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Track* t = g_track && g_track->popup == hwnd ? g_track : nullptr;
  switch (msg) {
    case WM_PAINT:
      if (t) {
        paint(hwnd, t);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return 3;  // MA_NOACTIVATE: a menu never takes the activation
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void ensure_class() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS | CS_DBLCLKS;
  wc.lpfnWndProc = PopupProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kPopupClass;
  RegisterClass(&wc);
}

// The font menus use: the system's UI face at 9 points.
HFONT make_menu_font() {
  LOGFONT lf{};
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  lf.lfHeight = -MulDiv(9, dpi > 0 ? dpi : 96, 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  const char face[] = "ＭＳ Ｐゴシック";
  std::copy(face, face + sizeof face, lf.lfFaceName);
  return CreateFontIndirect(&lf);
}

void layout(Track* t) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = dc ? SelectObject(dc, t->font) : nullptr;
  TEXTMETRIC tm{};
  if (dc) GetTextMetrics(dc, &tm);
  int item_height = std::max<int>(tm.tmHeight + 6, 17);
  int label_w = 0, short_w = 0;
  auto width_of = [&](const std::string& s) {
    if (!dc || s.empty()) return 0;
    RECT r{0, 0, 0, 0};
    DrawText(dc, s.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    return static_cast<int>(r.right - r.left);
  };
  int y = 3;  // the raised edge and a pixel
  t->rows.clear();
  for (const MenuItem& item : t->items) {
    Row row;
    row.top = y;
    y += item.separator() ? kSeparatorHeight : item_height;
    row.bottom = y;
    t->rows.push_back(row);
    if (item.separator()) continue;
    std::string label, shortcut;
    split_item_text(item.text, &label, &shortcut);
    label_w = std::max(label_w, width_of(label));
    short_w = std::max(short_w, width_of(shortcut));
  }
  if (dc) {
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  t->shortcut_x = 2 + kCheckArea + label_w + (short_w ? kShortcutGap : 0);
  t->width = t->shortcut_x + short_w + kRightMargin + 2;
  t->height = y + 3;
}

std::string published_text(const std::vector<MenuItem>& items) {
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) s += '\n';
    s += items[i].text;  // a separator is an empty line
  }
  return s;
}

// The next item Up or Down reaches, skipping separators, wrapping.
int step(Track* t, int from, int dir) {
  int n = static_cast<int>(t->items.size());
  if (n == 0) return -1;
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = (i < 0) ? (dir > 0 ? 0 : n - 1) : ((i + dir) % n + n) % n;
    if (!t->items[i].separator()) return i;
  }
  return -1;
}

void choose(Track* t, int index) {
  if (index < 0 || index >= static_cast<int>(t->items.size())) return;
  const MenuItem& item = t->items[index];
  if (!item.enabled() || (item.flags & MF_POPUP)) return;
  t->chosen = item.id;
  t->done = true;
}

int mnemonic_index(Track* t, uint32_t ch) {
  if (ch == 0 || ch > 0x7F) return -1;
  int want = (ch >= 'A' && ch <= 'Z') ? static_cast<int>(ch - 'A' + 'a') : static_cast<int>(ch);
  int found = -1;
  for (size_t i = 0; i < t->items.size(); ++i) {
    const std::string& text = t->items[i].text;
    for (size_t k = 0; k + 1 < text.size() && text[k] != '\t'; ++k) {
      if (text[k] != '&') continue;
      if (text[k + 1] == '&') {
        ++k;
        continue;
      }
      int c = static_cast<unsigned char>(text[k + 1]);
      if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
      if (c == want && found < 0) found = static_cast<int>(i);
      break;
    }
  }
  return found;
}

void set_hot(Track* t, int index) {
  if (t->hot == index) return;
  t->hot = index;
  invalidate(t);
  if (index >= 0) NotifyWinEvent(EVENT_OBJECT_FOCUS, t->popup, OBJID_CLIENT, index + 1);
}

void handle_message(Track* t, const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      switch (m.wParam) {
        case VK_UP:
          set_hot(t, step(t, t->hot, -1));
          return;
        case VK_DOWN:
          set_hot(t, step(t, t->hot, +1));
          return;
        case VK_HOME:
          set_hot(t, step(t, -1, +1));
          return;
        case VK_END:
          set_hot(t, step(t, -1, -1));
          return;
        case VK_RETURN:
          choose(t, t->hot);
          return;
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10:
          t->done = true;
          return;
        default:
          break;
      }
      {
        MSG copy = m;
        TranslateMessage(&copy);  // makes the WM_CHAR of a mnemonic
      }
      return;
    case WM_CHAR:
    case WM_SYSCHAR: {
      int i = mnemonic_index(t, static_cast<uint32_t>(m.wParam));
      if (i >= 0) {
        set_hot(t, i);
        choose(t, i);
      }
      return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      if (m.hwnd != t->popup) MapWindowPoints(m.hwnd, t->popup, &p, 1);
      int i = item_at(t, p.x, p.y);
      bool inside = p.x >= 0 && p.y >= 0 && p.x < t->width && p.y < t->height;
      if (m.message == WM_MOUSEMOVE) {
        if (inside) set_hot(t, i >= 0 && !t->items[i].separator() ? i : -1);
      } else if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP) {
        if (i >= 0) choose(t, i);
      } else if (!inside) {
        t->done = true;  // a press outside closes the menu; the press is not passed on
      }
      return;
    }
    case WM_CAPTURECHANGED:
      if (m.hwnd == t->popup) t->done = true;
      return;
    default:
      DispatchMessage(&m);
      return;
  }
}

// Runs `handle` as a popup at screen point (x, y); returns the chosen command or 0.
UINT_PTR track(HMENU handle, int x, int y, HWND owner) {
  Menu* m = menu(handle);
  if (!m || g_track || m->items.empty()) return 0;
  ensure_class();
  Track t;
  t.items = m->items;
  t.font = make_menu_font();
  layout(&t);

  // Kept on the monitor the point is on.
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfo(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &mi)) {
    if (x + t.width > mi.rcWork.right) x = mi.rcWork.right - t.width;
    if (y + t.height > mi.rcWork.bottom) y = mi.rcWork.bottom - t.height;
    if (x < mi.rcWork.left) x = mi.rcWork.left;
    if (y < mi.rcWork.top) y = mi.rcWork.top;
  }
  t.popup = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPopupClass, "", WS_POPUP, x, y,
                           t.width, t.height, owner, nullptr, nullptr, nullptr);
  if (!t.popup) {
    if (t.font) DeleteObject(t.font);
    return 0;
  }
  g_track = &t;
  SetWindowText(t.popup, published_text(t.items).c_str());
  ShowWindow(t.popup, SW_SHOWNA);
  UpdateWindow(t.popup);
  SetCapture(t.popup);
  // As on Windows, an open menu has the keyboard. The grab may fail (another program
  // holds the keyboard): the loop still takes every key we are given.
  Window* pw = window(t.popup);
  bool keyboard_grabbed = pw && pw->xid && x11::grab_keyboard(pw->xid);
  NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, t.popup, OBJID_CLIENT, CHILDID_SELF);

  // A menu closes when its window loses the activation (another program is chosen).
  HWND active_at_start = GetForegroundWindow();
  const bool watch_activation = owner && active_at_start == GetAncestor(owner, GA_ROOT);
  while (!t.done) {
    MSG msg;
    if (watch_activation && GetForegroundWindow() != active_at_start) break;
    if (owner && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      SendMessage(owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(t.popup));
      if (t.done || !IsWindow(t.popup)) break;
    }
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!IsWindow(t.popup) || (owner && !IsWindow(owner))) break;
    handle_message(&t, msg);
  }
  if (IsWindow(t.popup))
    NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, t.popup, OBJID_CLIENT, CHILDID_SELF);
  g_track = nullptr;
  if (keyboard_grabbed) {
    x11::ungrab_keyboard();
    x11::flush();
  }
  if (GetCapture() == t.popup) ReleaseCapture();
  if (IsWindow(t.popup)) DestroyWindow(t.popup);
  if (t.font) DeleteObject(t.font);
  return t.done ? t.chosen : 0;
}

}  // namespace

const std::vector<MenuItem>* popup_items(HWND popup, int* hot) {
  if (!g_track || !popup || g_track->popup != popup) return nullptr;
  if (hot) *hot = g_track->hot;
  return &g_track->items;
}

RECT popup_item_rect(HWND popup, int index) {
  if (!popup_items(popup, nullptr) || index < 0 || index >= static_cast<int>(g_track->rows.size()))
    return RECT{};
  const Row& r = g_track->rows[static_cast<size_t>(index)];
  return RECT{2, r.top, g_track->width - 2, r.bottom};
}

void show_system_menu(HWND top_level) {
  if (!IsWindow(top_level) || !IsWindowEnabled(top_level)) return;
  HMENU m = GetSystemMenu(top_level, FALSE);
  if (!m) return;
  SendMessage(top_level, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m), MAKELPARAM(0, TRUE));
  POINT at{0, 0};
  ClientToScreen(top_level, &at);
  UINT_PTR id = track(m, at.x, at.y, top_level);
  if (id && IsWindow(top_level)) PostMessage(top_level, WM_SYSCOMMAND, id, MAKELPARAM(at.x, at.y));
}

}  // namespace user

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  if (!user::menu(menu)) return FALSE;
  UINT_PTR id = user::track(menu, x, y, hwnd);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  if (id && hwnd && !(flags & TPM_NONOTIFY)) PostMessage(hwnd, WM_COMMAND, id, 0);
  return TRUE;
}
