// XTest input and window manager requests (see xinput.h), through the test-support
// library's connection.
#include "xinput.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on

#include <cstdlib>

#include "support/screen.h"

namespace fwtest {

namespace {
// The connection opens on the first call and every helper here shares it; if it isn't usable, the
// test process aborts.
support::Screen& screen() {
  static support::Screen s;
  if (!s.ok()) std::abort();
  return s;
}
}  // namespace

void Flush() { screen().Sync(); }

void MovePointer(int x, int y) { screen().Move(x, y); }

void Click(int x, int y) {
  // The button calls carry no position, so the pointer has to be moved first.
  MovePointer(x, y);
  screen().Press(1);
  screen().Release(1);
}

void TapKey(const char* keysym, bool shift) {
  // Shift goes down before the key and up after it, so both key events fall within it.
  if (shift) screen().KeyEvent(XK_Shift_L, true);
  PressKey(keysym);
  ReleaseKey(keysym);
  if (shift) screen().KeyEvent(XK_Shift_L, false);
}

void PressKey(const char* keysym) { screen().KeyEvent(XStringToKeysym(keysym), true); }

void ReleaseKey(const char* keysym) { screen().KeyEvent(XStringToKeysym(keysym), false); }

bool ManagerActive(unsigned long xid) {
  return screen().ActiveWindow() == xid && screen().HasFocus(xid);
}

bool FrameSettled(unsigned long xid, int left, int top, int right, int bottom) {
  Display* d = screen().dpy();
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  // Only the item count matters: it stays 0 while the property is absent, and the four extents
  // themselves are not compared.
  XGetWindowProperty(d, xid, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                     AnyPropertyType, &type, &format, &n, &after, &data);
  if (data) XFree(data);
  wintext::Rect frame;
  if (n != 4 || !screen().FrameRect(xid, &frame)) return false;
  // Right and bottom are exclusive: a frame at x 10 with width 200 matches right 210.
  return frame.x == left && frame.y == top && frame.x + frame.width == right &&
         frame.y + frame.height == bottom;
}

void RequestClose(unsigned long xid) { screen().RequestClose(xid); }

}  // namespace fwtest
