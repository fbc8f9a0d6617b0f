// The dialog keyboard interface, IsDialogMessage: Tab and Shift+Tab among the tab
// stops, the arrow keys within a group, Enter for the default push button, Escape for
// Cancel, mnemonics (Alt+letter, or the bare letter where the focus does not want
// characters), and the keys that open the system menu (Shift+F10, the Menu key). A
// control that asks for a key through WM_GETDLGCODE gets it instead. F1 is not ours:
// it goes on to the focused window like any other key.
#include <cctype>
#include <string>
#include <vector>

#include "platform/model/dialog_nav.h"
#include "platform/user/dialog.h"
#include "platform/user/menu_popup.h"

namespace user {
namespace {

std::string text_of(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  if (n <= 0) return std::string();
  std::string s(n + 1, '\0');
  int got = GetWindowText(hwnd, &s[0], n + 1);
  s.resize(got > 0 ? got : 0);
  return s;
}

// The mnemonic of a text: the character after a single '&', lower-cased (ASCII).
int mnemonic_of(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return std::tolower(static_cast<unsigned char>(text[i + 1]));
  }
  return 0;
}

// Visible and enabled by the control's own bits (its dialog may be hidden or disabled).
bool usable(HWND c) {
  LONG style = GetWindowLong(c, GWL_STYLE);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Alt+letter or a bare letter: true when a control took it.
bool mnemonic(HWND dlg, WPARAM ch) {
  if (ch == 0 || ch > 0x7F) return false;
  int want = std::tolower(static_cast<int>(ch));
  std::vector<HWND> matches;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_STATIC) && (GetWindowLong(c, GWL_STYLE) & SS_NOPREFIX)) continue;
    if ((code & DLGC_STATIC) && (GetWindowLong(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
    if (!(GetWindowLong(c, GWL_STYLE) & WS_VISIBLE)) continue;
    if (mnemonic_of(text_of(c)) == want) matches.push_back(c);
  }
  if (matches.empty()) return false;
  HWND c = matches.front();
  LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
  if (code & DLGC_STATIC) {
    // A label hands the focus to the next tab stop after it.
    HWND next = GetNextDlgTabItem(dlg, c, FALSE);
    if (next) set_dialog_focus(dlg, next);
    return true;
  }
  if (!IsWindowEnabled(c)) return true;
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    if (matches.size() == 1 || (code & DLGC_DEFPUSHBUTTON)) {
      SendMessage(c, BM_CLICK, 0, 0);
    } else {
      set_dialog_focus(dlg, c);
    }
    return true;
  }
  set_dialog_focus(dlg, c);
  return true;
}

// Enter: the focused push button, else the default button, else IDOK.
void press_default(HWND dlg, HWND focus) {
  HWND button = nullptr;
  int id = IDOK;
  if (focus && dialog_child_of(dlg, focus) == focus &&
      (SendMessage(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    button = focus;
    id = GetDlgCtrlID(focus);
  } else {
    LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
    button = GetDlgItem(dlg, id);
  }
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void arrow(HWND dlg, HWND focus, bool previous) {
  HWND from = focus ? dialog_child_of(dlg, focus) : nullptr;
  if (!from) return;
  std::vector<HWND> children;
  std::vector<NavItem> items;
  int current = -1;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    NavItem n;
    n.usable = usable(c);
    LONG style = GetWindowLong(c, GWL_STYLE);
    n.tabstop = (style & WS_TABSTOP) != 0;
    n.group = (style & WS_GROUP) != 0;
    n.is_static = (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) != 0;
    if (c == from) current = static_cast<int>(children.size());
    children.push_back(c);
    items.push_back(n);
  }
  if (current < 0) return;
  int next = next_group_item(items, current, previous);
  if (next >= 0 && next != current) set_dialog_focus(dlg, children[next]);
}

}  // namespace
}  // namespace user

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
  if (!dialog || !msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  HWND target = msg->hwnd;
  HWND focus = GetFocus();
  if (focus && focus != dialog && !IsChild(dialog, focus)) focus = nullptr;

  switch (msg->message) {
    case WM_KEYDOWN: {
      LRESULT code = SendMessage(target, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
      if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) break;
      bool shift = GetKeyState(VK_SHIFT) < 0;
      bool control = GetKeyState(VK_CONTROL) < 0;
      switch (msg->wParam) {
        case VK_TAB: {
          if ((code & DLGC_WANTTAB) || control) break;
          HWND next = GetNextDlgTabItem(dialog, focus, shift);
          if (next) user::set_dialog_focus(dialog, next);
          return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (code & DLGC_WANTARROWS) break;
          user::arrow(dialog, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
          return TRUE;
        case VK_RETURN:
          user::press_default(dialog, focus);
          return TRUE;
        case VK_ESCAPE:
          SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
          return TRUE;
        case VK_APPS:
          user::show_system_menu(GetAncestor(dialog, GA_ROOT));
          return TRUE;
        case VK_F10:
          if (shift) {
            user::show_system_menu(GetAncestor(dialog, GA_ROOT));
            return TRUE;
          }
          break;
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      LRESULT code = SendMessage(target, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
      if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) break;
      // The characters of keys handled above.
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) {
        if (msg->wParam == '\t' && (code & DLGC_WANTTAB)) break;
        return TRUE;
      }
      if (!(code & DLGC_WANTCHARS) && user::mnemonic(dialog, msg->wParam)) return TRUE;
      break;
    }
    case WM_SYSKEYDOWN:
      // F10 is a system key: Shift+F10 opens the system menu, as the Menu key does.
      if (msg->wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
        user::show_system_menu(GetAncestor(dialog, GA_ROOT));
        return TRUE;
      }
      break;
    case WM_SYSCHAR:
      if (msg->wParam != ' ' && user::mnemonic(dialog, msg->wParam)) return TRUE;
      break;
    default:
      break;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}
