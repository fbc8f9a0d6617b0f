// A window manager for the tests, as small as one can be and still frame windows: it
// reparents each client into a frame with a 20-pixel title strip and 2-pixel borders,
// puts the frame's top-left where the client asked to be (whatever its win_gravity
// says), never answers _NET_REQUEST_FRAME_EXTENTS, and publishes _NET_FRAME_EXTENTS
// only when told to: while the root property LATEWM_PUBLISH is set. That is how
// managers that never answer the request behave, with the delay in the test's hands.
//
//   latewm
//
// It announces itself (_NET_SUPPORTING_WM_CHECK), sets WM_STATE on the clients it
// frames, gives a mapped client the input focus and makes it the active window (and so
// a client that asks with _NET_ACTIVE_WINDOW), and applies a client's configure
// requests to the frame as NorthWest gravity does.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kLeft = 2, kRight = 2, kTop = 20, kBottom = 2;

Display* g_dpy;
Window g_root;
std::map<Window, Window> g_frames;  // client -> frame
Atom g_wm_state, g_extents, g_publish, g_active;
bool g_publishing = false;  // told to: windows framed from then on get theirs at once

int ignore_errors(Display*, XErrorEvent*) { return 0; }

void publish(Window client) {
  long v[4] = {kLeft, kRight, kTop, kBottom};
  XChangeProperty(g_dpy, client, g_extents, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(v), 4);
}

// Tells the client where it is on the root, as ICCCM wants after a move of the frame.
void tell_position(Window client) {
  auto it = g_frames.find(client);
  if (it == g_frames.end()) return;
  XWindowAttributes frame, own;
  if (!XGetWindowAttributes(g_dpy, it->second, &frame) ||
      !XGetWindowAttributes(g_dpy, client, &own))
    return;
  XEvent e{};
  e.xconfigure.type = ConfigureNotify;
  e.xconfigure.event = e.xconfigure.window = client;
  e.xconfigure.x = frame.x + kLeft;
  e.xconfigure.y = frame.y + kTop;
  e.xconfigure.width = own.width;
  e.xconfigure.height = own.height;
  XSendEvent(g_dpy, client, False, StructureNotifyMask, &e);
}

void activate(Window client) {
  XSetInputFocus(g_dpy, client, RevertToPointerRoot, CurrentTime);
  XChangeProperty(g_dpy, g_root, g_active, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&client), 1);
}

void manage(Window client) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(g_dpy, client, &a) || a.override_redirect) return;
  if (g_frames.count(client)) {
    XMapWindow(g_dpy, client);
    return;
  }
  // The client's own position is taken as the frame's, whatever the hints say.
  Window frame =
      XCreateSimpleWindow(g_dpy, g_root, a.x, a.y, static_cast<unsigned>(a.width + kLeft + kRight),
                          static_cast<unsigned>(a.height + kTop + kBottom), 0, 0, 0x808080);
  XSelectInput(g_dpy, frame, SubstructureRedirectMask | SubstructureNotifyMask);
  XAddToSaveSet(g_dpy, client);
  XSelectInput(g_dpy, client, StructureNotifyMask);
  XReparentWindow(g_dpy, client, frame, kLeft, kTop);
  g_frames[client] = frame;
  long state[2] = {NormalState, None};
  XChangeProperty(g_dpy, client, g_wm_state, g_wm_state, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(state), 2);
  XMapWindow(g_dpy, client);
  XMapWindow(g_dpy, frame);
  tell_position(client);
  activate(client);
  if (g_publishing) publish(client);
}

void unmanage(Window client, bool destroyed) {
  auto it = g_frames.find(client);
  if (it == g_frames.end()) return;
  if (!destroyed) {
    XWindowAttributes frame;
    XGetWindowAttributes(g_dpy, it->second, &frame);
    XReparentWindow(g_dpy, client, g_root, frame.x + kLeft, frame.y + kTop);
    XDeleteProperty(g_dpy, client, g_wm_state);
    XRemoveFromSaveSet(g_dpy, client);
  }
  XDestroyWindow(g_dpy, it->second);
  g_frames.erase(it);
}

void configure(const XConfigureRequestEvent& r) {
  auto it = g_frames.find(r.window);
  if (it == g_frames.end()) {
    XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
    XConfigureWindow(g_dpy, r.window, static_cast<unsigned>(r.value_mask), &c);
    return;
  }
  XWindowAttributes frame, own;
  XGetWindowAttributes(g_dpy, it->second, &frame);
  XGetWindowAttributes(g_dpy, r.window, &own);
  int x = (r.value_mask & CWX) ? r.x : frame.x, y = (r.value_mask & CWY) ? r.y : frame.y;
  int w = (r.value_mask & CWWidth) ? r.width : own.width;
  int h = (r.value_mask & CWHeight) ? r.height : own.height;
  XMoveResizeWindow(g_dpy, it->second, x, y, static_cast<unsigned>(w + kLeft + kRight),
                    static_cast<unsigned>(h + kTop + kBottom));
  XResizeWindow(g_dpy, r.window, static_cast<unsigned>(w), static_cast<unsigned>(h));
  tell_position(r.window);
}

}  // namespace

int main() {
  g_dpy = XOpenDisplay(nullptr);
  if (!g_dpy) {
    std::fprintf(stderr, "latewm: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);  // clients' windows vanish at any moment
  g_root = DefaultRootWindow(g_dpy);
  g_wm_state = XInternAtom(g_dpy, "WM_STATE", False);
  g_extents = XInternAtom(g_dpy, "_NET_FRAME_EXTENTS", False);
  g_publish = XInternAtom(g_dpy, "LATEWM_PUBLISH", False);
  g_active = XInternAtom(g_dpy, "_NET_ACTIVE_WINDOW", False);
  XSelectInput(g_dpy, g_root,
               SubstructureRedirectMask | SubstructureNotifyMask | PropertyChangeMask);
  Window check = XCreateSimpleWindow(g_dpy, g_root, -10, -10, 1, 1, 0, 0, 0);
  Atom supporting = XInternAtom(g_dpy, "_NET_SUPPORTING_WM_CHECK", False);
  for (Window w : {g_root, check})
    XChangeProperty(g_dpy, w, supporting, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&check), 1);
  XChangeProperty(g_dpy, check, XInternAtom(g_dpy, "_NET_WM_NAME", False),
                  XInternAtom(g_dpy, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("latewm"), 6);
  Atom supported[] = {g_extents, supporting, g_active};
  XChangeProperty(g_dpy, g_root, XInternAtom(g_dpy, "_NET_SUPPORTED", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(supported), 3);
  XSync(g_dpy, False);
  for (;;) {
    XEvent e;
    XNextEvent(g_dpy, &e);
    switch (e.type) {
      case MapRequest:
        manage(e.xmaprequest.window);
        break;
      case ConfigureRequest:
        configure(e.xconfigurerequest);
        break;
      case UnmapNotify:
        if (e.xunmap.event != g_root && g_frames.count(e.xunmap.window) &&
            e.xunmap.event == e.xunmap.window)
          unmanage(e.xunmap.window, false);
        break;
      case ClientMessage:
        if (e.xclient.message_type == g_active && g_frames.count(e.xclient.window))
          activate(e.xclient.window);
        break;
      case DestroyNotify:
        unmanage(e.xdestroywindow.window, true);
        break;
      case PropertyNotify:
        if (e.xproperty.window == g_root && e.xproperty.atom == g_publish) {
          g_publishing = e.xproperty.state == PropertyNewValue;
          if (g_publishing)
            for (const auto& [client, frame] : g_frames) publish(client);
        }
        break;
    }
    XFlush(g_dpy);
  }
}
