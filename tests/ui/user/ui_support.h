// What the dialog and control ui tests share: real input through XTest on a connection
// of the test's own, pumping our messages (through IsDialogMessage, as a modal loop
// does) until something has happened, reading pixels back from the X server, and a
// dialog procedure that records what the dialog is told. Tests run on a private Xvfb
// with openbox (tools/xsession), where root and API screen coordinates agree.
#pragma once

#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/api/extensions.h"
#include "platform/api/windows.h"
#include "platform/x11/backend.h"
#include "platform/x11/x11_connection.h"
#include "support/screen.h"

namespace uitest {

// Real input and screen reads on the test's own connection (support::Screen), in the
// API's types.
class Injector {
 public:
  Display* display() const { return screen_.dpy(); }
  void move(int x, int y) { screen_.Move(x, y); }
  void button(int b, bool down) {
    down ? screen_.Press(static_cast<unsigned>(b)) : screen_.Release(static_cast<unsigned>(b));
  }
  void click(POINT p, int b = 1) {
    move(p.x, p.y);
    button(b, true);
    button(b, false);
  }
  void key(KeySym ks, bool down) { screen_.KeyEvent(ks, down); }
  void tap(KeySym ks, std::initializer_list<KeySym> mods = {}) {
    for (KeySym m : mods) key(m, true);
    key(ks, true);
    key(ks, false);
    for (auto it = std::rbegin(mods); it != std::rend(mods); ++it) key(*it, false);
  }
  void type(const std::string& ascii) {
    for (char c : ascii) {
      if (c >= 'A' && c <= 'Z') {
        tap(c, {XK_Shift_L});
      } else if (c == ' ') {
        tap(XK_space);
      } else {
        tap(static_cast<KeySym>(c));
      }
    }
  }

  // The colour of a screen pixel as 0x00BBGGRR, read by this connection.
  COLORREF pixel(int x, int y) {
    const support::Rgb c = screen_.Pixel(x, y);
    return c.r < 0 ? CLR_INVALID : RGB(c.r, c.g, c.b);
  }

  // The UTF-8 name another program sees on one of our windows (_NET_WM_NAME).
  std::string window_name(HWND hwnd) {
    unsigned long xid = tinctra::native_window(hwnd);
    return xid ? wintext::Text(screen_.dpy(), xid) : std::string();
  }

 private:
  support::Screen screen_;
};

// The last mouse motion the pump handed out, in screen coordinates.
inline POINT& last_motion() {
  static POINT at{-1, -1};
  return at;
}

// Dispatches our pending messages once; `dialog` gets the dialog keyboard handling.
inline void pump_once(HWND dialog) {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_MOUSEMOVE) last_motion() = m.pt;
    if (!dialog || !IsWindow(dialog) || !IsDialogMessage(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

// Pumps until `done` holds; false after `timeout_ms` without it.
inline bool pump_until(HWND dialog, const std::function<bool()>& done, int timeout_ms = 5000) {
  return support::Eventually(
      [&] {
        pump_once(dialog);
        return done();
      },
      std::chrono::milliseconds(timeout_ms), std::chrono::milliseconds(2));
}

// Pumps for `ms` whatever comes: for the window manager's and the painting's moments,
// which send us nothing to wait for.
inline void pump_for(HWND dialog, int ms) {
  pump_until(
      dialog, [] { return false; }, ms);
}

// Pumps until the input sent so far has been handled and nothing more is left to do:
// for checks that something did NOT happen. Pointer input is proven handled by a
// motion sent after it (support::PointerInputHandled) when the pointer is over one of
// our windows or captured; then a round trip on our connection brings in every event
// the server has queued for us, keys among them, and the queue is pumped empty.
inline void settle(HWND dialog) {
  static support::Screen input;
  POINT cursor{};
  GetCursorPos(&cursor);
  HWND under = WindowFromPoint(cursor);
  if (dialog && (GetCapture() || under == dialog || IsChild(dialog, under))) {
    int rx = 0, ry = 0;
    input.PointerAt(&rx, &ry);
    const POINT off{rx - cursor.x, ry - cursor.y};  // root less screen coordinates
    support::PointerInputHandled(
        input, [&](const std::function<bool()>& done) { return pump_until(dialog, done); },
        [&](int x, int y) { return last_motion().x + off.x == x && last_motion().y + off.y == y; });
  }
  do {
    XSync(x11::display(), False);
    pump_once(dialog);
  } while (x11::events_pending());
}

inline POINT on_screen(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

inline POINT centre_of(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return on_screen(hwnd, r.right / 2, r.bottom / 2);
}

// A control's rectangle in its dialog's client coordinates.
inline RECT rect_in_parent(HWND ctl) {
  RECT r;
  GetWindowRect(ctl, &r);
  MapWindowPoints(nullptr, GetParent(ctl), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// What a recording dialog procedure saw.
struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

struct Recorder {
  std::vector<Seen> seen;
  // Answers for colour requests by control ID (NULL: none), kept as the test made them.
  std::function<HBRUSH(UINT msg, HDC dc, HWND ctl)> colour;
  std::function<void(WPARAM kind, HWND window)> on_idle;
  BOOL init_result = TRUE;

  int count(UINT msg, std::function<bool(const Seen&)> match = nullptr) const {
    int n = 0;
    for (const Seen& s : seen) {
      if (s.msg == msg && (!match || match(s))) ++n;
    }
    return n;
  }
  int commands(int id, int code) const {
    return count(WM_COMMAND,
                 [&](const Seen& s) { return LOWORD(s.wParam) == id && HIWORD(s.wParam) == code; });
  }
};

inline Recorder*& recorder() {
  static Recorder* r = nullptr;
  return r;
}

inline INT_PTR CALLBACK RecordingProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  Recorder* r = recorder();
  if (!r) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      return r->init_result;
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_LBUTTONDOWN:
      r->seen.push_back({msg, wParam, lParam});
      return FALSE;
    case WM_ENTERIDLE:
      if (r->on_idle) {
        auto hook = r->on_idle;
        hook(wParam, reinterpret_cast<HWND>(lParam));
      }
      return FALSE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      r->seen.push_back({msg, wParam, lParam});
      if (r->colour) {
        return reinterpret_cast<INT_PTR>(
            r->colour(msg, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Waits until the window manager has mapped and activated `dlg`, and has done with
// it: openbox still rearranges a window for a moment after focusing it.
inline bool wait_active(HWND dlg) {
  bool ok =
      pump_until(dlg, [dlg] { return GetForegroundWindow() == dlg && GetFocus() != nullptr; });
  pump_for(dlg, 300);
  return ok && GetForegroundWindow() == dlg;
}

}  // namespace uitest
