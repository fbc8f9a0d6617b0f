// Our X windows: creating them with the properties the window manager and other
// programs read (EWMH, ICCCM, Motif hints, our texts and control IDs), placing them,
// and the requests to the manager (activate, iconify, frame extents, keyboard move).
// The backend's map of our windows lives here, and the time of the latest event.
#include "platform/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_draw_send.h"
#include "platform/x11/x11_font.h"
#include "platform/x11/x11_frame.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_io.h"
#include "platform/x11/x11_property.h"
#include "platform/x11/x11_reply.h"
#include "platform/x11/x11_startup.h"

namespace x11 {

namespace {

std::unordered_map<Xid, Xid> g_frames;  // frame -> our top-level
// Every X window we made and have not destroyed: its top-level and its parent (0 for a
// top-level). This map, not the window core's, says which windows are ours.
struct OwnWindow {
  Xid top, parent;
};
std::unordered_map<Xid, OwnWindow> g_own;
// What each of our windows has published (set_window_texts): its text and class.
struct Published {
  std::string text, res_class;
};
std::unordered_map<Xid, Published> g_published;
Time g_last_time = CurrentTime;

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | FocusChangeMask;

// Motif hints: which functions and decorations the manager offers.
struct MotifHints {
  unsigned long flags, functions, decorations;
  long input_mode;
  unsigned long status;
};
constexpr unsigned long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
constexpr unsigned long kMwmFuncResize = 2, kMwmFuncMove = 4, kMwmFuncMinimize = 8,
                        kMwmFuncMaximize = 16, kMwmFuncClose = 32;
constexpr unsigned long kMwmDecorBorder = 2, kMwmDecorResizeh = 4, kMwmDecorTitle = 8,
                        kMwmDecorMenu = 16, kMwmDecorMinimize = 32, kMwmDecorMaximize = 64;

void set_size_hints(Display* d, Window w, int x, int y, int width, int height, bool fixed) {
  XSizeHints* h = XAllocSizeHints();
  h->flags = USPosition | PPosition | PWinGravity;
  h->x = x;
  h->y = y;
  h->win_gravity = NorthWestGravity;
  if (fixed) {
    h->flags |= PMinSize | PMaxSize;
    h->min_width = h->max_width = width;
    h->min_height = h->max_height = height;
  }
  XSetWMNormalHints(d, w, h);
  XFree(h);
}

void send_to_root(Display* d, Window w, Atom type, long a, long b, long c, long e, long f) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = a;
  ev.xclient.data.l[1] = b;
  ev.xclient.data.l[2] = c;
  ev.xclient.data.l[3] = e;
  ev.xclient.data.l[4] = f;
  XSendEvent(d, root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &ev);
}

}  // namespace

void remember_frame(Xid top, Xid frame) {
  for (auto it = g_frames.begin(); it != g_frames.end();) {
    it = it->second == top ? g_frames.erase(it) : std::next(it);
  }
  if (frame && frame != root()) g_frames[frame] = top;
}
bool framed(Xid w) {
  for (const auto& [frame, top] : g_frames)
    if (top == w) return true;
  return false;
}
Xid own_top_level_in_frame(Xid frame) {
  auto it = g_frames.find(frame);
  return it == g_frames.end() ? 0 : it->second;
}
Xid top_level_of(Xid w) {
  auto it = g_own.find(w);
  return it == g_own.end() ? 0 : it->second.top;
}
Time last_event_time() { return g_last_time; }
void note_event_time(Time t) {
  if (t != CurrentTime) g_last_time = t;
}

Xid create_window(const WindowSpec& desc) {
  Display* d = display();
  if (!d) return 0;
  Window parent = desc.parent ? desc.parent : root();
  XSetWindowAttributes a{};
  a.background_pixmap = None;
  a.bit_gravity = NorthWestGravity;
  a.win_gravity = NorthWestGravity;
  a.override_redirect = desc.override_redirect;
  a.event_mask = kEventMask | (desc.parent ? 0 : StructureNotifyMask | PropertyChangeMask);
  unsigned long mask = CWBackPixmap | CWBitGravity | CWWinGravity | CWEventMask;
  if (!desc.parent) mask |= CWOverrideRedirect;
  Window w =
      XCreateWindow(d, parent, desc.x, desc.y, std::max(1, desc.width), std::max(1, desc.height), 0,
                    CopyFromParent, InputOutput, CopyFromParent, mask, &a);
  if (!w) return 0;
  g_published.erase(w);  // an id the server gave out again: nothing published on it yet
  if (desc.parent) {
    Xid top = top_level_of(desc.parent);
    g_own[w] = {top ? top : desc.parent, desc.parent};
    return w;
  }
  g_own[w] = {w, 0};
  if (desc.override_redirect) return w;

  XWMHints* wm = XAllocWMHints();
  wm->flags = InputHint | StateHint;
  wm->input = True;
  wm->initial_state = NormalState;
  XSetWMHints(d, w, wm);
  XFree(wm);
  set_size_hints(d, w, desc.x, desc.y, desc.width, desc.height, desc.fixed_size);
  Atom protocols[] = {atoms().wm_delete_window, atoms().net_wm_ping};
  XSetWMProtocols(d, w, protocols, 2);
  long pid = getpid();
  XChangeProperty(d, w, atoms().net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  Atom type = desc.dialog ? atoms().net_wm_window_type_dialog : atoms().net_wm_window_type_normal;
  XChangeProperty(d, w, atoms().net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  if (!desc.taskbar) {
    Atom state = atoms().net_wm_state_skip_taskbar;
    XChangeProperty(d, w, atoms().net_wm_state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&state), 1);
  }
  MotifHints mh{};
  mh.flags = kMwmHintsFunctions | kMwmHintsDecorations;
  mh.functions = kMwmFuncMove | kMwmFuncClose;
  mh.decorations = kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu;
  if (!desc.fixed_size) mh.functions |= kMwmFuncResize, mh.decorations |= kMwmDecorResizeh;
  if (desc.minimize_box) mh.functions |= kMwmFuncMinimize, mh.decorations |= kMwmDecorMinimize;
  if (desc.maximize_box) mh.functions |= kMwmFuncMaximize, mh.decorations |= kMwmDecorMaximize;
  XChangeProperty(d, w, atoms().motif_wm_hints, atoms().motif_wm_hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&mh), 5);
  if (desc.transient_for) XSetTransientForHint(d, w, desc.transient_for);
  startup_window_created(w);
  return w;
}

void destroy_window(Xid w) {
  Display* d = display();
  if (!d || !w) return;
  // The server destroys the window's descendants with it: they are ours no longer.
  std::unordered_set<Xid> gone{w};
  for (bool more = true; more;) {
    more = false;
    for (const auto& [id, own] : g_own) {
      if (own.parent && gone.count(own.parent) && gone.insert(id).second) more = true;
    }
  }
  for (Xid id : gone) {
    g_own.erase(id);
    g_published.erase(id);
    font::forget_window(id);
  }
  remember_frame(w, 0);
  frame::forget_all();
  startup_window_destroyed(w);
  XDestroyWindow(d, w);
}

void map_window(Xid w) {
  if (!display()) return;
  frame::forget_all();  // what it covers and what it shows are painted anew
  const bool completes_launch = startup_before_map(w);
  XMapWindow(display(), w);
  if (completes_launch) startup_after_map();
}

void unmap_window(Xid w) {
  Display* d = display();
  if (!d) return;
  frame::forget_all();
  if (top_level_of(w) == w) {
    XWithdrawWindow(d, w, screen());
  } else {
    XUnmapWindow(d, w);
  }
}

void raise_window(Xid w) {
  frame::forget_all();
  if (display()) XRaiseWindow(display(), w);
}
void lower_window(Xid w) {
  frame::forget_all();
  if (display()) XLowerWindow(display(), w);
}

void move_resize(Xid w, int x, int y, int width, int height, bool fixed) {
  Display* d = display();
  if (!d) return;
  frame::forget_all();
  if (top_level_of(w) == w) set_size_hints(d, w, x, y, width, height, fixed);
  XMoveResizeWindow(d, w, x, y, std::max(1, width), std::max(1, height));
}

// The first call writes every property a window's text and class go into; later calls
// write only those whose value changes: WM_NAME, WM_ICON_NAME and _NET_WM_NAME with a
// new text, WM_CLASS with a new class. The host name (WM_CLIENT_MACHINE) and the locale
// (WM_LOCALE_NAME) stay as the first call wrote them, so a display that changes its
// texts ten times a second costs three requests a change and no look-up of the host.
void set_window_texts(Xid w, const std::string& text, const std::string& class_name) {
  Display* d = display();
  if (!d) return;
  // Desktops match a managed window to its desktop entry (StartupWMClass) by the class
  // of WM_CLASS, so every top-level window is of the program's class; a control keeps
  // its window class there, where tools look for it.
  std::string res_name = "tinctra", res_class = top_level_of(w) == w ? "Tinctra" : class_name;
  XClassHint cls;
  cls.res_name = res_name.data();
  cls.res_class = res_class.data();
  auto known = g_published.find(w);
  if (known == g_published.end()) {
    Xutf8SetWMProperties(d, w, text.c_str(), text.c_str(), nullptr, 0, nullptr, nullptr, &cls);
  } else {
    if (known->second.text == text && known->second.res_class == res_class) return;
    if (known->second.res_class != res_class) XSetClassHint(d, w, &cls);
    if (known->second.text == text) {
      known->second.res_class = res_class;
      return;
    }
    // Encoded as the first call encodes it: Latin-1 text as STRING, else compound text.
    // Printable ASCII (a reading's digits) is its own STRING: no trip through the
    // locale's converters.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    XTextProperty p{};
    char* list[] = {const_cast<char*>(text.c_str())};
    if (ascii) {
      p.value = reinterpret_cast<unsigned char*>(const_cast<char*>(text.data()));
      p.encoding = XA_STRING;
      p.format = 8;
      p.nitems = text.size();
      XSetWMName(d, w, &p);
      XSetWMIconName(d, w, &p);
    } else if (Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &p) >= Success) {
      XSetWMName(d, w, &p);
      XSetWMIconName(d, w, &p);
      XFree(p.value);
    }
  }
  g_published[w] = Published{text, res_class};
  XChangeProperty(d, w, atoms().net_wm_name, atoms().utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
}

void set_control_id(Xid w, long id) {
  Display* d = display();
  if (!d) return;
  unsigned long v = static_cast<unsigned long>(id) & 0xFFFFFFFFul;
  XChangeProperty(d, w, atoms().tinctra_control_id, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&v), 1);
}

void set_icons(Xid w, const std::vector<uint32_t>& icon) {
  Display* d = display();
  if (!d) return;
  if (icon.empty()) {
    XDeleteProperty(d, w, atoms().net_wm_icon);
    return;
  }
  std::vector<unsigned long> longs(icon.begin(), icon.end());  // Xlib's format 32 is long
  XChangeProperty(d, w, atoms().net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(longs.data()), static_cast<int>(longs.size()));
  send_buffered(d);
}

void set_transient_for(Xid w, Xid owner) {
  Display* d = display();
  if (!d) return;
  if (owner) {
    XSetTransientForHint(d, w, owner);
  } else {
    XDeleteProperty(d, w, atoms().wm_transient_for);
  }
}

// Any client can set the property. Windows are placed by it, and later windows of the
// kind by what it said: a frame that would take half the screen or more in either
// direction is no frame a manager draws, and is not taken.
bool read_frame_extents(Xid w, RECT* ext) {
  Display* d = display();
  Property p;  // left, right, top, bottom
  if (!d || !read_property(w, atoms().net_frame_extents, XA_CARDINAL, 32, 4, 4, &p)) return false;
  const auto& v = p.items;
  const unsigned long width = static_cast<unsigned long>(DisplayWidth(d, screen()));
  const unsigned long height = static_cast<unsigned long>(DisplayHeight(d, screen()));
  for (unsigned long e : v)
    if (e > 0xFFFFu) return false;
  if (v[0] + v[1] >= width / 2 || v[2] + v[3] >= height / 2) return false;
  *ext = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[2]), static_cast<LONG>(v[1]),
              static_cast<LONG>(v[3])};
  return true;
}

// Managers that answer do so in 10-20 ms, others never (they set the property when
// they frame the window): nothing waits for it, neither start-up nor the first map.
void request_frame_extents(Xid w) {
  Display* d = display();
  if (!d || !has_window_manager()) return;
  send_to_root(d, w, atoms().net_request_frame_extents, 0, 0, 0, 0, 0);
}

void iconify(Xid w) {
  if (display()) XIconifyWindow(display(), w, screen());
}

void activate(Xid w, unsigned long time) {
  Display* d = display();
  if (!d) return;
  if (has_window_manager()) {
    send_to_root(d, w, atoms().net_active_window, 1, time ? time : last_event_time(), 0, 0, 0);
  } else {
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
  }
  send_buffered(d);
}

// Errors for a window that is not viewable yet arrive later and are ignored.
void set_input_focus(Xid w) {
  if (display()) XSetInputFocus(display(), w, RevertToParent, CurrentTime);
}

// Asked through XCB, whose wait reads the socket only when it is readable: a FocusOut
// can come in the middle of a probe.
Xid input_focus() {
  Display* d = display();
  if (!d) return 0;
  count_round_trip();
  xcb_connection_t* c = XGetXCBConnection(d);
  auto r = reply(c, xcb_get_input_focus_reply, xcb_get_input_focus(c));
  xlib_takes_back(d);
  return r ? r->focus : 0;
}

bool start_keyboard_move(Xid w) {
  Display* d = display();
  if (!d || !has_window_manager()) return false;
  XUngrabPointer(d, CurrentTime);
  send_to_root(d, w, atoms().net_wm_moveresize, 0, 0, 10 /* _NET_WM_MOVERESIZE_MOVE_KEYBOARD */, 0,
               1);
  send_buffered(d);
  return true;
}

bool is_iconic(Xid w) {
  Property p;  // state, icon window
  return read_property(w, atoms().wm_state, atoms().wm_state, 32, 1, 2, &p) &&
         p.items[0] == IconicState;
}

bool client_rect_on_root(Xid w, RECT* rect) { return foreign_rect(w, rect); }

void invert_rect(Xid w, int x, int y, int width, int height) {
  Display* d = display();
  if (!d || width <= 0 || height <= 0) return;
  frame::interrupt(w);
  static GC gc = nullptr;
  if (!gc) {
    XGCValues v{};
    v.function = GXinvert;
    v.plane_mask = AllPlanes;
    v.subwindow_mode = ClipByChildren;
    gc = XCreateGC(d, root(), GCFunction | GCPlaneMask | GCSubwindowMode, &v);
  }
  XFillRectangle(d, w, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  x11::send::note_drawn();
}

}  // namespace x11
