// XTest input and window manager requests (see xinput.h).
#include "xinput.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <cstdlib>

namespace fwtest {

namespace {
Display* display() {
  static Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) std::abort();
  return dpy;
}
}  // namespace

void Flush() { XSync(display(), False); }

void MovePointer(int x, int y) {
  XTestFakeMotionEvent(display(), -1, x, y, CurrentTime);
  Flush();
}

void Click(int x, int y) {
  MovePointer(x, y);
  XTestFakeButtonEvent(display(), 1, True, CurrentTime);
  XTestFakeButtonEvent(display(), 1, False, CurrentTime);
  Flush();
}

void TapKey(const char* keysym, bool shift) {
  Display* dpy = display();
  KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysym));
  KeyCode shiftCode = XKeysymToKeycode(dpy, XK_Shift_L);
  if (shift) XTestFakeKeyEvent(dpy, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(dpy, shiftCode, False, CurrentTime);
  Flush();
}

void PressKey(const char* keysym) {
  Display* dpy = display();
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XStringToKeysym(keysym)), True, CurrentTime);
  Flush();
}

void ReleaseKey(const char* keysym) {
  Display* dpy = display();
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XStringToKeysym(keysym)), False, CurrentTime);
  Flush();
}

bool ManagerActive(unsigned long xid) {
  Display* dpy = display();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window active = 0;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False),
                         0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (count == 1) active = *reinterpret_cast<Window*>(data);
    XFree(data);
  }
  if (active != xid) return false;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  for (Window at = focus; at != 0 && at != PointerRoot;) {
    if (at == xid) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, at, &root, &parent, &children, &n)) return false;
    if (children) XFree(children);
    if (at == root) return false;
    at = parent;
  }
  return false;
}

void RequestClose(unsigned long xid) {
  // _NET_CLOSE_WINDOW to the root: the window manager answers with WM_DELETE_WINDOW, as
  // it does for a click on its close button.
  Display* dpy = display();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid;
  e.xclient.message_type = XInternAtom(dpy, "_NET_CLOSE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = 2;  // source: a pager or the like, as a user's click
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &e);
  Flush();
}

}  // namespace fwtest
