// The dialog manager: dialogs built from DIALOG and DIALOGEX templates
// (CreateDialogIndirectParam, CreateDialogParam, DialogBoxParam), the dialog class's
// procedure DefDlgProc, EndDialog and the small helpers around them. A dialog is laid
// out in dialog units of its template's font (dialog_units.h), gets WM_SETFONT for
// itself and every control, and WM_INITDIALOG before it is shown. X-free: everything
// goes through the API.
#include "platform/user/dialog.h"

#include <strings.h>

#include <cstring>
#include <map>

#include "platform/api/extensions.h"
#include "platform/model/dialog_nav.h"
#include "platform/model/resource_loader.h"
#include "platform/user/menu_popup.h"

namespace user {

namespace {

std::map<HWND, DialogState>& states() {
  static auto* m = new std::map<HWND, DialogState>();  // never destroyed: used until exit
  return *m;
}

bool is_push_button(HWND hwnd) {
  if (!hwnd) return false;
  LRESULT code = SendMessage(hwnd, WM_GETDLGCODE, 0, 0);
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

void set_button_style(HWND button, DWORD type) {
  LONG style = GetWindowLong(button, GWL_STYLE);
  if (static_cast<DWORD>(style & BS_TYPEMASK) == type) return;
  SendMessage(button, BM_SETSTYLE, (style & 0xFFF0 & ~BS_TYPEMASK) | type, TRUE);
}

}  // namespace

// Messages whose dialog procedure result is the answer itself, not a handled flag.
bool returns_value(UINT msg) {
  switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
      return true;
    default:
      return false;
  }
}

namespace {

void copy_face(LOGFONT* lf, const std::string& face) {
  size_t n = face.size();
  if (n >= sizeof lf->lfFaceName) {
    n = sizeof lf->lfFaceName - 1;
    while (n > 0 && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80) --n;  // whole characters
  }
  std::memcpy(lf->lfFaceName, face.data(), n);
  lf->lfFaceName[n] = 0;
}

int screen_dpi() {
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

const char* class_name_of(const TemplateName& n, std::string* storage) {
  if (n.is_ordinal) {
    const char* predefined = predefined_class_name(n.ordinal);
    if (predefined) return predefined;
    return MAKEINTRESOURCE(n.ordinal);  // a registered class atom
  }
  *storage = n.text;
  return storage->c_str();
}

// The first control WM_INITDIALOG names: the first usable tab stop, else the first
// control.
HWND first_control(HWND dialog) {
  HWND tab = GetNextDlgTabItem(dialog, nullptr, FALSE);
  return tab ? tab : GetWindow(dialog, GW_CHILD);
}

}  // namespace

DialogState* dialog_state(HWND dialog) {
  if (!IsWindow(dialog)) return nullptr;
  return &states()[dialog];
}

DialogState* existing_dialog_state(HWND dialog) {
  auto& m = states();
  auto it = m.find(dialog);
  return it != m.end() && IsWindow(dialog) ? &it->second : nullptr;
}

HWND dialog_child_of(HWND dialog, HWND hwnd) {
  while (hwnd && hwnd != dialog) {
    HWND parent = GetParent(hwnd);
    if (parent == dialog) return hwnd;
    if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return nullptr;
    hwnd = parent;
  }
  return nullptr;
}

void update_default_button(HWND dialog, HWND new_focus) {
  DialogState* s = existing_dialog_state(dialog);
  if (!s) return;
  HWND def = s->default_id ? GetDlgItem(dialog, s->default_id) : nullptr;
  bool focus_is_button =
      new_focus && dialog_child_of(dialog, new_focus) == new_focus && is_push_button(new_focus);
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!is_push_button(c)) continue;
    bool heavy = focus_is_button ? (c == new_focus) : (c == def);
    set_button_style(c, heavy ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  }
}

void set_dialog_focus(HWND dialog, HWND control) {
  if (!control) return;
  if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessage(control, EM_SETSEL, 0, -1);
  update_default_button(dialog, control);
  if (DialogState* s = existing_dialog_state(dialog)) s->saved_focus = control;
  SetFocus(control);
}

BaseUnits measure_base_units(HFONT font) {
  BaseUnits u{8, 16};
  HDC dc = GetDC(nullptr);
  if (!dc) return u;
  HGDIOBJ old = SelectObject(dc, font);
  SIZE sz{};
  TEXTMETRIC tm{};
  if (GetTextExtentPoint32(dc, kAverageWidthLetters, 52, &sz) && GetTextMetrics(dc, &tm))
    u = base_units_from_metrics(sz.cx, tm.tmHeight);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return u;
}

BaseUnits system_base_units() {
  static BaseUnits units{0, 0};
  if (units.x == 0) units = measure_base_units(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  return units;
}

HWND create_dialog(HINSTANCE instance, const DialogTemplateData& t, HWND parent, DLGPROC proc,
                   LPARAM init_param) {
  DWORD style = t.style;
  DWORD ex_style = t.ex_style;
  if (style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;

  // The font and the units everything is laid out in.
  HFONT font = nullptr;
  BaseUnits units = system_base_units();
  if (t.has_font) {
    LOGFONT lf{};
    lf.lfHeight = font_height_for_points(t.point_size, screen_dpi());
    lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
    lf.lfItalic = t.italic;
    lf.lfCharSet = t.charset;
    copy_face(&lf, t.face);
    font = CreateFontIndirect(&lf);
    if (font) units = measure_base_units(font);
  }

  // Client size from the template; the window around it as the window manager frames it.
  RECT r{0, 0, dlu_to_pixels_x(t.cx, units), dlu_to_pixels_y(t.cy, units)};
  AdjustWindowRectEx(&r, style, FALSE, ex_style);
  POINT at{dlu_to_pixels_x(t.x, units), dlu_to_pixels_y(t.y, units)};
  // Relative to the owner's client area, unless DS_ABSALIGN or unowned (then the
  // screen, whose 0, 0 is the primary monitor's top-left corner).
  if (parent && !(style & WS_CHILD) && !(style & DS_ABSALIGN)) ClientToScreen(parent, &at);
  int width = r.right - r.left, height = r.bottom - r.top;
  if (style & DS_CENTERMOUSE) {
    // Centred on the pointer, kept on its monitor's work area.
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    at = {cursor.x - width / 2, cursor.y - height / 2};
    if (GetMonitorInfo(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &mi)) {
      if (at.x + width > mi.rcWork.right) at.x = mi.rcWork.right - width;
      if (at.y + height > mi.rcWork.bottom) at.y = mi.rcWork.bottom - height;
      if (at.x < mi.rcWork.left) at.x = mi.rcWork.left;
      if (at.y < mi.rcWork.top) at.y = mi.rcWork.top;
    }
  } else if (style & DS_CENTER) {
    HMONITOR mon = parent ? MonitorFromWindow(parent, MONITOR_DEFAULTTONEAREST)
                          : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfo(mon, &mi)) {
      at.x = mi.rcWork.left + (mi.rcWork.right - mi.rcWork.left - width) / 2;
      at.y = mi.rcWork.top + (mi.rcWork.bottom - mi.rcWork.top - height) / 2;
    }
  }

  std::string class_storage;
  const char* cls = t.class_name.empty() ? "#32770" : class_name_of(t.class_name, &class_storage);
  HWND dlg = CreateWindowEx(ex_style, cls, t.title.c_str(), style & ~WS_VISIBLE, at.x, at.y, width,
                            height, parent, nullptr, instance, nullptr);
  if (!dlg) {
    if (font) DeleteObject(font);
    return nullptr;
  }
  DialogState* s = dialog_state(dlg);
  s->font = font;
  s->owns_font = font != nullptr;
  s->units = units;
  SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (font) SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const DialogItemTemplate& item : t.items) {
    std::string item_class;
    const char* item_cls = class_name_of(item.class_name, &item_class);
    const char* text = item.title.is_ordinal ? "" : item.title.text.c_str();
    HWND ctl = CreateWindowEx(item.ex_style | WS_EX_NOPARENTNOTIFY, item_cls, text, item.style,
                              dlu_to_pixels_x(item.x, units), dlu_to_pixels_y(item.y, units),
                              dlu_to_pixels_x(item.cx, units), dlu_to_pixels_y(item.cy, units), dlg,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance,
                              const_cast<BYTE*>(item.creation_data));
    if (!IsWindow(dlg)) return nullptr;
    if (!ctl) {
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    if (font) SendMessage(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // A title that is a resource ordinal names the icon of an icon static.
    if (item.title.is_ordinal && (item.style & SS_TYPEMASK) == SS_ICON) {
      char name[16] = {};
      GetClassName(ctl, name, sizeof name);
      if (strcasecmp(name, "Static") == 0) {
        HICON icon = LoadIcon(instance, MAKEINTRESOURCE(item.title.ordinal));
        if (icon) SendMessage(ctl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
      }
    }
    if (!s->default_id && (SendMessage(ctl, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
      s->default_id = item.id;
    s = dialog_state(dlg);
  }

  HWND first = first_control(dlg);
  LRESULT focus_it = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init_param);
  if (!IsWindow(dlg)) return nullptr;
  s = dialog_state(dlg);
  if (focus_it) {
    // WM_INITDIALOG may have changed the controls: look again.
    HWND target = first_control(dlg);
    if (target) {
      set_dialog_focus(dlg, target);
    }
  } else if (HWND f = GetFocus(); f && dialog_child_of(dlg, f)) {
    s->saved_focus = dialog_child_of(dlg, f) == f ? f : dialog_child_of(dlg, f);
  }
  if ((t.style & WS_VISIBLE) && IsWindow(dlg)) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
    if (t.style & DS_SETFOREGROUND) SetForegroundWindow(dlg);
  }
  return IsWindow(dlg) ? dlg : nullptr;
}

INT_PTR run_modal(HWND dlg) {
  if (!IsWindow(dlg)) return -1;
  HWND owner = GetWindow(dlg, GW_OWNER);
  bool disabled_owner = owner && IsWindowEnabled(owner);
  if (disabled_owner) EnableWindow(owner, FALSE);
  const bool idle_quiet = (GetWindowLong(dlg, GWL_STYLE) & DS_NOIDLEMSG) != 0;
  if (!IsWindowVisible(dlg)) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  for (;;) {
    DialogState* s = dialog_state(dlg);
    if (!s || s->ended) break;
    MSG msg;
    // The owner hears when the loop runs out of input, as on Windows (DS_NOIDLEMSG
    // keeps it quiet).
    if (owner && !idle_quiet && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dlg));
      if (!IsWindow(dlg)) break;
      if (dialog_state(dlg)->ended) break;
    }
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
      break;
    }
    if (!IsDialogMessage(dlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  DialogState* s = dialog_state(dlg);
  INT_PTR result = s ? s->result : -1;
  // The owner first, so that activation goes back to it when the dialog goes.
  if (disabled_owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) {
    ShowWindow(dlg, SW_HIDE);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    DestroyWindow(dlg);
  }
  return result;
}

}  // namespace user

using user::DialogState;

// ---------------------------------------------------------------- creating dialogs

HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE templ, HWND parent, DLGPROC proc,
                               LPARAM initParam) {
  user::DialogTemplateData t;
  // A template inside a loaded resource is read no further than that resource; any other
  // memory the caller vouches for.
  size_t size = user::resource_bytes_after(templ);
  if (!size) size = 0x100000;
  if (!user::parse_dialog_template(templ, size, &t)) return nullptr;
  return user::create_dialog(instance, t, parent, proc, initParam);
}

namespace {

bool load_template(HINSTANCE instance, LPCSTR name, user::DialogTemplateData* t) {
  HRSRC res = FindResource(instance, name, RT_DIALOG);
  if (!res) return false;
  HGLOBAL data = LoadResource(instance, res);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return false;
  return user::parse_dialog_template(bytes, SizeofResource(instance, res), t);
}

}  // namespace

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                       LPARAM initParam) {
  user::DialogTemplateData t;
  if (!load_template(instance, templateName, &t)) return nullptr;
  return user::create_dialog(instance, t, parent, proc, initParam);
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                       LPARAM initParam) {
  user::DialogTemplateData t;
  if (!load_template(instance, templateName, &t)) return -1;
  // The modal loop shows the dialog once it is built.
  t.style &= ~WS_VISIBLE;
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  HWND dlg = user::create_dialog(instance, t, owner, proc, initParam);
  if (!dlg) return -1;
  return user::run_modal(dlg);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* s = user::dialog_state(dialog);
  if (!s) return FALSE;
  s->ended = true;
  s->result = result;
  // Wakes a modal loop waiting for input, so that it sees the end at once.
  PostMessage(dialog, WM_NULL, 0, 0);
  return TRUE;
}

namespace tinctra {

bool dialog_end_requested(HWND dialog, INT_PTR* result) {
  auto& m = user::states();
  auto it = m.find(dialog);
  if (it == m.end() || !IsWindow(dialog) || !it->second.ended) return false;
  if (result) *result = it->second.result;
  return true;
}

}  // namespace tinctra

// ---------------------------------------------------------------- DefDlgProc

namespace {

LRESULT dialog_default(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState* s = user::dialog_state(dlg);
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HBRUSH brush = reinterpret_cast<HBRUSH>(
          SendMessage(dlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dlg)));
      if (!brush) brush = GetSysColorBrush(COLOR_3DFACE);
      RECT rc;
      GetClientRect(dlg, &rc);
      FillRect(dc, &rc, brush);
      return 1;
    }
    case WM_CLOSE: {
      // As the Cancel button would: refused (with a beep) while that button is disabled.
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                  reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_SETFONT:
      if (s) s->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    case DM_GETDEFID:
      if (s && s->default_id) return MAKELRESULT(s->default_id, DC_HASDEFID);
      return 0;
    case DM_SETDEFID:
      if (s) {
        s->default_id = static_cast<int>(wParam);
        HWND f = GetFocus();
        user::update_default_button(dlg, f && user::dialog_child_of(dlg, f) == f ? f : nullptr);
      }
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target;
      if (LOWORD(lParam)) {
        target = reinterpret_cast<HWND>(wParam);
      } else {
        HWND f = GetFocus();
        HWND from = f ? user::dialog_child_of(dlg, f) : nullptr;
        target = GetNextDlgTabItem(dlg, from, wParam != 0);
      }
      if (target && user::dialog_child_of(dlg, target)) user::set_dialog_focus(dlg, target);
      return 0;
    }
    case WM_ACTIVATE:
      if (!s) return 0;
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && user::dialog_child_of(dlg, f)) s->saved_focus = f;
      } else {
        HWND f = GetFocus();
        if (!f || !user::dialog_child_of(dlg, f)) {
          HWND back = IsWindow(s->saved_focus) && user::dialog_child_of(dlg, s->saved_focus)
                          ? s->saved_focus
                          : GetNextDlgTabItem(dlg, nullptr, FALSE);
          if (back) SetFocus(back);
        }
      }
      return 0;
    case WM_SETFOCUS: {
      // The dialog itself does not keep the focus: it goes to the saved control.
      HWND back = s && IsWindow(s->saved_focus) && user::dialog_child_of(dlg, s->saved_focus)
                      ? s->saved_focus
                      : GetNextDlgTabItem(dlg, nullptr, FALSE);
      if (back) SetFocus(back);
      return 0;
    }
    case WM_CONTEXTMENU:
      // A right click on the dialog's own surface opens its system menu: the window
      // manager owns the title bar, so this is where our menu is reachable by mouse.
      if (reinterpret_cast<HWND>(wParam) == dlg && (GetWindowLong(dlg, GWL_STYLE) & WS_SYSMENU))
        user::show_system_menu(dlg);
      return 0;
    case WM_NCDESTROY: {
      auto& m = user::states();
      auto it = m.find(dlg);
      if (it != m.end()) {
        if (it->second.owns_font && it->second.font) DeleteObject(it->second.font);
        m.erase(it);
      }
      GetSystemMenu(dlg, TRUE);  // frees our copy of its system menu
      return DefWindowProc(dlg, msg, wParam, lParam);
    }
    default:
      return DefWindowProc(dlg, msg, wParam, lParam);
  }
}

}  // namespace

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
  if (proc) {
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc(dialog, msg, wParam, lParam);
    if (!IsWindow(dialog)) return handled;
    if (user::returns_value(msg)) {
      // WM_INITDIALOG's FALSE means "I set the focus": no default either way; a colour
      // request left unanswered gets the default colours.
      if (handled || msg == WM_INITDIALOG) return handled;
    } else if (handled) {
      return GetWindowLongPtr(dialog, DWLP_MSGRESULT);
    }
  } else if (msg == WM_INITDIALOG) {
    return TRUE;
  }
  return dialog_default(dialog, msg, wParam, lParam);
}

// ---------------------------------------------------------------- helpers

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND ctl = GetDlgItem(dialog, id);
  return ctl ? SendMessage(ctl, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  HWND ctl = GetDlgItem(dialog, id);
  return ctl ? SetWindowText(ctl, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount) {
  HWND ctl = GetDlgItem(dialog, id);
  if (!ctl) {
    if (buffer && maxCount > 0) buffer[0] = 0;
    return 0;
  }
  int n = GetWindowText(ctl, buffer, maxCount);
  return n > 0 ? static_cast<UINT>(n) : 0;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  if (!rect || !IsWindow(dialog)) return FALSE;
  DialogState* s = user::existing_dialog_state(dialog);
  user::BaseUnits u = s && s->units.x ? s->units : user::system_base_units();
  *rect = user::map_dialog_rect(*rect, u);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  user::BaseUnits u = user::system_base_units();
  return MAKELONG(u.x, u.y);
}

BOOL MessageBeep(UINT) {
  // No sound device of ours: the beep is silent.
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> children;
  std::vector<user::NavItem> items;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    LONG style = GetWindowLong(c, GWL_STYLE);
    user::NavItem n;
    // The control's own bits: a dialog that is not shown yet (at WM_INITDIALOG) still
    // has its first tab stop.
    n.usable = (style & WS_VISIBLE) && !(style & WS_DISABLED);
    n.tabstop = (style & WS_TABSTOP) != 0;
    n.group = (style & WS_GROUP) != 0;
    children.push_back(c);
    items.push_back(n);
  }
  int current = -1;
  HWND from = control ? user::dialog_child_of(dialog, control) : nullptr;
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i] == from) current = static_cast<int>(i);
  }
  int next = user::next_tab_item(items, current, previous != FALSE);
  return next < 0 ? nullptr : children[next];
}
