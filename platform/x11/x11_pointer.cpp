// The pointer: XQueryPointer, the grab behind SetCapture, the keyboard grab of menus and
// the cursor shown. The pointer query also carries, in its round trip, the descent's
// questions about the path it found the time before (x11_descent.h).
#include "platform/x11/x11_pointer.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_descent.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_io.h"
#include "platform/x11/x11_reply.h"

namespace x11 {

bool query_pointer(int* root_x, int* root_y, Xid* child, unsigned* keys, bool look_ahead) {
  Display* d = display();
  if (!d) return false;
  drop_look_ahead();
  if (look_ahead) ask_ahead();
  xcb_connection_t* c = XGetXCBConnection(d);
  // Asked last, so that every answer above has come when this one has.
  auto at_root = xcb_query_pointer(c, static_cast<xcb_window_t>(root()));
  count_round_trip();
  auto r = reply(c, xcb_query_pointer_reply, at_root);
  xlib_takes_back(d);
  if (!r || !r->same_screen) {
    drop_look_ahead();
    return false;
  }
  *root_x = r->root_x;
  *root_y = r->root_y;
  *child = r->child;
  const uint16_t mask = r->mask;
  pointer_answered(*root_x, *root_y, *child);
  *keys = 0;
  if (mask & XCB_KEY_BUT_MASK_BUTTON_1) *keys |= MK_LBUTTON;
  if (mask & XCB_KEY_BUT_MASK_BUTTON_2) *keys |= MK_MBUTTON;
  if (mask & XCB_KEY_BUT_MASK_BUTTON_3) *keys |= MK_RBUTTON;
  if (mask & XCB_KEY_BUT_MASK_SHIFT) *keys |= MK_SHIFT;
  if (mask & XCB_KEY_BUT_MASK_CONTROL) *keys |= MK_CONTROL;
  return true;
}

// Motion under the grab comes as hints: one event, then none until the pointer is
// asked for. A drag whose program asks where the pointer is anyway (a probe's tick)
// is then told of motion once between its questions, not at the mouse's rate; the
// window core asks at each hint where nobody else does (input.cpp).
constexpr uint16_t kGrabMask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                               XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_POINTER_MOTION_HINT;

bool grab_pointer(Xid w, unsigned long cursor) {
  Display* d = display();
  if (!d) return false;
  count_round_trip();
  xcb_connection_t* c = XGetXCBConnection(d);
  auto cookie = xcb_grab_pointer(c, 0, static_cast<xcb_window_t>(w), kGrabMask, XCB_GRAB_MODE_ASYNC,
                                 XCB_GRAB_MODE_ASYNC, XCB_NONE, static_cast<xcb_cursor_t>(cursor),
                                 XCB_CURRENT_TIME);
  auto r = reply(c, xcb_grab_pointer_reply, cookie);
  xlib_takes_back(d);
  return r && r->status == XCB_GRAB_STATUS_SUCCESS;
}

void ungrab_pointer() {
  if (display()) XUngrabPointer(display(), CurrentTime);
}

bool grab_keyboard(Xid w) {
  Display* d = display();
  if (!d) return false;
  count_round_trip();
  return XGrabKeyboard(d, w, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

void ungrab_keyboard() {
  if (display()) XUngrabKeyboard(display(), CurrentTime);
}

void change_grab_cursor(unsigned long cursor) {
  if (display()) XChangeActivePointerGrab(display(), kGrabMask, cursor, CurrentTime);
}

void define_cursor(Xid w, unsigned long cursor) {
  Display* d = display();
  if (!d) return;
  if (cursor) {
    XDefineCursor(d, w, cursor);
  } else {
    XUndefineCursor(d, w);
  }
}

unsigned long blank_cursor() {
  static Cursor blank = 0;
  Display* d = display();
  if (!blank && d) {
    char bits[1] = {0};
    Pixmap p = XCreateBitmapFromData(d, root(), bits, 1, 1);
    XColor black{};
    blank = XCreatePixmapCursor(d, p, p, &black, &black, 0, 0);
    XFreePixmap(d, p);
  }
  return blank;
}

void warp_pointer(int x, int y) {
  if (display()) XWarpPointer(display(), None, root(), 0, 0, 0, 0, x, y);
}

unsigned double_click_time() { return 500; }

}  // namespace x11
