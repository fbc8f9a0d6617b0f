// The dialog manager on a real X server with openbox and real input (XTest): the
// program's probe dialog laid out from its template in pixels of its face at 9 pt and
// 96 dpi (Linux Biolinum: base units 7 x 14), the WM_INITDIALOG focus rule, the dialog keyboard
// (Tab order and wrapping, Enter, Escape, Space, mnemonics), the system menu from the keyboard and
// the mouse, and the message box.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "res/resource.h"
#include "tests/ui/user/dialog_test_ids.h"
#include "tests/ui/user/ui_support.h"

namespace {

using uitest::Recorder;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::recorder() = &rec; }
  void TearDown() override {
    if (dlg && IsWindow(dlg)) DestroyWindow(dlg);
    uitest::pump_for(nullptr, 50);
    uitest::recorder() = nullptr;
  }
  HWND open(int id) {
    dlg = CreateDialogParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(id), nullptr,
                            uitest::RecordingProc, 0);
    return dlg;
  }
  HWND item(int id) { return GetDlgItem(dlg, id); }

  Recorder rec;
  HWND dlg = nullptr;
  uitest::Injector x;
};

// Expected pixels at base units 7 x 14: x * 7 / 4 and y * 14 / 8, rounded.
TEST_F(DialogTest, ProbeDialogLayoutAtNinetySixDpi) {
  ASSERT_TRUE(open(IDD_PROBE_DIALOG));
  EXPECT_EQ(GetDialogBaseUnits() != 0, true);
  RECT dlu{4, 8, 0, 0};
  MapDialogRect(dlg, &dlu);
  EXPECT_EQ(dlu.left, 7);
  EXPECT_EQ(dlu.top, 14);

  RECT client;
  GetClientRect(dlg, &client);
  EXPECT_EQ(client.right, 166);   // 95 dialog units
  EXPECT_EQ(client.bottom, 257);  // 147 dialog units

  struct Row {
    int id;
    RECT px;
  } rows[] = {
      {IDOK, {67, 212, 67 + 88, 212 + 25}},
      {IDC_EDIT_COLOR, {70, 12, 70 + 84, 12 + 25}},
      {IDC_EDIT_POSITION, {70, 44, 70 + 84, 44 + 25}},
      {IDC_EDIT_SWATCH, {12, 163, 12 + 142, 163 + 25}},
      {IDC_BTN_RADIX, {12, 12, 12 + 58, 12 + 23}},
      {IDC_PROG_RED, {37, 77, 37 + 117, 77 + 25}},
      {IDC_LABEL_RED, {12, 77, 12 + 23, 77 + 25}},
      {IDC_LABEL_BLUE, {12, 133, 12 + 23, 133 + 25}},
      {IDC_PROG_BLUE, {37, 133, 37 + 117, 133 + 25}},
      // The icon static takes the icon's size, its one-pixel border around it.
      {IDC_PROBE, {12, 198, 12 + 34, 198 + 34}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    HWND c = item(r.id);
    ASSERT_TRUE(c);
    RECT got = uitest::rect_in_parent(c);
    EXPECT_EQ(got.left, r.px.left);
    EXPECT_EQ(got.top, r.px.top);
    EXPECT_EQ(got.right, r.px.right);
    EXPECT_EQ(got.bottom, r.px.bottom);
  }

  // WM_SETFONT reached every control with the template's font.
  HFONT font = reinterpret_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
  ASSERT_TRUE(font);
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(c) == IDC_PROG_RED || GetDlgCtrlID(c) == IDC_PROG_GREEN ||
        GetDlgCtrlID(c) == IDC_PROG_BLUE)
      continue;  // the bar shows no text and keeps no font
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(c, WM_GETFONT, 0, 0)), font) << GetDlgCtrlID(c);
  }
  // Texts and identifiers as the template gives them; the icon from its ordinal.
  char text[64];
  HWND label = GetNextDlgTabItem(dlg, nullptr, FALSE);
  EXPECT_EQ(GetDlgCtrlID(label), IDOK);
  HWND caption = GetWindow(item(IDC_EDIT_POSITION), GW_HWNDNEXT);
  GetWindowText(caption, text, sizeof text);
  EXPECT_STREQ(text, "絶対座標");
  EXPECT_EQ(GetDlgCtrlID(caption), -1);
  EXPECT_TRUE(SendMessage(item(IDC_PROBE), STM_GETICON, 0, 0));
  EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));

  // TRUE from WM_INITDIALOG: the focus is on the first tab stop once shown.
  ASSERT_TRUE(uitest::wait_active(dlg));
  EXPECT_EQ(GetFocus(), item(IDOK));
}

TEST_F(DialogTest, TabOrderWrapsBothWays) {
  ASSERT_TRUE(open(IDD_PROBE_DIALOG));
  ASSERT_TRUE(uitest::wait_active(dlg));
  SetWindowText(item(IDC_EDIT_POSITION), "100 x 200");
  const int forward[] = {IDC_EDIT_POSITION, IDC_EDIT_SWATCH, IDOK, IDC_EDIT_POSITION};
  for (int id : forward) {
    x.tap(XK_Tab);
    EXPECT_TRUE(uitest::pump_until(dlg, [&] { return GetFocus() == item(id); })) << id;
  }
  // Tabbing into an edit selects its whole text.
  x.tap(XK_Tab, {XK_Shift_L});
  x.tap(XK_Tab);
  ASSERT_TRUE(uitest::pump_until(dlg, [&] { return GetFocus() == item(IDC_EDIT_POSITION); }))
      << GetDlgCtrlID(GetFocus());
  DWORD start = 9, end = 0;
  SendMessage(item(IDC_EDIT_POSITION), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
              reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 9u);
  const int backward[] = {IDOK, IDC_EDIT_SWATCH, IDC_EDIT_POSITION};
  for (int id : backward) {
    x.tap(XK_Tab, {XK_Shift_L});
    EXPECT_TRUE(uitest::pump_until(dlg, [&] { return GetFocus() == item(id); })) << id;
  }
}

TEST_F(DialogTest, EnterEscapeAndSpace) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  // Enter with the focus in an edit: the default button's command.
  SetFocus(item(IDC_RW));
  x.tap(XK_Return);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.commands(IDOK, BN_CLICKED) == 1; }));
  x.tap(XK_Escape);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.commands(IDCANCEL, BN_CLICKED) == 1; }));
  // Enter on another push button presses that one.
  SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_APPLY)), TRUE);
  x.tap(XK_Return);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.commands(IDC_APPLY, BN_CLICKED) == 1; }));
  // Space clicks the focused button when it comes up, not when it goes down.
  x.key(XK_space, true);
  uitest::settle(dlg);
  EXPECT_EQ(rec.commands(IDC_APPLY, BN_CLICKED), 1);
  EXPECT_TRUE(SendMessage(item(IDC_APPLY), BM_GETSTATE, 0, 0) & BST_PUSHED);
  x.key(XK_space, false);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.commands(IDC_APPLY, BN_CLICKED) == 2; }));
  EXPECT_EQ(rec.commands(IDOK, BN_CLICKED), 1);
  // The arrow keys move within the buttons' group, wrapping; an edit keeps them.
  SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDOK)), TRUE);
  x.tap(XK_Right);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return GetFocus() == item(IDC_APPLY); }));
  x.tap(XK_Left);
  x.tap(XK_Left);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return GetFocus() == item(IDCANCEL); }));
  SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_RW)), TRUE);
  x.tap(XK_Down);
  uitest::settle(dlg);
  EXPECT_EQ(GetFocus(), item(IDC_RW));
}

TEST_F(DialogTest, MnemonicsAndTheDefaultBorder) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  x.tap(XK_a, {XK_Alt_L});
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.commands(IDC_APPLY, BN_CLICKED) == 1; }));
  // A label's mnemonic focuses the tab stop after it.
  x.tap(XK_l, {XK_Alt_L});
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return GetFocus() == item(IDC_AFTER_LABEL); }));
  // A focused push button takes the heavy border from the default one, and gives it
  // back when the focus leaves the buttons.
  SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_APPLY)), TRUE);
  auto type = [&](int id) { return GetWindowLong(item(id), GWL_STYLE) & BS_TYPEMASK; };
  EXPECT_EQ(type(IDC_APPLY), BS_DEFPUSHBUTTON);
  EXPECT_EQ(type(IDOK), BS_PUSHBUTTON);
  SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_RW)), TRUE);
  EXPECT_EQ(type(IDC_APPLY), BS_PUSHBUTTON);
  EXPECT_EQ(type(IDOK), BS_DEFPUSHBUTTON);
  // The same when the focus comes by a click.
  x.click(uitest::centre_of(item(IDCANCEL)));
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return GetFocus() == item(IDCANCEL); }));
  EXPECT_EQ(type(IDCANCEL), BS_DEFPUSHBUTTON);
  EXPECT_EQ(type(IDOK), BS_PUSHBUTTON);
  x.click(uitest::centre_of(item(IDC_RW)));
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return GetFocus() == item(IDC_RW); }));
  EXPECT_EQ(type(IDCANCEL), BS_PUSHBUTTON);
  EXPECT_EQ(type(IDOK), BS_DEFPUSHBUTTON);
  rec.seen.clear();  // the click on Cancel was a command of its own
  // WM_CLOSE asks for Cancel.
  SendMessage(dlg, WM_CLOSE, 0, 0);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.commands(IDCANCEL, BN_CLICKED) == 1; }));
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST_F(DialogTest, FocusComesBackToTheSameControlOnActivation) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_RW)), TRUE);
  ASSERT_EQ(GetFocus(), item(IDC_RW));
  // Another window of ours takes the activation, then the dialog gets it back.
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "focus-thief";
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  RegisterClass(&wc);
  HWND other = CreateWindowEx(0, "focus-thief", "other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 400,
                              300, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(other);
  // Asked again now and then: the window manager may refuse a request made while it
  // is still mapping the window.
  auto activate = [&](HWND w) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      SetForegroundWindow(w);
      if (uitest::pump_until(
              dlg, [&] { return GetForegroundWindow() == w; }, 500))
        return true;
    }
    return false;
  };
  EXPECT_TRUE(activate(other));
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return GetFocus() == other; }));
  EXPECT_TRUE(activate(dlg));
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return GetFocus() == item(IDC_RW); }))
      << GetDlgCtrlID(GetFocus());
  DestroyWindow(other);
}

TEST(Menus, SystemMenuItemsAndQueries) {
  HWND dlg = CreateDialogParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDD_SAMPLE), nullptr,
                               uitest::RecordingProc, 0);
  ASSERT_TRUE(dlg);
  HMENU m = GetSystemMenu(dlg, FALSE);
  ASSERT_TRUE(m);
  EXPECT_EQ(GetSystemMenu(dlg, FALSE), m);  // the window's own copy, kept
  ASSERT_EQ(GetMenuItemCount(m), 3);
  char text[64];
  EXPECT_EQ(GetMenuItemID(m, 0), static_cast<UINT>(SC_MOVE));
  GetMenuString(m, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "移動(&M)");
  EXPECT_TRUE(GetMenuState(m, 1, MF_BYPOSITION) & MF_SEPARATOR);
  GetMenuString(m, SC_CLOSE, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "閉じる(&C)\tAlt+F4");
  EXPECT_TRUE(AppendMenu(m, MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(AppendMenu(m, MF_STRING, 0x10, "Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
  EXPECT_EQ(GetMenuItemCount(m), 5);
  EXPECT_EQ(GetMenuItemID(m, 4), 0x10u);
  EXPECT_EQ(EnableMenuItem(m, 0x10, MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(m, 0x10, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(m, 0x10, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, 0x99, MF_ENABLED), -1);
  // A popup of our own.
  HMENU p = CreatePopupMenu();
  EXPECT_EQ(GetMenuItemCount(p), 0);
  EXPECT_TRUE(DestroyMenu(p));
  EXPECT_FALSE(DestroyMenu(p));
  EXPECT_EQ(GetMenuItemCount(p), -1);
  // Reverting drops the copy; a fresh one has the standard items again.
  EXPECT_EQ(GetSystemMenu(dlg, TRUE), nullptr);
  EXPECT_EQ(GetMenuItemCount(m), -1);
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(dlg, FALSE)), 3);
  DestroyWindow(dlg);
}

// A dialog procedure that answers a private message through DWLP_MSGRESULT and ends
// the dialog on OK and Cancel.
HWND g_init_first = nullptr;  // what WM_INITDIALOG named as the first control

INT_PTR CALLBACK EndingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      g_init_first = reinterpret_cast<HWND>(wParam);
      return TRUE;
    case WM_USER + 7:
      SetWindowLongPtr(dlg, DWLP_MSGRESULT, 4242);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

TEST_F(DialogTest, DialogBoxRunsModallyOverADisabledOwner) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  SetTimer(dlg, 77, 50, nullptr);  // keeps the modal loop going idle
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  bool owner_enabled = true, focus_on_ok = false, first_is_ok = false;
  LRESULT answer = 0;
  RECT icon{};
  std::string version;
  int stage = 0;
  rec.on_idle = [&](WPARAM kind, HWND box) {
    if (std::chrono::steady_clock::now() > deadline) EndDialog(box, -2);
    if (kind != MSGF_DIALOGBOX || stage != 0 || GetForegroundWindow() != box) return;
    stage = 1;
    owner_enabled = IsWindowEnabled(dlg);
    focus_on_ok = GetFocus() == GetDlgItem(box, IDOK);
    first_is_ok = g_init_first == GetDlgItem(box, IDOK);
    answer = SendMessage(box, WM_USER + 7, 0, 0);
    HWND first = GetWindow(box, GW_CHILD);
    icon = uitest::rect_in_parent(first);
    char buf[64];
    GetWindowText(GetWindow(first, GW_HWNDNEXT), buf, sizeof buf);
    version = buf;
    x.tap(XK_Escape);
  };
  INT_PTR r =
      DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDD_ABOUTBOX), dlg, EndingProc, 0);
  KillTimer(dlg, 77);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(IsWindowEnabled(dlg));
  EXPECT_EQ(answer, 4242);  // DWLP_MSGRESULT is the answer of a handled message
  // The box is built hidden; its first tab stop (OK, after three statics) is named by
  // WM_INITDIALOG all the same, and has the focus once shown.
  EXPECT_TRUE(first_is_ok);
  EXPECT_TRUE(focus_on_ok);
  EXPECT_EQ(version, "Tinctra    Ver 0.02");
  // The icon static at 7, 43 dialog units, the icon's own size.
  EXPECT_EQ(icon.left, 12);
  EXPECT_EQ(icon.top, 75);
  EXPECT_EQ(icon.right - icon.left, 32);
  EXPECT_EQ(icon.bottom - icon.top, 32);
  EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(999), dlg, EndingProc, 0), -1);
}

// Under a 192 dpi display the same template lays out at twice the size.
TEST(HiDpi, ProbeDialogScalesWithTheResolution) {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi != 192) GTEST_SKIP() << "run under a 192 dpi display; this one has " << dpi;
  HWND dlg = CreateDialogParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDD_PROBE_DIALOG), nullptr,
                               EndingProc, 0);
  ASSERT_TRUE(dlg);
  // The font's own metrics at 192 dpi, about twice those at 96 (7 x 14).
  RECT units{4, 8, 0, 0};
  MapDialogRect(dlg, &units);
  EXPECT_NEAR(units.left, 14, 1);
  EXPECT_NEAR(units.top, 28, 1);
  RECT client;
  GetClientRect(dlg, &client);
  EXPECT_EQ(client.right, MulDiv(95, units.left, 4));
  EXPECT_EQ(client.bottom, MulDiv(147, units.top, 8));
  DestroyWindow(dlg);
}

// Lines of a popup's published text.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  if (!s.empty() && s.back() == '\n') out.push_back("");
  return out;
}

TEST_F(DialogTest, SystemMenuFromTheKeyboard) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  HMENU m = GetSystemMenu(dlg, FALSE);
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, 0x10, "Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)...");

  std::vector<std::string> published;
  RECT popup_rect{};
  int stage = 0;
  rec.on_idle = [&](WPARAM kind, HWND popup) {
    if (kind != MSGF_MENU || stage != 0) return;
    stage = 1;
    published = lines(x.window_name(popup));
    GetWindowRect(popup, &popup_rect);
    x.tap(XK_Up);  // from nothing highlighted: the last item
    x.tap(XK_Return);
  };
  x.tap(XK_F10, {XK_Shift_L});
  EXPECT_TRUE(uitest::pump_until(dlg, [&] {
    return rec.count(WM_SYSCOMMAND, [](const uitest::Seen& s) { return s.wParam == 0x10; }) == 1;
  }));
  std::vector<std::string> want = {"移動(&M)", "", "閉じる(&C)\tAlt+F4", "",
                                   "Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)..."};
  EXPECT_EQ(published, want);
  // At the top-left corner of the client area.
  POINT origin = uitest::on_screen(dlg, 0, 0);
  EXPECT_EQ(popup_rect.left, origin.x);
  EXPECT_EQ(popup_rect.top, origin.y);

  // The Menu key, then a mnemonic: Close, which ends in Cancel.
  stage = 0;
  rec.on_idle = [&](WPARAM kind, HWND) {
    if (kind != MSGF_MENU || stage != 0) return;
    stage = 1;
    x.tap(XK_c);
  };
  x.tap(XK_Menu);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.commands(IDCANCEL, BN_CLICKED) == 1; }));
  EXPECT_EQ(rec.count(WM_SYSCOMMAND,
                      [](const uitest::Seen& s) { return (s.wParam & 0xFFF0) == SC_CLOSE; }),
            1);

  // Escape closes it without a command; the dialog has its keyboard back.
  stage = 0;
  rec.on_idle = [&](WPARAM kind, HWND) {
    if (kind != MSGF_MENU || stage != 0) return;
    stage = 1;
    x.tap(XK_Escape);
  };
  x.tap(XK_F10, {XK_Shift_L});
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return stage == 1 && GetCapture() == nullptr; }));
  uitest::settle(dlg);
  EXPECT_EQ(rec.count(WM_SYSCOMMAND), 2);
  EXPECT_EQ(rec.commands(IDCANCEL, BN_CLICKED), 1);  // Escape went to the menu, not the dialog

  // SC_KEYMENU, which Alt+Space gives where the window manager lets it through, opens
  // the same menu; Down twice skips the separator to Close.
  stage = 0;
  rec.on_idle = [&](WPARAM kind, HWND) {
    if (kind != MSGF_MENU || stage != 0) return;
    stage = 1;
    x.tap(XK_Down);
    x.tap(XK_Down);
    x.tap(XK_Return);
  };
  PostMessage(dlg, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.commands(IDCANCEL, BN_CLICKED) == 2; }));
}

// An open menu has the keyboard, as on Windows: no other program (nor the window
// manager's key bindings) gets a key until it closes; then the keyboard is free again.
TEST_F(DialogTest, SystemMenuHoldsTheKeyboardWhileOpen) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  Display* other = x.display();
  auto try_grab = [&] {
    int r = XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync,
                          CurrentTime);
    if (r == GrabSuccess) XUngrabKeyboard(other, CurrentTime);
    XSync(other, False);
    return r;
  };
  int stage = 0;
  int while_open = -1;
  rec.on_idle = [&](WPARAM kind, HWND) {
    if (kind != MSGF_MENU || stage != 0) return;
    stage = 1;
    while_open = try_grab();
    x.tap(XK_Escape);
  };
  x.tap(XK_F10, {XK_Shift_L});
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return stage == 1 && GetCapture() == nullptr; }));
  uitest::settle(dlg);
  EXPECT_EQ(while_open, AlreadyGrabbed);
  EXPECT_EQ(try_grab(), GrabSuccess);
  EXPECT_EQ(rec.commands(IDCANCEL, BN_CLICKED), 0);  // Escape went to the menu
  // The dialog has its keyboard back.
  x.tap(XK_Escape);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.commands(IDCANCEL, BN_CLICKED) == 1; }));
}

// The screen point of a spot in the dialog's units.
POINT on_screen_dlu(HWND dlg, int x, int y) {
  RECT r{x, y, x, y};
  MapDialogRect(dlg, &r);
  return uitest::on_screen(dlg, static_cast<int>(r.left), static_cast<int>(r.top));
}

TEST_F(DialogTest, SystemMenuFromARightClick) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  int stage = 0;
  RECT popup_rect{};
  rec.on_idle = [&](WPARAM kind, HWND popup) {
    if (kind != MSGF_MENU || stage != 0) return;
    stage = 1;
    GetWindowRect(popup, &popup_rect);
    // Hover over Close (the third row: an edge, Move, a separator) and click it.
    POINT at{popup_rect.left + 30, popup_rect.top + 3 + 19 + 9 + 9};
    x.move(at.x, at.y);
    x.click(at);
  };
  // A spot of the dialog's own surface, between the controls.
  const POINT surface = on_screen_dlu(dlg, 130, 68), below = on_screen_dlu(dlg, 130, 116);
  x.click(surface, 3);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] {
    return rec.count(WM_SYSCOMMAND,
                     [](const uitest::Seen& s) { return (s.wParam & 0xFFF0) == SC_CLOSE; }) == 1;
  }));
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.commands(IDCANCEL, BN_CLICKED) == 1; }));
  // A click outside the open menu closes it without a command.
  stage = 0;
  rec.on_idle = [&](WPARAM kind, HWND) {
    if (kind != MSGF_MENU || stage != 0) return;
    stage = 1;
    x.click(below);
  };
  x.click(surface, 3);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return stage == 1 && GetCapture() == nullptr; }));
  uitest::settle(dlg);
  EXPECT_EQ(rec.count(WM_SYSCOMMAND), 1);
}

TEST_F(DialogTest, MessageBoxIsModalCentredAndClosesOnEnter) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  // A timer keeps the box's loop going idle again and again; a box that never shows up
  // as expected is ended after a while, so that a fault fails the test, not hangs it.
  SetTimer(dlg, 77, 50, nullptr);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  auto give_up = [&](HWND box) {
    if (std::chrono::steady_clock::now() > deadline) EndDialog(box, -2);
  };
  std::string caption, text;
  bool owner_enabled = true;
  POINT box_centre{}, owner_centre{};
  int stage = 0;
  rec.on_idle = [&](WPARAM kind, HWND box) {
    give_up(box);
    if (kind != MSGF_DIALOGBOX || stage != 0 || !IsWindowVisible(box)) return;
    if (GetForegroundWindow() != box) return;  // wait for the window manager
    // The window manager may still be settling the frame: look again at the next idle
    // while the box is not where it was put.
    RECT b, o;
    GetWindowRect(box, &b);
    GetWindowRect(dlg, &o);
    box_centre = {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    owner_centre = {(o.left + o.right) / 2, (o.top + o.bottom) / 2};
    if ((std::abs(box_centre.x - owner_centre.x) > 2 ||
         std::abs(box_centre.y - owner_centre.y) > 2) &&
        std::chrono::steady_clock::now() < deadline - std::chrono::seconds(5))
      return;
    stage = 1;
    char buf[256];
    GetWindowText(box, buf, sizeof buf);
    caption = buf;
    GetWindowText(GetWindow(box, GW_CHILD), buf, sizeof buf);
    text = buf;
    owner_enabled = IsWindowEnabled(dlg);
    x.tap(XK_Return);
  };
  int r = MessageBox(dlg, "ﾍﾙﾌﾟの起動に失敗しました。", "tinctra", MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(caption, "tinctra");
  EXPECT_EQ(text, "ﾍﾙﾌﾟの起動に失敗しました。");
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(IsWindowEnabled(dlg));
  EXPECT_NEAR(box_centre.x, owner_centre.x, 2);
  EXPECT_NEAR(box_centre.y, owner_centre.y, 2);

  // OK and Cancel: Escape answers Cancel; a NULL caption reads "エラー".
  stage = 0;
  rec.on_idle = [&](WPARAM kind, HWND box) {
    give_up(box);
    if (kind != MSGF_DIALOGBOX || stage != 0 || GetForegroundWindow() != box) return;
    stage = 1;
    char buf[64];
    GetWindowText(box, buf, sizeof buf);
    caption = buf;
    x.tap(XK_Escape);
  };
  EXPECT_EQ(MessageBox(dlg, "?", nullptr, MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(caption, "エラー");
  KillTimer(dlg, 77);
}

}  // namespace
