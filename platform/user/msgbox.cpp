// MessageBox: a modal box with the text, the caption and the buttons of its type,
// centred over its owner, which is disabled while it runs. It is an ordinary dialog of
// the dialog manager, built from a template made here and laid out in pixels once its
// font is known, so that Enter, Escape, Space and clicks work as in any dialog. The
// button texts are those of a Japanese system, as the rest of the program's interface.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/user/dialog.h"
#include "platform/user/window.h"

namespace user {
namespace {

constexpr UINT kTypeMask = 0x0F;
constexpr UINT kDefaultButtonMask = 0x0F00;
constexpr int kMargin = 12;
constexpr int kButtonGap = 6;
constexpr int kMaxTextWidth = 480;

constexpr UINT kIconMask = 0xF0;
constexpr int kIconSize = 32;

struct Box {
  UINT icon = 0;  // MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONINFORMATION or 0
  std::string text;
  std::vector<std::pair<int, const char*>> buttons;
  int escape_id = 0;  // what Escape and the close button answer; 0: they do nothing
  int default_index = 0;
};

void buttons_for(UINT type, Box* box) {
  const char* kOk = "OK";
  const char* kCancel = "キャンセル";
  switch (type & kTypeMask) {
    case 1:  // MB_OKCANCEL
      box->buttons = {{IDOK, kOk}, {IDCANCEL, kCancel}};
      box->escape_id = IDCANCEL;
      break;
    case 2:  // MB_ABORTRETRYIGNORE
      box->buttons = {{IDABORT, "中止(&A)"}, {IDRETRY, "再試行(&R)"}, {IDIGNORE, "無視(&I)"}};
      break;
    case 3:  // MB_YESNOCANCEL
      box->buttons = {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}, {IDCANCEL, kCancel}};
      box->escape_id = IDCANCEL;
      break;
    case 4:  // MB_YESNO
      box->buttons = {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}};
      break;
    case 5:  // MB_RETRYCANCEL
      box->buttons = {{IDRETRY, "再試行(&R)"}, {IDCANCEL, kCancel}};
      box->escape_id = IDCANCEL;
      break;
    default:  // MB_OK: Escape and the close button answer OK
      box->buttons = {{IDOK, kOk}};
      box->escape_id = IDOK;
      break;
  }
  int def = static_cast<int>((type & kDefaultButtonMask) >> 8);  // MB_DEFBUTTON1..3
  box->default_index = def < static_cast<int>(box->buttons.size()) ? def : 0;
}

void lay_out(HWND dlg, Box* box) {
  HWND label = GetWindow(dlg, GW_CHILD);
  HFONT font = reinterpret_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
  RECT text{0, 0, kMaxTextWidth, 0};
  HDC dc = GetDC(dlg);
  if (dc) {
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    DrawText(dc, box->text.c_str(), -1, &text,
             DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(dlg, dc);
  }
  RECT button{0, 0, 50, 14};
  MapDialogRect(dlg, &button);
  const int n = static_cast<int>(box->buttons.size());
  const int bw = button.right, bh = button.bottom;
  const int row = n * bw + (n - 1) * kButtonGap;
  const int text_w = text.right - text.left, text_h = std::max<int>(text.bottom - text.top, 1);
  // The icon at the top left, the text beside it, centred on it when shorter.
  const int icon_w = box->icon ? kIconSize + kMargin : 0;
  const int top_h = box->icon ? std::max(text_h, kIconSize) : text_h;
  const int width = std::max(icon_w + text_w, row) + 2 * kMargin;
  const int height = kMargin + top_h + kMargin + bh + kMargin;

  SetWindowPos(label, nullptr, kMargin + icon_w, kMargin + (top_h - text_h) / 2, text_w + 1, text_h,
               SWP_NOZORDER | SWP_NOACTIVATE);
  int x = (width - row) / 2;
  HWND b = GetWindow(label, GW_HWNDNEXT);
  for (int i = 0; i < n && b; ++i, b = GetWindow(b, GW_HWNDNEXT)) {
    SetWindowPos(b, nullptr, x, kMargin + top_h + kMargin, bw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    x += bw + kButtonGap;
  }

  // The whole box centred over its owner (else on the primary monitor), kept within
  // that monitor's work area.
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(dlg, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLong(dlg, GWL_EXSTYLE)));
  const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  HWND owner = GetWindow(dlg, GW_OWNER);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfo(owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                       : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY),
                 &mi);
  RECT around = mi.rcWork;
  if (owner) GetWindowRect(owner, &around);
  int left = around.left + (around.right - around.left - fw) / 2;
  int top = around.top + (around.bottom - around.top - fh) / 2;
  if (mi.rcWork.right > mi.rcWork.left) {
    left = std::max<int>(mi.rcWork.left, std::min<int>(left, mi.rcWork.right - fw));
    top = std::max<int>(mi.rcWork.top, std::min<int>(top, mi.rcWork.bottom - fh));
  }
  SetWindowPos(dlg, nullptr, left, top, fw, fh, SWP_NOZORDER | SWP_NOACTIVATE);
}

void fill(HDC dc, int left, int top, int right, int bottom, COLORREF c) {
  if (right <= left || bottom <= top) return;
  RECT r{left, top, right, bottom};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// The classic message icons, drawn row by row at (x, y): a yellow warning triangle, a
// red stop disc with a cross, a white disc with a blue "i" or "?".
void draw_icon(HDC dc, int x, int y, UINT icon) {
  const COLORREF black = RGB(0, 0, 0);
  const char* glyph = nullptr;
  COLORREF glyph_colour = black;
  if (icon == MB_ICONEXCLAMATION) {
    // A black triangle, the yellow one inside it two pixels in.
    for (int row = 0; row < kIconSize; ++row) {
      int half = (row + 2) / 2;
      fill(dc, x + 16 - half, y + row, x + 16 + half, y + row + 1, black);
      int inner = half - 2;
      if (row >= 3 && row < kIconSize - 2 && inner > 0)
        fill(dc, x + 16 - inner, y + row, x + 16 + inner, y + row + 1, RGB(255, 255, 0));
    }
    fill(dc, x + 15, y + 10, x + 18, y + 22, black);
    fill(dc, x + 15, y + 24, x + 18, y + 27, black);
    return;
  }
  COLORREF disc = RGB(255, 255, 255);
  if (icon == MB_ICONHAND) {
    disc = RGB(255, 0, 0);
    glyph = "\xC3\x97";  // ×
    glyph_colour = RGB(255, 255, 255);
  } else if (icon == MB_ICONQUESTION) {
    glyph = "?";
    glyph_colour = RGB(0, 0, 255);
  } else {
    glyph = "i";
    glyph_colour = RGB(0, 0, 255);
  }
  const int r = kIconSize / 2 - 1;
  for (int row = -r; row <= r; ++row) {
    int half = 0;
    while ((half + 1) * (half + 1) + row * row <= r * r) ++half;
    fill(dc, x + 16 - half, y + 16 + row, x + 16 + half, y + 17 + row, black);
    int inner = 0;
    while ((inner + 1) * (inner + 1) + row * row <= (r - 1) * (r - 1)) ++inner;
    if (std::abs(row) < r)
      fill(dc, x + 16 - inner, y + 16 + row, x + 16 + inner, y + 17 + row, disc);
  }
  LOGFONT lf{};
  lf.lfHeight = -22;
  lf.lfWeight = FW_BOLD;
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, glyph_colour);
  RECT cell{x, y, x + kIconSize, y + kIconSize};
  DrawText(dc, glyph, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
}

INT_PTR CALLBACK BoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  Box* box = reinterpret_cast<Box*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      box = reinterpret_cast<Box*>(lParam);
      if (Window* w = window(dlg)) w->alert = true;
      lay_out(dlg, box);
      // The default button takes the focus.
      if (HWND def = GetDlgItem(dlg, box->buttons[box->default_index].first)) {
        SendMessage(dlg, DM_SETDEFID, box->buttons[box->default_index].first, 0);
        set_dialog_focus(dlg, def);
      }
      return FALSE;
    case WM_PAINT: {
      if (!box || !box->icon) return FALSE;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dlg, &ps);
      if (dc) {
        draw_icon(dc, kMargin, kMargin, box->icon);
        EndPaint(dlg, &ps);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      if (!box || HIWORD(wParam) != BN_CLICKED) return FALSE;
      int id = LOWORD(wParam);
      bool ours = std::any_of(box->buttons.begin(), box->buttons.end(),
                              [id](const auto& b) { return b.first == id; });
      if (id == IDCANCEL && !ours) {
        if (box->escape_id) EndDialog(dlg, box->escape_id);
        return TRUE;
      }
      if (ours) EndDialog(dlg, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace user

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  user::Box box;
  box.text = text ? text : "";
  box.icon = type & user::kIconMask;
  if (box.icon != MB_ICONHAND && box.icon != MB_ICONQUESTION && box.icon != MB_ICONEXCLAMATION &&
      box.icon != MB_ICONINFORMATION)
    box.icon = 0;
  user::buttons_for(type, &box);

  user::DialogTemplateData t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_ABSALIGN;
  t.title = caption ? caption : "エラー";  // a NULL caption reads "Error"
  t.has_font = true;
  t.point_size = 9;
  t.charset = SHIFTJIS_CHARSET;
  t.face = "ＭＳ Ｐゴシック";
  user::DialogItemTemplate label;
  label.style = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX;
  label.id = -1;
  label.class_name.is_ordinal = true;
  label.class_name.ordinal = 0x82;
  label.title.text = box.text;
  label.cx = label.cy = 8;
  t.items.push_back(label);
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    user::DialogItemTemplate b;
    b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
              (static_cast<int>(i) == box.default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    b.id = box.buttons[i].first;
    b.class_name.is_ordinal = true;
    b.class_name.ordinal = 0x80;
    b.title.text = box.buttons[i].second;
    b.cx = 50;
    b.cy = 14;
    t.items.push_back(b);
  }
  HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  HWND dlg = user::create_dialog(nullptr, t, top, user::BoxProc, reinterpret_cast<LPARAM>(&box));
  if (!dlg) return 0;
  INT_PTR r = user::run_modal(dlg);
  return r > 0 ? static_cast<int>(r) : 0;
}
