// Every text of the two dialog templates, and every reading the probe dialog shows in
// its edits, fits its control at the templates' font (9 points of the Japanese face) on
// the screen this runs on; the test list runs it at 96, 120, 144 and 192 dpi, set by
// the server and by Xft.dpi. First measured through our GDI with the real fonts, the
// dialog units converted as the dialog manager does; then on the screen: the dialogs
// built from the templates show each text whole, its ink inside the control's inner
// border, exactly as wide as in a control with room to spare.
#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/api/extensions.h"
#include "platform/api/windows.h"
#include "platform/model/resource_loader.h"
#include "platform/x11/x11_connection.h"
#include "probe/colour_text.h"
#include "res/resource.h"
#include "tests/unit/resources/res_reader.h"

// Xlib after gtest: its None macro breaks gtest's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int dpi() {
  HDC dc = GetDC(nullptr);
  int d = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return d;
}

int width(HDC dc, const std::string& text) {
  SIZE s{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
  return static_cast<int>(s.cx);
}

// The readings an edit of the probe dialog can show that are widest in the font
// selected into `dc`: of every colour in both bases (the components are formatted
// alike, so the widest grey is the widest colour), the invalid reading, and positions
// on a screen left of the primary monitor and on the largest screen X allows.
std::vector<std::string> readings(int id, HDC dc) {
  auto widest = [&](int radix) {
    std::string best;
    for (int v = 0; v < 256; ++v) {
      std::string t = tinctra::ReadingText(RGB(v, v, v), radix);
      if (width(dc, t) >= width(dc, best)) best = t;
    }
    return best;
  };
  switch (id) {
    case IDC_EDIT_COLOR:
      return {widest(10), widest(16), tinctra::kColorInvalidText};
    case IDC_EDIT_POSITION:
      return {tinctra::PositionText(-1920, 1079), tinctra::PositionText(8191, 8191)};
    case IDC_EDIT_SWATCH:
      return {tinctra::kSwatchInvalidText};
    default:
      return {};
  }
}

// The template's font on a screen DC, with the base units it gives.
struct Measure {
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ old = nullptr;
  int bux = 0, buy = 0;

  Measure(const std::string& face, int points) {
    dc = GetDC(nullptr);
    LOGFONT lf{};
    lf.lfHeight = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    font = CreateFontIndirect(&lf);
    old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    bux = (width(dc, letters) / 26 + 1) / 2;
    buy = static_cast<int>(tm.tmHeight);
  }
  ~Measure() {
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
  }
};

resreader::Dialog dialog_template(int id) {
  user::ResourceBytes bytes = user::find_resource_bytes(nullptr, RT_DIALOG, MAKEINTRESOURCE(id));
  if (!bytes.data) return {};
  return resreader::parse_dialog(resreader::Bytes(bytes.data, bytes.data + bytes.size));
}

// The room a text has in a control: its width less the edges, margins and focus
// rectangle the control draws inside it.
int room(const resreader::DialogItem& it, int bux) {
  int px = MulDiv(it.cx, bux, 4);
  if (it.cls == "#128" || it.cls == "BUTTON") return px - 6;  // raised edge, focus rectangle
  if (it.cls == "#129" || it.cls == "EDIT") return px - 6;    // sunken edge, margins
  return (it.style & SS_SUNKEN) ? px - 2 : px;
}

void expect_texts_fit(int template_id, const std::string& face_override = "") {
  resreader::Dialog d = dialog_template(template_id);
  ASSERT_FALSE(d.items.empty());
  Measure m(face_override.empty() ? d.face : face_override, d.point_size);
  ASSERT_GT(m.bux, 0);
  std::cout << "template " << template_id << " at " << dpi() << " dpi: base units " << m.bux
            << " x " << m.buy << "\n";
  for (const auto& it : d.items) {
    if (it.cls == "MSCTLS_PROGRESS32" || (!it.text.empty() && it.text[0] == '#')) continue;
    std::vector<std::string> texts = readings(static_cast<int>(it.id), m.dc);
    if (!it.text.empty()) texts.push_back(it.text);
    for (const std::string& t : texts) {
      std::cout << "  \"" << t << "\" " << width(m.dc, t) << " of " << room(it, m.bux) << " px\n";
      EXPECT_LE(width(m.dc, t), room(it, m.bux))
          << "template " << template_id << ": \"" << t << "\" does not fit control " << it.id;
    }
    EXPECT_LE(m.buy, MulDiv(it.cy, m.buy, 8)) << it.text;
  }
}

TEST(ResTextFits, RunsAtTheResolutionTheListGivesIt) {
  const char* want = std::getenv("TEXT_FITS_DPI");
  ASSERT_NE(want, nullptr) << "run through the test list, which sets TEXT_FITS_DPI";
  EXPECT_EQ(dpi(), std::atoi(want));
}

TEST(ResTextFits, ProbeDialog) { expect_texts_fit(IDD_PROBE_DIALOG); }
TEST(ResTextFits, AboutBox) { expect_texts_fit(IDD_ABOUTBOX); }

// The measure tells the faces apart: IPA P Gothic on its own, whose digits are wide
// against its letters, cuts the widest colour reading at every resolution tested.
TEST(ResTextFits, IpaPGothicAloneWouldCutTheColourReading) {
  resreader::Dialog d = dialog_template(IDD_PROBE_DIALOG);
  Measure m("IPAPGothic", d.point_size);
  for (const auto& it : d.items) {
    if (it.id != IDC_EDIT_COLOR) continue;
    std::string widest = readings(IDC_EDIT_COLOR, m.dc)[0];
    EXPECT_GT(width(m.dc, widest), room(it, m.bux)) << widest;
  }
}

// ---------------------------------------------------------------- on the screen

// The bounding box of a control's text, read back from the server: the pixels inside
// `inset` that differ from the commonest one there (the control's face).
struct Ink {
  bool any = false;
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
  }
  void TearDown() override {
    if (dlg) DestroyWindow(dlg);
    pump();
    XCloseDisplay(dpy);
  }
  void pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  bool viewable(HWND hwnd) {
    XWindowAttributes a{};
    return XGetWindowAttributes(dpy, tinctra::native_window(hwnd), &a) && a.map_state == IsViewable;
  }
  // Opens a template as a modeless dialog and waits until the window manager shows it.
  void open(int id) {
    dlg = CreateDialogParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(id), nullptr, Proc, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    for (int i = 0; i < 3000 && !viewable(dlg); ++i) {
      pump();
      usleep(2000);
    }
    ASSERT_TRUE(viewable(dlg));
    pump();
  }
  Ink ink(HWND control, int inset) {
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
    XSync(x11::display(), False);
    RECT rc;
    GetClientRect(control, &rc);
    const int w = static_cast<int>(rc.right), h = static_cast<int>(rc.bottom);
    Ink box;
    XImage* im = XGetImage(dpy, tinctra::native_window(control), 0, 0, w, h, AllPlanes, ZPixmap);
    if (!im) return box;
    std::map<unsigned long, int> counts;
    for (int y = inset; y < h - inset; ++y)
      for (int x = inset; x < w - inset; ++x) ++counts[XGetPixel(im, x, y)];
    unsigned long face = 0;
    int most = 0;
    for (const auto& [pixel, n] : counts)
      if (n > most) most = n, face = pixel;
    box.left = w, box.top = h;
    for (int y = inset; y < h - inset; ++y)
      for (int x = inset; x < w - inset; ++x) {
        if (XGetPixel(im, x, y) == face) continue;
        box.any = true;
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
    XDestroyImage(im);
    return box;
  }
  // Checks that `control` shows `text` whole: its ink lies inside the control's edge
  // (and inside a button's focus rectangle) and has the size of the same text in a
  // control of the same class, style and height as wide as the whole dialog.
  void expect_whole(HWND control, const std::string& text) {
    SetWindowText(control, text.c_str());
    char cls[32] = "";
    GetClassName(control, cls, sizeof cls);
    const DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
    int inset = 0;
    if (!strcasecmp(cls, "Button"))
      inset = 5;
    else if (style & WS_BORDER)
      inset = 2;
    else if (!strcasecmp(cls, "Static") && (style & SS_SUNKEN))
      inset = 1;
    Ink got = ink(control, inset);

    RECT rc, client;
    GetClientRect(control, &rc);
    GetClientRect(dlg, &client);
    HWND wide = CreateWindowEx(0, cls, text.c_str(), style & ~WS_TABSTOP, 0, 0,
                               static_cast<int>(client.right), static_cast<int>(rc.bottom), dlg,
                               nullptr, GetModuleHandle(nullptr), nullptr);
    ASSERT_NE(wide, nullptr);
    // A new control goes below its siblings, as on Windows; this one must be seen whole.
    SetWindowPos(wide, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SendMessage(wide, WM_SETFONT, SendMessage(dlg, WM_GETFONT, 0, 0), FALSE);
    for (int i = 0; i < 3000 && !viewable(wide); ++i) {
      pump();
      usleep(2000);
    }
    Ink want = ink(wide, inset);
    DestroyWindow(wide);
    pump();

    SCOPED_TRACE("\"" + text + "\" in a " + cls + " " + std::to_string(rc.right) + " px wide");
    ASSERT_TRUE(want.any);
    ASSERT_TRUE(got.any);
    EXPECT_EQ(got.width(), want.width()) << "the text is cut";
    EXPECT_EQ(got.height(), want.height()) << "the text is cut";
    EXPECT_GE(got.left, inset);
    EXPECT_LE(got.right, rc.right - inset);
  }
  void expect_every_text_whole() {
    HDC dc = GetDC(dlg);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(dlg, WM_GETFONT, 0, 0)));
    std::vector<std::pair<HWND, std::string>> cases;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[32] = "", text[256] = "";
      GetClassName(c, cls, sizeof cls);
      GetWindowText(c, text, sizeof text);
      if (!strcasecmp(cls, "msctls_progress32")) continue;
      for (const std::string& r : readings(GetDlgCtrlID(c), dc)) cases.emplace_back(c, r);
      const bool icon =
          !strcasecmp(cls, "Static") && (GetWindowLong(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
      if (text[0] && !icon) cases.emplace_back(c, text);
    }
    SelectObject(dc, old);
    ReleaseDC(dlg, dc);
    ASSERT_GE(cases.size(), 3u);
    for (const auto& [control, text] : cases) expect_whole(control, text);
  }

  static INT_PTR CALLBACK Proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

  Display* dpy = nullptr;
  HWND dlg = nullptr;
};

TEST_F(Screen, ProbeDialogShowsEveryReadingWhole) {
  open(IDD_PROBE_DIALOG);
  expect_every_text_whole();
}

TEST_F(Screen, AboutBoxShowsEveryTextWhole) {
  open(IDD_ABOUTBOX);
  expect_every_text_whole();
}

}  // namespace
