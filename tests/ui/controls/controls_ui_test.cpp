// The control classes on a real X server with real input: a button clicks only on a
// release inside, a static without SS_NOTIFY lets a press through to its parent and one
// with it takes the press, the read-only edit refuses typing while its selection
// reaches other programs (read back with xclip), the editable one undoes one step,
// each control asks for its colours with the message its class and style call for, and
// a label answered with a red brush and a red background is red to its edges. A
// screenshot of the probe dialog, filled in as after a reading, is saved under the
// build folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "platform/api/extensions.h"
#include "platform/x11/x11_connection.h"
// After the project's headers, which bring in Xlib.
#include <X11/Xutil.h>

#include "res/resource.h"
#include "tests/ui/user/dialog_test_ids.h"
#include "tests/ui/user/ui_support.h"

namespace {

using uitest::Recorder;

class ControlsTest : public ::testing::Test {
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
  std::string text(int id) {
    char buf[256];
    GetWindowText(item(id), buf, sizeof buf);
    return buf;
  }

  Recorder rec;
  HWND dlg = nullptr;
  uitest::Injector x;
};

// Runs a command while our messages keep being pumped (we may own the selection it
// asks for), and returns what it printed.
std::string run_pumping(HWND dlg, const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "<popen failed>";
  std::string out;
  int fd = fileno(p);
  for (int rounds = 0; rounds < 2500; ++rounds) {
    uitest::pump_once(dlg);
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, 2) > 0) {
      char buf[256];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
  }
  pclose(p);
  return out;
}

TEST_F(ControlsTest, ButtonClicksOnlyOnReleaseInside) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  HWND apply = item(IDC_APPLY);
  POINT in = uitest::centre_of(apply);
  POINT out = uitest::on_screen(apply, -40, -40);
  auto clicks = [&] { return rec.commands(IDC_APPLY, BN_CLICKED); };

  x.move(in.x, in.y);
  x.button(1, true);
  uitest::settle(dlg);
  EXPECT_EQ(clicks(), 0);
  EXPECT_TRUE(SendMessage(apply, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(GetFocus(), apply);  // a press focuses the button
  x.button(1, false);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return clicks() == 1; }));

  // Pressed inside, released outside: no click, and the button comes back up.
  x.move(in.x, in.y);
  x.button(1, true);
  uitest::settle(dlg);
  x.move(out.x, out.y);
  uitest::settle(dlg);
  EXPECT_FALSE(SendMessage(apply, BM_GETSTATE, 0, 0) & BST_PUSHED);
  x.button(1, false);
  uitest::settle(dlg);
  EXPECT_EQ(clicks(), 1);

  // Out and back in before the release: a click.
  x.move(in.x, in.y);
  x.button(1, true);
  uitest::settle(dlg);
  x.move(out.x, out.y);
  uitest::settle(dlg);
  x.move(in.x, in.y);
  uitest::settle(dlg);
  x.button(1, false);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return clicks() == 2; }));

  // BM_CLICK clicks; a disabled button does not.
  SendMessage(apply, BM_CLICK, 0, 0);
  EXPECT_EQ(clicks(), 3);
  EnableWindow(apply, FALSE);
  SendMessage(apply, BM_CLICK, 0, 0);
  x.click(in);
  uitest::settle(dlg);
  EXPECT_EQ(clicks(), 3);
  // The caption changes by SetWindowText.
  EnableWindow(apply, TRUE);
  SetWindowText(apply, "RGB(16)");
  EXPECT_EQ(text(IDC_APPLY), "RGB(16)");
}

TEST_F(ControlsTest, StaticPassesPressesThroughUnlessNotify) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  // With SS_NOTIFY the static takes the press and tells its parent.
  x.click(uitest::centre_of(item(IDC_NOTIFY)));
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.commands(IDC_NOTIFY, STN_CLICKED) == 1; }));
  EXPECT_EQ(rec.count(WM_LBUTTONDOWN), 0);
  // Without it the press goes through to the dialog, at the dialog's coordinates.
  POINT plain = uitest::centre_of(item(IDC_PLAIN));
  x.click(plain);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return rec.count(WM_LBUTTONDOWN) == 1; }));
  POINT at = plain;
  ScreenToClient(dlg, &at);
  const uitest::Seen* down = nullptr;
  for (const auto& s : rec.seen) {
    if (s.msg == WM_LBUTTONDOWN) down = &s;
  }
  ASSERT_TRUE(down);
  EXPECT_EQ(GET_X_LPARAM(down->lParam), at.x);
  EXPECT_EQ(GET_Y_LPARAM(down->lParam), at.y);
  EXPECT_EQ(WindowFromPoint(plain), dlg);
  EXPECT_EQ(WindowFromPoint(uitest::centre_of(item(IDC_NOTIFY))), item(IDC_NOTIFY));
  EXPECT_EQ(rec.commands(IDC_PLAIN, STN_CLICKED), 0);
}

// Keys type their text into an editable edit without an input method: a Latin-1
// letter and a Unicode keysym come out in UTF-8, a dead key types nothing and leaves
// the next letter as it is (nothing is composed), and the locale's character set does
// not matter.
TEST_F(ControlsTest, KeyTextWithoutAnInputMethod) {
  setenv("LC_ALL", "C.UTF-8", 1);  // before the first connection
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_RW)), TRUE);
  // Keycodes of no key, made the test's keys.
  Display* d = x.display();
  int min = 0, max = 0, per = 0;
  XDisplayKeycodes(d, &min, &max);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
  std::vector<int> spare;
  for (int k = max; k >= min && spare.size() < 3; --k) {
    bool empty = true;
    for (int i = 0; i < per; ++i) empty = empty && map[(k - min) * per + i] == NoSymbol;
    if (empty) spare.push_back(k);
  }
  XFree(map);
  ASSERT_EQ(spare.size(), 3u);
  KeySym keys[] = {XStringToKeysym("dead_acute"), XK_eacute, 0x1003042 /* U+3042 */};
  for (int i = 0; i < 3; ++i) XChangeKeyboardMapping(d, spare[i], 1, &keys[i], 1);
  XSync(d, False);
  uitest::settle(dlg);
  x.tap(keys[0]);
  x.tap(XK_e);
  x.tap(keys[1]);
  x.tap(keys[2]);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return text(IDC_RW) == "e\xC3\xA9\xE3\x81\x82"; }))
      << text(IDC_RW);
  KeySym none = NoSymbol;
  for (int k : spare) XChangeKeyboardMapping(d, k, 1, &none, 1);
  XSync(d, False);
}

TEST_F(ControlsTest, ReadOnlyEditRefusesTypingButItsSelectionReachesOthers) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  SetWindowText(item(IDC_RO), "255 :   0 :  16");
  SetWindowText(item(IDC_RW), "");
  rec.seen.clear();

  // Another program holds CLIPBOARD with a text, so that a paste would have something
  // to insert.
  ASSERT_EQ(std::system("printf pasted | xclip -selection clipboard -i 2>/dev/null"), 0);
  std::string offered;
  ASSERT_TRUE(uitest::pump_until(dlg, [&] {
    return tinctra::get_selection_text(tinctra::kClipboard, &offered) && offered == "pasted";
  }));

  // Typing, Backspace, cut and paste change nothing in the read-only edit.
  x.click(uitest::centre_of(item(IDC_RO)));
  ASSERT_TRUE(uitest::pump_until(dlg, [&] { return GetFocus() == item(IDC_RO); }));
  x.type("abc");
  x.tap(XK_BackSpace);
  x.tap(XK_x, {XK_Control_L});
  x.tap(XK_v, {XK_Control_L});
  uitest::settle(dlg);
  EXPECT_EQ(text(IDC_RO), "255 :   0 :  16");
  EXPECT_EQ(rec.commands(IDC_RO, EN_CHANGE), 0);

  // A double-click on a word selects it and offers it as PRIMARY.
  RECT rc;
  GetClientRect(item(IDC_RO), &rc);
  POINT first_word = uitest::on_screen(item(IDC_RO), 6, rc.bottom / 2);
  auto selection = [&] {
    DWORD a = 0, b = 0;
    SendMessage(item(IDC_RO), EM_GETSEL, reinterpret_cast<WPARAM>(&a),
                reinterpret_cast<LPARAM>(&b));
    return std::make_pair(a, b);
  };
  // The second click goes in once the first has put the caret there: openbox drops a
  // click that comes before it has handled the one before (seen with any X client under
  // load). Then PRIMARY is asked for once the word is selected.
  x.click(first_word);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] {
    auto s = selection();
    return s.first == s.second && s.first <= 1;
  }));
  x.click(first_word);
  EXPECT_TRUE(
      uitest::pump_until(dlg, [&] { return selection() == std::make_pair(DWORD{0}, DWORD{3}); }))
      << selection().first << "," << selection().second;
  std::string primary = run_pumping(dlg, "xclip -o -selection primary 2>/dev/null");
  EXPECT_EQ(primary, "255");

  // Ctrl+A, Ctrl+C: the whole reading on CLIPBOARD, for any program to paste.
  x.tap(XK_a, {XK_Control_L});
  x.tap(XK_c, {XK_Control_L});
  uitest::settle(dlg);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] {
    DWORD a = 0, b = 0;
    SendMessage(item(IDC_RO), EM_GETSEL, reinterpret_cast<WPARAM>(&a),
                reinterpret_cast<LPARAM>(&b));
    return a == 0 && b == 15;
  }));
  EXPECT_EQ(run_pumping(dlg, "xclip -o -selection clipboard 2>/dev/null"), "255 :   0 :  16");

  // The editable edit takes typing and a paste, and says so.
  SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_RW)), TRUE);
  x.type("ab");
  x.tap(XK_v, {XK_Control_L});
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return text(IDC_RW) == "ab255 :   0 :  16"; }))
      << text(IDC_RW);
  EXPECT_GE(rec.commands(IDC_RW, EN_CHANGE), 3);
  x.tap(XK_BackSpace);
  x.tap(XK_Left, {XK_Shift_L});
  x.tap(XK_Left, {XK_Shift_L});
  x.type("X");
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return text(IDC_RW) == "ab255 :   0 : X"; }))
      << text(IDC_RW);
  // One step of undo, by Ctrl+Z or WM_UNDO (the edit's menu sends it); a second
  // undoes the undo. A program's own text leaves nothing to undo.
  x.tap(XK_z, {XK_Control_L});
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return text(IDC_RW) == "ab255 :   0 :  1"; }))
      << text(IDC_RW);
  EXPECT_TRUE(SendMessage(item(IDC_RW), EM_CANUNDO, 0, 0));
  SendMessage(item(IDC_RW), WM_UNDO, 0, 0);
  EXPECT_EQ(text(IDC_RW), "ab255 :   0 : X");
  SendMessage(item(IDC_RO), WM_UNDO, 0, 0);
  EXPECT_EQ(text(IDC_RO), "255 :   0 :  16");
  SetWindowText(item(IDC_RW), "ab255 :   0 : X");
  EXPECT_FALSE(SendMessage(item(IDC_RW), EM_CANUNDO, 0, 0));
  // Without ES_AUTOHSCROLL the text stays within the box: typing beyond it is refused.
  SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_NARROW)), TRUE);
  const std::string typed = "wwwwwwwwwwwwwwwwwwww";  // one width: what fits is a prefix
  x.type(typed);
  uitest::settle(dlg);
  std::string kept = text(IDC_NARROW);
  EXPECT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), typed.size());
  EXPECT_EQ(typed.compare(0, kept.size(), kept), 0) << kept;
  // Focus notifications go to the parent.
  EXPECT_GE(rec.commands(IDC_RW, EN_SETFOCUS), 1);
  EXPECT_GE(rec.commands(IDC_RO, EN_KILLFOCUS), 1);
}

TEST_F(ControlsTest, EachControlAsksForItsColoursWithTheRightKind) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  uitest::pump_for(dlg, 200);  // the manager's framing and the first paints
  auto asked = [&](int id, UINT msg) {
    return rec.count(msg, [&](const uitest::Seen& s) {
      return GetDlgCtrlID(reinterpret_cast<HWND>(s.lParam)) == id;
    });
  };
  struct Case {
    int id;
    UINT msg;
  } cases[] = {
      {IDC_RW, WM_CTLCOLOREDIT},                                  // an editable edit
      {IDC_RO, WM_CTLCOLORSTATIC},                                // read-only
      {IDC_DISABLED, WM_CTLCOLORSTATIC},                          // disabled
      {IDC_NOTIFY, WM_CTLCOLORSTATIC},                            // statics
      {IDC_PLAIN, WM_CTLCOLORSTATIC},    {IDOK, WM_CTLCOLORBTN},  // buttons
      {IDC_APPLY, WM_CTLCOLORBTN},
  };
  for (const Case& c : cases) {
    EXPECT_GE(asked(c.id, c.msg), 1) << c.id;
    for (UINT other = WM_CTLCOLORMSGBOX; other <= WM_CTLCOLORSTATIC; ++other) {
      if (other != c.msg) {
        EXPECT_EQ(asked(c.id, other), 0) << c.id << " " << other;
      }
    }
  }
  EXPECT_GE(
      rec.count(WM_CTLCOLORDLG,
                [&](const uitest::Seen& s) { return reinterpret_cast<HWND>(s.lParam) == dlg; }),
      1);
  // Writing a control's text repaints it, and so asks again.
  int before = asked(IDC_PLAIN, WM_CTLCOLORSTATIC);
  SetWindowText(item(IDC_PLAIN), "G");
  EXPECT_TRUE(
      uitest::pump_until(dlg, [&] { return asked(IDC_PLAIN, WM_CTLCOLORSTATIC) > before; }));
  // Making an edit read-only changes how it asks.
  SendMessage(item(IDC_RW), EM_SETREADONLY, TRUE, 0);
  before = asked(IDC_RW, WM_CTLCOLORSTATIC);
  InvalidateRect(item(IDC_RW), nullptr, TRUE);
  EXPECT_TRUE(uitest::pump_until(dlg, [&] { return asked(IDC_RW, WM_CTLCOLORSTATIC) > before; }));
}

// Whether `c` lies between `a` and `b` channel by channel, in the same proportion: the
// colour of an antialiased glyph edge drawn in `b` over `a`.
bool blend_of(COLORREF c, COLORREF a, COLORREF b) {
  int ca[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
  int aa[3] = {GetRValue(a), GetGValue(a), GetBValue(a)};
  int bb[3] = {GetRValue(b), GetGValue(b), GetBValue(b)};
  int k = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::abs(bb[i] - aa[i]) > std::abs(bb[k] - aa[k])) k = i;
  }
  if (bb[k] == aa[k]) return c == a;
  double t = double(ca[k] - aa[k]) / (bb[k] - aa[k]);
  if (t < -0.01 || t > 1.01) return false;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(ca[i] - (aa[i] + t * (bb[i] - aa[i]))) > 3) return false;
  }
  return true;
}

// Counts the pixels of a client area (inside `inset`) that are neither the background
// `want` nor the text colour `text` drawn over it; `*matches` counts exact `want`.
int off_colour(uitest::Injector& x, HWND hwnd, int inset, COLORREF want, COLORREF text,
               int* matches) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  POINT o = uitest::on_screen(hwnd, 0, 0);
  const auto pixels =
      support::ReadPixels(x.display(), DefaultRootWindow(x.display()),
                          {static_cast<int>(o.x), static_cast<int>(o.y), static_cast<int>(rc.right),
                           static_cast<int>(rc.bottom)});
  if (pixels.empty()) return -1;
  int off = 0;
  *matches = 0;
  for (int yy = inset; yy < rc.bottom - inset; ++yy) {
    for (int xx = inset; xx < rc.right - inset; ++xx) {
      const support::Rgb& p = pixels[static_cast<size_t>(yy) * rc.right + xx];
      COLORREF c = RGB(p.r, p.g, p.b);
      if (c == want) {
        ++*matches;
      } else if (!blend_of(c, want, text)) {
        ++off;
      }
    }
  }
  return off;
}

TEST_F(ControlsTest, LabelIsTheAnsweredColourToItsEdgesAndBrushesAreNotKept) {
  const COLORREF red = RGB(255, 0, 0);
  HBRUSH current = nullptr;  // the parent deletes its last answer at the next request
  int answered = 0;
  rec.colour = [&](UINT msg, HDC dc, HWND ctl) -> HBRUSH {
    if (msg != WM_CTLCOLORSTATIC || GetDlgCtrlID(ctl) != IDC_NOTIFY) return nullptr;
    if (current) DeleteObject(current);
    current = CreateSolidBrush(red);
    SetBkColor(dc, red);
    ++answered;
    return current;
  };
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 20; ++i) {
    SetWindowText(item(IDC_NOTIFY), i % 2 ? "R" : "Notify");
    uitest::pump_until(
        dlg, [&] { return answered > i + 1; }, 2000);
  }
  SetWindowText(item(IDC_NOTIFY), "R");
  // Painted, and shown by a compositing manager a moment later.
  uitest::settle(dlg);
  uitest::pump_for(dlg, 300);
  EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objects + 1);

  // Inside its one-pixel sunken border the label is red, but for its letter, which is
  // drawn in the text colour (black): no grey band around the character.
  int red_pixels = 0;
  int off = off_colour(x, item(IDC_NOTIFY), 1, red, RGB(0, 0, 0), &red_pixels);
  EXPECT_EQ(off, 0);
  RECT rc;
  GetClientRect(item(IDC_NOTIFY), &rc);
  int area = (rc.right - 2) * (rc.bottom - 2);
  EXPECT_GT(red_pixels, area * 3 / 4);
  EXPECT_LT(red_pixels, area);  // the letter is there
  // A label without an answer paints in the dialog's face colour.
  int face = 0;
  EXPECT_EQ(off_colour(x, item(IDC_PLAIN), 0, RGB(192, 192, 192), RGB(0, 0, 0), &face), 0);
  EXPECT_GT(face, 0);
  rec.colour = nullptr;
  if (current) DeleteObject(current);
}

TEST_F(ControlsTest, ProgressBarMessagesAndFill) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  HWND bar = item(IDC_BAR);
  EXPECT_EQ(SendMessage(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 255)), MAKELRESULT(0, 100));
  EXPECT_EQ(SendMessage(bar, PBM_SETBARCOLOR, 0, RGB(255, 0, 0)), CLR_DEFAULT);
  EXPECT_EQ(SendMessage(bar, PBM_SETBARCOLOR, 0, RGB(0, 0, 255)), RGB(255, 0, 0));
  EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 300, 0), 0);
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 255);
  EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 0, 0), 255);
  EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, FALSE, 0), 255);
  SendMessage(bar, PBM_SETPOS, 128, 0);
  SetWindowText(bar, "Progress1");  // kept, never shown
  // Painted, and shown by a compositing manager a moment later.
  uitest::settle(dlg);
  uitest::pump_for(dlg, 300);
  RECT rc;
  GetClientRect(bar, &rc);
  int mid_y = rc.bottom / 2;
  // Inside the 2-pixel sunken border and a pixel of margin: blue up to about half.
  EXPECT_EQ(x.pixel(uitest::on_screen(bar, 4, mid_y).x, uitest::on_screen(bar, 4, mid_y).y),
            RGB(0, 0, 255));
  POINT late = uitest::on_screen(bar, rc.right - 5, mid_y);
  EXPECT_EQ(x.pixel(late.x, late.y), RGB(192, 192, 192));
  POINT edge = uitest::on_screen(bar, 0, 0);
  EXPECT_EQ(x.pixel(edge.x, edge.y), RGB(128, 128, 128));  // the sunken edge's shadow
}

// A control asked to repaint draws the same pixels ten times a second while a probe
// runs; only what changes them reaches the server: nothing for a bar or a text that
// looks as before, one fill for each colour of what changed, and the result is what a
// whole repaint (after an expose) draws.
TEST_F(ControlsTest, RepaintsSendOnlyWhatChangesThePixels) {
  ASSERT_TRUE(open(IDD_SAMPLE));
  ASSERT_TRUE(uitest::wait_active(dlg));
  HWND bar = item(IDC_BAR), edit = item(IDC_RO);
  SendMessage(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 255));
  SendMessage(bar, PBM_SETBARCOLOR, 0, RGB(0, 0, 255));
  SendMessage(bar, PBM_SETPOS, 100, 0);
  SetWindowText(edit, "1250 x 750");
  uitest::settle(dlg);
  Display* dpy = x11::display();
  // The requests a repaint of `h` sends after `change`.
  auto requests = [&](HWND h, const std::function<void()>& change) {
    XFlush(dpy);
    const unsigned long before = XNextRequest(dpy);
    change();
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    return XNextRequest(dpy) - before;
  };
  // The control's pixels as the server has them.
  auto pixels = [&](HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    XImage* img =
        XGetImage(dpy, tinctra::native_window(h), 0, 0, rc.right, rc.bottom, AllPlanes, ZPixmap);
    std::vector<unsigned long> out;
    for (int y = 0; img && y < rc.bottom; ++y)
      for (int x = 0; x < rc.right; ++x) out.push_back(XGetPixel(img, x, y));
    if (img) XDestroyImage(img);
    return out;
  };
  // What a whole repaint draws: an expose makes the next paint go out in full.
  auto repainted = [&](HWND h) {
    XClearArea(dpy, tinctra::native_window(h), 0, 0, 0, 0, True);
    XSync(dpy, False);
    uitest::settle(dlg);
    return pixels(h);
  };
  const struct {
    const char* what;
    HWND control;
    std::function<void()> change;
    unsigned long most;  // requests at most
  } cases[] = {
      {"the bar as it was", bar, [] {}, 0},
      {"the bar at the same position", bar, [&] { SendMessage(bar, PBM_SETPOS, 100, 0); }, 0},
      {"the text as it was", edit, [&] { SetWindowText(edit, "1250 x 750"); }, 0},
      // The bar's colour and its background: a colour change and a fill each.
      {"the bar one step on", bar, [&] { SendMessage(bar, PBM_SETPOS, 101, 0); }, 4},
      {"the bar back", bar, [&] { SendMessage(bar, PBM_SETPOS, 100, 0); }, 4},
      // The background and the text: two fills with their colours, the text's request
      // and its clip.
      {"a new text", edit, [&] { SetWindowText(edit, "1251 x 750"); }, 6},
      {"a longer text", edit, [&] { SetWindowText(edit, "1251 x 1750"); }, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LE(requests(c.control, c.change), c.most);
    const std::vector<unsigned long> sent = pixels(c.control);
    EXPECT_EQ(sent, repainted(c.control));
  }
}

// The probe dialog as a user sees it after a reading of red 255, green 0, blue 16, with
// the window manager's frame: saved as a PNG (sample_dialog.png) beside this test.
TEST_F(ControlsTest, Screenshot) {
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  HBRUSH brushes[4] = {CreateSolidBrush(colours[0]), CreateSolidBrush(colours[1]),
                       CreateSolidBrush(colours[2]), CreateSolidBrush(RGB(255, 0, 16))};
  rec.colour = [&](UINT msg, HDC dc, HWND ctl) -> HBRUSH {
    int id = GetDlgCtrlID(ctl);
    if (msg == WM_CTLCOLOREDIT && id == IDC_EDIT_SWATCH) {
      SetBkColor(dc, RGB(255, 0, 16));
      return brushes[3];
    }
    if (msg == WM_CTLCOLORSTATIC && id >= IDC_LABEL_RED && id <= IDC_LABEL_BLUE) {
      SetBkColor(dc, colours[id - IDC_LABEL_RED]);
      return brushes[id - IDC_LABEL_RED];
    }
    return nullptr;
  };
  ASSERT_TRUE(open(IDD_PROBE_DIALOG));
  HMENU m = GetSystemMenu(dlg, FALSE);
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, 0x10, "Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)...");
  const int bars[] = {IDC_PROG_RED, IDC_PROG_GREEN, IDC_PROG_BLUE};
  const int values[] = {255, 0, 16};
  for (int i = 0; i < 3; ++i) {
    SendMessage(item(bars[i]), PBM_SETRANGE, 0, MAKELPARAM(0, 255));
    SendMessage(item(bars[i]), PBM_SETBARCOLOR, 0, colours[i]);
    SendMessage(item(bars[i]), PBM_SETPOS, values[i], 0);
  }
  SetWindowText(item(IDC_EDIT_COLOR), "255 :   0 :  16");
  SetWindowText(item(IDC_EDIT_POSITION), "100 x 200");
  ASSERT_TRUE(uitest::wait_active(dlg));
  uitest::pump_for(dlg, 500);  // the manager's framing and the first paints

  RECT frame;
  GetWindowRect(dlg, &frame);
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  const auto pixels =
      support::ReadPixels(x.display(), DefaultRootWindow(x.display()),
                          {static_cast<int>(frame.left), static_cast<int>(frame.top), w, h});
  ASSERT_FALSE(pixels.empty());
  {
    std::ofstream ppm("sample_dialog.ppm", std::ios::binary);
    ppm << "P6\n" << w << " " << h << "\n255\n";
    for (const support::Rgb& p : pixels) {
      char rgb[3] = {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
      ppm.write(rgb, 3);
    }
  }
  int rc = std::system("convert sample_dialog.ppm -depth 8 sample_dialog.png 2>/dev/null");
  if (rc == 0) std::remove("sample_dialog.ppm");
  // The swatch shows the reading's colour inside its edge.
  POINT s = uitest::on_screen(item(IDC_EDIT_SWATCH), 10, 11);
  EXPECT_EQ(x.pixel(s.x, s.y), RGB(255, 0, 16));
  rec.colour = nullptr;
  DestroyWindow(dlg);
  for (HBRUSH b : brushes) DeleteObject(b);
}

}  // namespace
