// tinctra_wintest.exe: reads and drives a running tinctra.exe from another process, the
// way any Windows program can, for scripts/test-windows.sh. Under Wine the controls are
// no X windows of their own, so their texts, focus and state are read here through the
// system (FindWindow, GetDlgItem, WM_GETTEXT, GetGUIThreadInfo) and printed as UTF-8.
//
//   tinctra_wintest wait-dialog [ms]       the probe dialog is up and visible
//   tinctra_wintest wait-gone [ms]         no probe dialog is left
//   tinctra_wintest texts [about]          caption, each control as id, class, text;
//                                          the focused control; whether it is enabled
//   tinctra_wintest wait-text ID TEXT [ms] control ID of the probe dialog shows TEXT
//   tinctra_wintest centre ID              the control's centre in screen coordinates
//   tinctra_wintest bars                   the three bars' positions
//   tinctra_wintest pixel ID FX FY         the screen's pixel at FX %, FY % across and down
//                                          control ID of the probe dialog, as rrggbb
//   tinctra_wintest wait-pixel ID FX FY RRGGBB [ms]  until that pixel shows RRGGBB
//   tinctra_wintest menu                   the probe dialog's system menu, one entry a line
//   tinctra_wintest syscommand CMD [LP]    posts WM_SYSCOMMAND to the probe dialog
//   tinctra_wintest wait-about [ms]        the About box is up, owned by the probe dialog
//   tinctra_wintest wait-about-gone [ms]   the About box is gone and the probe dialog enabled
//   tinctra_wintest wait-menu [ms]         a popup menu is up (the system menu, opened)
//   tinctra_wintest wait-active [about] [ms]  the probe dialog (or the About box) is the
//                                          foreground window, so that keys reach it
//   tinctra_wintest wait-whole ID [ms [CUT]]  control ID of the probe dialog shows its
//                                          text whole: its ink inside the client area
//                                          (within the edge; a button's inside its focus
//                                          rectangle) as wide and as high as the same text
//                                          in a control of the same class and style with
//                                          room to spare, made here in the dialogs' font;
//                                          or at most CUT px narrower ("cut by N px")
//   tinctra_wintest wait-whole about [ms]  every text of the About box is shown whole
//   tinctra_wintest repaint ID             asks control ID of the probe dialog to paint
//                                          itself again, as uncovering it would
//   tinctra_wintest glyphs ID              "not repeated" when the control's ink is no
//                                          one picture over and over, as a text of
//                                          missing characters is (a box each)
//
// Exit status 0 on success, 1 when a wait runs out or a window is missing, 2 on misuse.
#include <windows.h>
// (windows.h first)
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const int kIdRadix = 1007;  // only the probe dialog has it
const DWORD kDefaultWaitMs = 20000;

void Print(const std::string& line) {
  std::string out = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written,
            nullptr);
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

// A window's text through WM_GETTEXT, which the system carries across processes.
std::string Text(HWND hwnd) {
  wchar_t buffer[512] = {};
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, sizeof buffer / sizeof buffer[0],
                           reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &length)) {
    return "<no answer>";
  }
  return Utf8(std::wstring(buffer, length));
}

std::string ClassOf(HWND hwnd) {
  wchar_t name[128] = {};
  int n = GetClassNameW(hwnd, name, 128);
  return Utf8(std::wstring(name, n > 0 ? static_cast<size_t>(n) : 0));
}

struct Search {
  HWND probe = nullptr;
  HWND about = nullptr;
};

BOOL CALLBACK Visit(HWND hwnd, LPARAM param) {
  Search* s = reinterpret_cast<Search*>(param);
  if (ClassOf(hwnd) != "#32770" || !IsWindowVisible(hwnd)) return TRUE;
  if (GetDlgItem(hwnd, kIdRadix) != nullptr) {
    s->probe = hwnd;
  } else if (GetWindow(hwnd, GW_OWNER) != nullptr) {
    s->about = hwnd;
  }
  return TRUE;
}

Search Find() {
  Search s;
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
  if (s.about && GetWindow(s.about, GW_OWNER) != s.probe) s.about = nullptr;
  return s;
}

// The screen's pixel at a point given in percent of a control's window rectangle, as
// six hex digits, red first; "none" when it cannot be read.
std::string PixelIn(HWND control, long fx, long fy) {
  RECT r;
  if (control == nullptr || !GetWindowRect(control, &r)) return "none";
  int x = r.left + static_cast<int>((r.right - r.left) * fx / 100);
  int y = r.top + static_cast<int>((r.bottom - r.top) * fy / 100);
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  if (c == CLR_INVALID) return "none";
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// The font the dialog manager makes of the templates' font: 9 points of this face.
const wchar_t kDialogFace[] = L"\xff2d\xff33 \xff30\x30b4\x30b7\x30c3\x30af";  // ＭＳ Ｐゴシック
const int kDialogPoints = 9;

// What a window shows inside its client area less `inset` px all round, from the screen's
// pixels: those that differ from the commonest one there (the control's face), as a mask
// and its bounding box (right and bottom exclusive), relative to the client area.
struct Ink {
  int width = 0, height = 0;  // of the client area
  std::vector<bool> mask;
  int count = 0, left = 0, top = 0, right = 0, bottom = 0;
  bool at(int x, int y) const { return mask[static_cast<size_t>(y * width + x)]; }
};

Ink InkOf(HWND window, int inset = 0) {
  Ink ink;
  RECT client;
  POINT origin = {0, 0};
  if (window == nullptr || !GetClientRect(window, &client) || !ClientToScreen(window, &origin))
    return ink;
  ink.width = client.right;
  ink.height = client.bottom;
  if (ink.width <= 0 || ink.height <= 0) return ink;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = ink.width;
  info.bmiHeader.biHeight = -ink.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<uint32_t> pixels;
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, ink.width, ink.height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    pixels.assign(p, p + static_cast<size_t>(ink.width) * static_cast<size_t>(ink.height));
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (pixels.empty()) return ink;
  std::vector<uint32_t> sorted;
  for (int y = inset; y < ink.height - inset; ++y)
    for (int x = inset; x < ink.width - inset; ++x)
      sorted.push_back(pixels[static_cast<size_t>(y * ink.width + x)] & 0xFFFFFF);
  if (sorted.empty()) return ink;
  std::sort(sorted.begin(), sorted.end());
  uint32_t face = sorted[0];
  size_t best = 0;
  for (size_t i = 0; i < sorted.size();) {
    size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i > best) best = j - i, face = sorted[i];
    i = j;
  }
  ink.mask.assign(pixels.size(), false);
  ink.left = ink.width, ink.top = ink.height;
  for (int y = inset; y < ink.height - inset; ++y) {
    for (int x = inset; x < ink.width - inset; ++x) {
      if ((pixels[static_cast<size_t>(y * ink.width + x)] & 0xFFFFFF) == face) continue;
      ink.mask[static_cast<size_t>(y * ink.width + x)] = true;
      ++ink.count;
      ink.left = std::min(ink.left, x), ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1), ink.bottom = std::max(ink.bottom, y + 1);
    }
  }
  return ink;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The ink of `text` in a control like `model` (its class, style and client height) but
// 900 px wide, in a window of this process, in the dialogs' font.
Ink ReferenceInk(HWND model, const std::wstring& text, int inset) {
  wchar_t cls[64] = {};
  GetClassNameW(model, cls, 64);
  RECT client;
  GetClientRect(model, &client);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(model, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(GetWindowLongW(model, GWL_EXSTYLE));
  HWND host = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"Static", L"", WS_POPUP, 0, 0,
                              1000, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  RECT frame = {0, 0, 900, client.bottom};
  AdjustWindowRectEx(&frame, style & ~(WS_TABSTOP | WS_GROUP), FALSE, ex);
  HWND wide = CreateWindowExW(ex & ~WS_EX_NOPARENTNOTIFY, cls, text.c_str(),
                              (style & ~(WS_TABSTOP | WS_GROUP)) | WS_CHILD | WS_VISIBLE, 10, 10,
                              frame.right - frame.left, frame.bottom - frame.top, host, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  HDC dc = GetDC(nullptr);
  LOGFONTW lf = {};
  lf.lfHeight = -MulDiv(kDialogPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  wcscpy(lf.lfFaceName, kDialogFace);
  ReleaseDC(nullptr, dc);
  HFONT font = CreateFontIndirectW(&lf);
  SendMessageW(wide, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetWindowTextW(wide, text.c_str());
  ShowWindow(host, SW_SHOWNOACTIVATE);
  // Shown once the window system has drawn it: the ink stays the same over two reads.
  Ink ink, last;
  for (int i = 0; i < 100; ++i) {
    Pump();
    Sleep(50);
    Pump();
    ink = InkOf(wide, inset);
    if (ink.count > 0 && ink.count == last.count && ink.left == last.left &&
        ink.right == last.right)
      break;
    last = ink;
  }
  DestroyWindow(host);
  DeleteObject(font);
  return ink;
}

std::wstring WideText(HWND hwnd) {
  wchar_t buffer[512] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                      5000, &length);
  return std::wstring(buffer, length);
}

// The smallest shift, at least 3 px, by which the ink is the same picture again, pixel
// for pixel wherever it overlaps itself: what a row of boxes for missing characters
// gives; 0 when there is none (glyphs of different characters).
int RepeatShift(const Ink& ink) {
  for (int shift = 3; shift <= (ink.right - ink.left) / 2; ++shift) {
    bool same = true;
    for (int y = ink.top; same && y < ink.bottom; ++y)
      for (int x = ink.left; same && x + shift < ink.right; ++x)
        same = ink.at(x, y) == ink.at(x + shift, y);
    if (same) return shift;
  }
  return 0;
}

// Polls every 20 ms until `done` holds or `ms` have passed.
template <typename F>
bool WaitFor(DWORD ms, F done) {
  DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start > ms) return false;
    Sleep(20);
  }
}

// Waits until `control` shows its text whole (see wait-whole above), or at most `cut` px
// narrower, which it reports; says on stderr what it shows when it does not.
bool Whole(HWND control, DWORD ms, int cut) {
  // A button draws its edges and its focus rectangle inside its client area.
  const int inset = ClassOf(control) == "Button" ? 5 : 0;
  Ink want = ReferenceInk(control, WideText(control), inset);
  Ink got;
  bool whole = want.count > 0 && WaitFor(ms, [&] {
                 got = InkOf(control, inset);
                 const int short_by = (want.right - want.left) - (got.right - got.left);
                 return got.count > 0 && short_by >= 0 && short_by <= cut &&
                        got.bottom - got.top == want.bottom - want.top;
               });
  if (whole) {
    if (got.right - got.left < want.right - want.left)
      Print("cut by " + std::to_string(want.right - want.left - (got.right - got.left)) + " px");
    return true;
  }
  std::fprintf(stderr,
               "tinctra_wintest: control %ld shows \"%s\" with its ink at x %d to %d, y %d to "
               "%d of %d x %d; with room to spare it is %d x %d\n",
               static_cast<long>(static_cast<short>(GetDlgCtrlID(control))), Text(control).c_str(),
               got.left, got.right, got.top, got.bottom, got.width, got.height,
               want.right - want.left, want.bottom - want.top);
  return false;
}

DWORD MsArg(int argc, char** argv, int at) {
  return argc > at ? static_cast<DWORD>(std::strtoul(argv[at], nullptr, 10)) : kDefaultWaitMs;
}

HWND FocusOf(HWND top) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  if (GetParent(child) == nullptr) return TRUE;
  long id = static_cast<long>(static_cast<short>(GetDlgCtrlID(child)));
  Print(std::to_string(id) + "\t" + ClassOf(child) + "\t" + Text(child));
  return TRUE;
}

int Texts(HWND dialog) {
  Print("caption\t" + Text(dialog));
  EnumChildWindows(dialog, PrintChild, 0);
  HWND focus = FocusOf(dialog);
  Print("focus\t" + (focus ? std::to_string(GetDlgCtrlID(focus)) : std::string("none")));
  Print(std::string("enabled\t") + (IsWindowEnabled(dialog) ? "1" : "0"));
  return 0;
}

int Missing(const char* what) {
  std::fprintf(stderr, "tinctra_wintest: no %s\n", what);
  return 1;
}

int Menu(HWND dialog) {
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (menu == nullptr) return Missing("system menu");
  int count = GetMenuItemCount(menu);
  if (count < 0) return Missing("readable system menu");
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    UINT id = GetMenuItemID(menu, i);
    UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    Print((state & MF_SEPARATOR) ? std::string("-") : std::to_string(id) + "\t" + Utf8(text));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string command = argv[1];
  if (command == "wait-dialog") {
    return WaitFor(MsArg(argc, argv, 2), [] { return Find().probe != nullptr; })
               ? 0
               : Missing("dialog");
  }
  if (command == "wait-gone") {
    return WaitFor(MsArg(argc, argv, 2), [] { return Find().probe == nullptr; }) ? 0 : 1;
  }
  Search found = Find();
  if (found.probe == nullptr) return Missing("probe dialog");
  HWND dialog = found.probe;
  if (command == "texts") {
    if (argc > 2 && std::string(argv[2]) == "about") {
      return found.about ? Texts(found.about) : Missing("About box");
    }
    return Texts(dialog);
  }
  if (command == "wait-text" && argc >= 4) {
    HWND control = GetDlgItem(dialog, std::atoi(argv[2]));
    if (control == nullptr) return Missing("control");
    std::string want = argv[3];
    if (WaitFor(MsArg(argc, argv, 4), [&] { return Text(control) == want; })) return 0;
    std::fprintf(stderr, "tinctra_wintest: control %s shows \"%s\", not \"%s\"\n", argv[2],
                 Text(control).c_str(), want.c_str());
    return 1;
  }
  if (command == "centre" && argc >= 3) {
    HWND control = GetDlgItem(dialog, std::atoi(argv[2]));
    RECT r;
    if (control == nullptr || !GetWindowRect(control, &r)) return Missing("control");
    Print(std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2));
    return 0;
  }
  if (command == "bars") {
    std::string line;
    for (int id : {1009, 1010, 1011}) {
      DWORD_PTR pos = 0;
      SendMessageTimeoutW(GetDlgItem(dialog, id), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &pos);
      line += (line.empty() ? "" : " ") + std::to_string(pos);
    }
    Print(line);
    return 0;
  }
  if (command == "pixel" && argc >= 5) {
    Print(PixelIn(GetDlgItem(dialog, std::atoi(argv[2])), std::atol(argv[3]), std::atol(argv[4])));
    return 0;
  }
  if (command == "wait-pixel" && argc >= 6) {
    HWND control = GetDlgItem(dialog, std::atoi(argv[2]));
    long fx = std::atol(argv[3]), fy = std::atol(argv[4]);
    std::string want = argv[5];
    if (WaitFor(MsArg(argc, argv, 6), [&] { return PixelIn(control, fx, fy) == want; })) return 0;
    std::fprintf(stderr, "tinctra_wintest: control %s shows %s at %ld %%, %ld %%, not %s\n",
                 argv[2], PixelIn(control, fx, fy).c_str(), fx, fy, want.c_str());
    return 1;
  }
  if (command == "menu") return Menu(dialog);
  if (command == "wait-whole" && argc >= 3 && std::string(argv[2]) == "about") {
    if (found.about == nullptr) return Missing("About box");
    int failed = 0, checked = 0;
    for (HWND c = GetWindow(found.about, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      const bool icon =
          ClassOf(c) == "Static" && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
      if (icon || WideText(c).empty()) continue;
      ++checked;
      if (!Whole(c, MsArg(argc, argv, 3), 0)) ++failed;
    }
    return failed == 0 && checked > 0 ? 0 : 1;
  }
  if (command == "wait-whole" && argc >= 3) {
    HWND control = GetDlgItem(dialog, std::atoi(argv[2]));
    if (control == nullptr) return Missing("control");
    return Whole(control, MsArg(argc, argv, 3), argc > 4 ? std::atoi(argv[4]) : 0) ? 0 : 1;
  }
  if (command == "repaint" && argc >= 3) {
    HWND control = GetDlgItem(dialog, std::atoi(argv[2]));
    if (control == nullptr) return Missing("control");
    return RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE) ? 0 : 1;
  }
  if (command == "glyphs" && argc >= 3) {
    HWND control = GetDlgItem(dialog, std::atoi(argv[2]));
    if (control == nullptr) return Missing("control");
    Ink ink = InkOf(control);
    if (ink.count == 0) return Missing("ink");
    int shift = RepeatShift(ink);
    Print(shift ? "repeated every " + std::to_string(shift) + " px" : std::string("not repeated"));
    return 0;
  }
  if (command == "syscommand" && argc >= 3) {
    WPARAM cmd = std::strtoul(argv[2], nullptr, 0);
    LPARAM lp = argc > 3 ? static_cast<LPARAM>(std::strtol(argv[3], nullptr, 0)) : 0;
    return PostMessageW(dialog, WM_SYSCOMMAND, cmd, lp) ? 0 : 1;
  }
  if (command == "wait-about") {
    return WaitFor(MsArg(argc, argv, 2), [] { return Find().about != nullptr; })
               ? 0
               : Missing("About box");
  }
  if (command == "wait-menu") {
    return WaitFor(MsArg(argc, argv, 2),
                   [] {
                     HWND menu = FindWindowW(L"#32768", nullptr);
                     return menu != nullptr && IsWindowVisible(menu);
                   })
               ? 0
               : Missing("popup menu");
  }
  if (command == "wait-active") {
    bool about = argc > 2 && std::string(argv[2]) == "about";
    DWORD ms = MsArg(argc, argv, about ? 3 : 2);
    return WaitFor(ms,
                   [about] {
                     Search s = Find();
                     HWND want = about ? s.about : s.probe;
                     return want != nullptr && GetForegroundWindow() == want;
                   })
               ? 0
               : Missing("active window");
  }
  if (command == "wait-about-gone") {
    return WaitFor(MsArg(argc, argv, 2),
                   [] {
                     Search s = Find();
                     return s.about == nullptr && s.probe && IsWindowEnabled(s.probe);
                   })
               ? 0
               : 1;
  }
  return 2;
}
