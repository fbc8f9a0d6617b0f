// Our X windows: creating them with the properties the window manager and other
// programs read (EWMH, ICCCM, Motif hints, our texts and control IDs), placing them,
// and the requests to the manager (activate, iconify, frame extents, keyboard move).
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_property.h"

namespace x11 {

namespace {

Atoms g_atoms;
bool g_connected = false;
bool g_connect_failed = false;
bool g_wm = false;
uint64_t g_round_trips = 0;
int g_randr_event = -1;
XIM g_im = nullptr;
bool g_im_opened = false;               // XOpenIM tried (once)
std::unordered_map<Xid, Xid> g_frames;  // frame -> our top-level
std::unordered_map<Xid, Xid> g_top_of;  // any of our windows -> its top-level
std::unordered_map<Xid, XIC> g_ics;     // top-level -> input context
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

void intern_atoms(Display* d) {
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "WM_STATE",
                         "WM_TRANSIENT_FOR",
                         "_NET_WM_NAME",
                         "_NET_WM_ICON",
                         "_NET_WM_PID",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_SKIP_TASKBAR",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_WINDOW_TYPE_DIALOG",
                         "_NET_FRAME_EXTENTS",
                         "_NET_REQUEST_FRAME_EXTENTS",
                         "_NET_ACTIVE_WINDOW",
                         "_NET_WM_MOVERESIZE",
                         "_NET_WORKAREA",
                         "_NET_CURRENT_DESKTOP",
                         "_NET_SUPPORTING_WM_CHECK",
                         "_NET_WM_PING",
                         "_MOTIF_WM_HINTS",
                         "UTF8_STRING",
                         "TARGETS",
                         "CLIPBOARD",
                         "_TINCTRA_CONTROL_ID",
                         "_TINCTRA_SELECTION",
                         "TIMESTAMP",
                         "MULTIPLE",
                         "ATOM_PAIR"};
  constexpr int n = sizeof names / sizeof names[0];
  static_assert(sizeof(Atoms) == n * sizeof(Atom), "one name per atom");
  XInternAtoms(d, const_cast<char**>(names), n, False, reinterpret_cast<Atom*>(&g_atoms));
  count_round_trip();
}

bool read_window_property(Window w, Atom prop, Window* out) {
  Property p;
  if (!read_property(w, prop, XA_WINDOW, 32, 1, 1, &p)) return false;
  *out = static_cast<Window>(p.items[0]);
  return true;
}

void detect_window_manager() {
  Window check = 0, check2 = 0;
  g_wm = read_window_property(root(), g_atoms.net_supporting_wm_check, &check) && check &&
         read_window_property(check, g_atoms.net_supporting_wm_check, &check2) && check2 == check;
}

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

const Atoms& atoms() { return g_atoms; }
void count_round_trip(int n) { g_round_trips += n; }
uint64_t round_trips() { return g_round_trips; }
void remember_frame(Xid top, Xid frame) {
  for (auto it = g_frames.begin(); it != g_frames.end();) {
    it = it->second == top ? g_frames.erase(it) : std::next(it);
  }
  if (frame && frame != root()) g_frames[frame] = top;
}
Xid own_top_level_in_frame(Xid frame) {
  auto it = g_frames.find(frame);
  return it == g_frames.end() ? 0 : it->second;
}
Xid top_level_of(Xid w) {
  auto it = g_top_of.find(w);
  return it == g_top_of.end() ? 0 : it->second;
}
XIC input_context(Xid top) {
  auto it = g_ics.find(top);
  return it == g_ics.end() ? nullptr : it->second;
}
Time last_event_time() { return g_last_time; }
void note_event_time(Time t) {
  if (t != CurrentTime) g_last_time = t;
}
int randr_event_base() { return g_randr_event; }

bool connect_failed() { return g_connect_failed; }

bool connect() {
  if (g_connected) return true;
  Display* d = display();
  if (!d) {
    if (!g_connect_failed) {
      g_connect_failed = true;
      const char* name = std::getenv("DISPLAY");
      std::fprintf(stderr, "tinctra: cannot open the X display%s%s\n", name ? " " : "",
                   name ? name : " (DISPLAY is not set)");
    }
    return false;
  }
  g_connected = true;
  take_startup_id();
  intern_atoms(d);
  detect_window_manager();
  XSelectInput(d, root(), PropertyChangeMask | StructureNotifyMask);
  int error_base;
  if (XRRQueryExtension(d, &g_randr_event, &error_base)) {
    XRRSelectInput(d, root(),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  } else {
    g_randr_event = -1;
  }
  // Input methods work in the user's character set: take LC_CTYPE (only that, so that
  // number formats stay the C library's) from the environment when X supports it.
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (ctype && std::strcmp(ctype, "C") == 0) {
    if (!std::setlocale(LC_CTYPE, "") || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C");
  }
  return true;
}

XIC key_input_context(Xid top, Xid focus) {
  if (XIC ic = input_context(top)) return ic;
  Display* d = display();
  if (!d || !top || top_level_of(top) != top) return nullptr;
  if (!g_im_opened) {
    g_im_opened = true;
    XSetLocaleModifiers("");
    g_im = XOpenIM(d, nullptr, nullptr, nullptr);
    if (!g_im) {
      XSetLocaleModifiers("@im=none");
      g_im = XOpenIM(d, nullptr, nullptr, nullptr);
    }
  }
  if (!g_im) return nullptr;
  XIC ic = XCreateIC(g_im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, top,
                     XNFocusWindow, focus ? focus : top, nullptr);
  if (!ic) return nullptr;
  g_ics[top] = ic;
  XSetICFocus(ic);  // the key came to it, so it has the focus
  return ic;
}

int connection_fd() { return display() ? ConnectionNumber(display()) : -1; }
bool has_window_manager() { return g_wm; }
Xid root_window() { return root(); }
void flush() {
  if (display()) XFlush(display());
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
  if (desc.parent) {
    Xid top = top_level_of(desc.parent);
    g_top_of[w] = top ? top : desc.parent;
    return w;
  }
  g_top_of[w] = w;
  if (desc.override_redirect) return w;

  XWMHints* wm = XAllocWMHints();
  wm->flags = InputHint | StateHint;
  wm->input = True;
  wm->initial_state = NormalState;
  XSetWMHints(d, w, wm);
  XFree(wm);
  set_size_hints(d, w, desc.x, desc.y, desc.width, desc.height, desc.fixed_size);
  Atom protocols[] = {g_atoms.wm_delete_window, g_atoms.net_wm_ping};
  XSetWMProtocols(d, w, protocols, 2);
  long pid = getpid();
  XChangeProperty(d, w, g_atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  Atom type = desc.dialog ? g_atoms.net_wm_window_type_dialog : g_atoms.net_wm_window_type_normal;
  XChangeProperty(d, w, g_atoms.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  if (!desc.taskbar) {
    Atom state = g_atoms.net_wm_state_skip_taskbar;
    XChangeProperty(d, w, g_atoms.net_wm_state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&state), 1);
  }
  MotifHints mh{};
  mh.flags = kMwmHintsFunctions | kMwmHintsDecorations;
  mh.functions = kMwmFuncMove | kMwmFuncClose;
  mh.decorations = kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu;
  if (!desc.fixed_size) mh.functions |= kMwmFuncResize, mh.decorations |= kMwmDecorResizeh;
  if (desc.minimize_box) mh.functions |= kMwmFuncMinimize, mh.decorations |= kMwmDecorMinimize;
  if (desc.maximize_box) mh.functions |= kMwmFuncMaximize, mh.decorations |= kMwmDecorMaximize;
  XChangeProperty(d, w, g_atoms.motif_wm_hints, g_atoms.motif_wm_hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&mh), 5);
  if (desc.transient_for) XSetTransientForHint(d, w, desc.transient_for);
  startup_window_created(w);
  return w;
}

void destroy_window(Xid w) {
  Display* d = display();
  if (!d || !w) return;
  auto ic = g_ics.find(w);
  if (ic != g_ics.end()) {
    XDestroyIC(ic->second);
    g_ics.erase(ic);
  }
  for (auto it = g_top_of.begin(); it != g_top_of.end();) {
    it = (it->first == w || it->second == w) ? g_top_of.erase(it) : std::next(it);
  }
  remember_frame(w, 0);
  startup_window_destroyed(w);
  XDestroyWindow(d, w);
}

void map_window(Xid w) {
  if (!display()) return;
  const bool completes_launch = startup_before_map(w);
  XMapWindow(display(), w);
  if (completes_launch) startup_after_map();
}

void unmap_window(Xid w) {
  Display* d = display();
  if (!d) return;
  if (top_level_of(w) == w) {
    XWithdrawWindow(d, w, screen());
  } else {
    XUnmapWindow(d, w);
  }
}

void raise_window(Xid w) {
  if (display()) XRaiseWindow(display(), w);
}
void lower_window(Xid w) {
  if (display()) XLowerWindow(display(), w);
}

void move_resize(Xid w, int x, int y, int width, int height, bool fixed) {
  Display* d = display();
  if (!d) return;
  if (top_level_of(w) == w) set_size_hints(d, w, x, y, width, height, fixed);
  XMoveResizeWindow(d, w, x, y, std::max(1, width), std::max(1, height));
}

void set_window_texts(Xid w, const std::string& text, const std::string& class_name) {
  Display* d = display();
  if (!d) return;
  // Desktops match a managed window to its desktop entry (StartupWMClass) by the class
  // of WM_CLASS, so every top-level window is of the program's class; a control keeps
  // its window class there, where tools look for it.
  XClassHint cls;
  std::string res_name = "tinctra", res_class = top_level_of(w) == w ? "Tinctra" : class_name;
  cls.res_name = res_name.data();
  cls.res_class = res_class.data();
  Xutf8SetWMProperties(d, w, text.c_str(), text.c_str(), nullptr, 0, nullptr, nullptr, &cls);
  XChangeProperty(d, w, g_atoms.net_wm_name, g_atoms.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
}

void set_control_id(Xid w, long id) {
  Display* d = display();
  if (!d) return;
  unsigned long v = static_cast<unsigned long>(id) & 0xFFFFFFFFul;
  XChangeProperty(d, w, g_atoms.tinctra_control_id, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&v), 1);
}

void set_icons(Xid w, const std::vector<uint32_t>& icon) {
  Display* d = display();
  if (!d) return;
  if (icon.empty()) {
    XDeleteProperty(d, w, g_atoms.net_wm_icon);
    return;
  }
  std::vector<unsigned long> longs(icon.begin(), icon.end());  // Xlib's format 32 is long
  XChangeProperty(d, w, g_atoms.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(longs.data()), static_cast<int>(longs.size()));
  XFlush(d);
}

void set_transient_for(Xid w, Xid owner) {
  Display* d = display();
  if (!d) return;
  if (owner) {
    XSetTransientForHint(d, w, owner);
  } else {
    XDeleteProperty(d, w, g_atoms.wm_transient_for);
  }
}

bool read_frame_extents(Xid w, RECT* ext) {
  Property p;  // left, right, top, bottom
  if (!read_property(w, g_atoms.net_frame_extents, XA_CARDINAL, 32, 4, 4, &p)) return false;
  const auto& v = p.items;
  *ext = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[2]), static_cast<LONG>(v[1]),
              static_cast<LONG>(v[3])};
  return true;
}

namespace {
struct PropertyWait {
  Window w;
  Atom atom;
};
Bool is_property_change(Display*, XEvent* ev, XPointer arg) {
  auto* p = reinterpret_cast<PropertyWait*>(arg);
  return ev->type == PropertyNotify && ev->xproperty.window == p->w &&
         ev->xproperty.atom == p->atom;
}
}  // namespace

bool frame_extents(Xid w, RECT* ext) {
  Display* d = display();
  if (!d || !g_wm) return false;
  if (read_frame_extents(w, ext)) return true;
  send_to_root(d, w, g_atoms.net_request_frame_extents, 0, 0, 0, 0, 0);
  XFlush(d);
  PropertyWait wait{w, g_atoms.net_frame_extents};
  XEvent ev;
  for (int waited = 0; waited < 500; waited += 10) {
    if (XCheckIfEvent(d, &ev, is_property_change, reinterpret_cast<XPointer>(&wait)))
      return read_frame_extents(w, ext);
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 10);
  }
  return false;
}

void iconify(Xid w) {
  if (display()) XIconifyWindow(display(), w, screen());
}

void activate(Xid w, unsigned long time) {
  Display* d = display();
  if (!d) return;
  if (g_wm) {
    send_to_root(d, w, g_atoms.net_active_window, 1, time ? time : last_event_time(), 0, 0, 0);
  } else {
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
  }
  XFlush(d);
}

// Errors for a window that is not viewable yet arrive later and are ignored.
void set_input_focus(Xid w) {
  if (display()) XSetInputFocus(display(), w, RevertToParent, CurrentTime);
}

Xid input_focus() {
  Display* d = display();
  if (!d) return 0;
  Window w;
  int revert;
  count_round_trip();
  XGetInputFocus(d, &w, &revert);
  return w;
}

bool start_keyboard_move(Xid w) {
  Display* d = display();
  if (!d || !g_wm) return false;
  XUngrabPointer(d, CurrentTime);
  send_to_root(d, w, g_atoms.net_wm_moveresize, 0, 0, 10 /* _NET_WM_MOVERESIZE_MOVE_KEYBOARD */, 0,
               1);
  XFlush(d);
  return true;
}

bool is_iconic(Xid w) {
  Property p;  // state, icon window
  return read_property(w, g_atoms.wm_state, g_atoms.wm_state, 32, 1, 2, &p) &&
         p.items[0] == IconicState;
}

bool client_rect_on_root(Xid w, RECT* rect) { return foreign_rect(w, rect); }

void invert_rect(Xid w, int x, int y, int width, int height) {
  Display* d = display();
  if (!d || width <= 0 || height <= 0) return;
  static GC gc = nullptr;
  if (!gc) {
    XGCValues v{};
    v.function = GXinvert;
    v.plane_mask = AllPlanes;
    v.subwindow_mode = ClipByChildren;
    gc = XCreateGC(d, root(), GCFunction | GCPlaneMask | GCSubwindowMode, &v);
  }
  XFillRectangle(d, w, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

}  // namespace x11
