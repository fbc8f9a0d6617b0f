// X events to the window core: one small handler per event type, in a table built
// once, each turning its event into a call of the window core's EventSink (events.h),
// which makes the messages. Pointer motion is merged: of a run of motion events for one
// window only the last is reported.
#include "platform/x11/x11_events.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/x11/events.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_frame.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_io.h"
#include "platform/x11/x11_reply.h"
#include "platform/x11/x11_screen.h"
#include "platform/x11/x11_selection.h"
#include "platform/x11/x11_window.h"

namespace x11 {

namespace {

unsigned mouse_keys(unsigned state) {
  unsigned k = 0;
  if (state & Button1Mask) k |= MK_LBUTTON;
  if (state & Button2Mask) k |= MK_MBUTTON;
  if (state & Button3Mask) k |= MK_RBUTTON;
  if (state & ShiftMask) k |= MK_SHIFT;
  if (state & ControlMask) k |= MK_CONTROL;
  return k;
}

UINT virtual_key(KeySym s) {
  if (s >= XK_a && s <= XK_z) return static_cast<UINT>('A' + (s - XK_a));
  if (s >= XK_A && s <= XK_Z) return static_cast<UINT>('A' + (s - XK_A));
  if (s >= XK_0 && s <= XK_9) return static_cast<UINT>('0' + (s - XK_0));
  if (s >= XK_F1 && s <= XK_F12) return static_cast<UINT>(VK_F1 + (s - XK_F1));
  switch (s) {
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return VK_TAB;
    case XK_Escape:
      return VK_ESCAPE;
    case XK_BackSpace:
      return VK_BACK;
    case XK_space:
      return VK_SPACE;
    case XK_Left:
      return VK_LEFT;
    case XK_Right:
      return VK_RIGHT;
    case XK_Up:
      return VK_UP;
    case XK_Down:
      return VK_DOWN;
    case XK_Home:
      return VK_HOME;
    case XK_End:
      return VK_END;
    case XK_Prior:
      return VK_PRIOR;
    case XK_Next:
      return VK_NEXT;
    case XK_Insert:
      return VK_INSERT;
    case XK_Delete:
      return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return VK_MENU;
    case XK_Menu:
      return VK_APPS;
  }
  return 0;
}

void on_expose(XEvent& e, EventSink& to) {
  const XExposeEvent& x = e.xexpose;
  frame::forget(x.window);  // what it showed there is gone: its next paint goes out whole
  to.on_expose(x.window, RECT{x.x, x.y, x.x + x.width, x.y + x.height});
}

void on_button(XEvent& e, EventSink& to) {
  const XButtonEvent& b = e.xbutton;
  note_event_time(b.time);
  PointerInput in{e.type == ButtonPress ? PointerInput::kPress : PointerInput::kRelease,
                  b.window,
                  static_cast<int>(b.button),
                  b.x,
                  b.y,
                  b.x_root,
                  b.y_root,
                  mouse_keys(b.state),
                  b.time};
  to.on_pointer(in);
}

void on_motion(XEvent& e, EventSink& to) {
  Display* d = display();
  while (XEventsQueued(d, QueuedAlready) > 0) {
    XEvent next;
    XPeekEvent(d, &next);
    // A synthetic motion is not merged in: dispatch_events refuses it on its own.
    if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window ||
        next.xmotion.send_event)
      break;
    XNextEvent(d, &e);
  }
  const XMotionEvent& m = e.xmotion;
  note_event_time(m.time);
  PointerInput in{PointerInput::kMotion, m.window, 0, m.x, m.y, m.x_root, m.y_root,
                  mouse_keys(m.state),   m.time};
  in.hint = m.is_hint == NotifyHint;
  to.on_pointer(in);
}

bool g_next_press_repeats = false;

// Keyboard-mapping changes not yet taken. Each refresh reads the changed part of the
// keyboard's description from the server (a round trip once Xlib keeps one), and any
// client can change the mapping as fast as the server lets it, with a MappingNotify to
// every client each time: the changes of a batch of events are merged and taken once,
// at the end of the batch, or before a key of the batch is looked up.
struct PendingMapping {
  bool keyboard = false;
  bool modifier = false;
  int first = 0, last = 0;  // the keycodes the keyboard changes named
  XMappingEvent event{};    // the last change
};
PendingMapping g_mapping;

void refresh_mapping() {
  if (!g_mapping.keyboard && !g_mapping.modifier) return;
  XMappingEvent m = g_mapping.event;
  if (g_mapping.keyboard) {
    m.request = MappingKeyboard;
    m.first_keycode = g_mapping.first;
    m.count = g_mapping.last - g_mapping.first + 1;
    XRefreshKeyboardMapping(&m);
  }
  if (g_mapping.modifier) {
    m.request = MappingModifier;
    XRefreshKeyboardMapping(&m);
  }
  g_mapping = PendingMapping{};
}

void append_utf8(std::string& out, unsigned long c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The text a key press types, in UTF-8, without an input method: no control of ours
// takes text that needs composing (the one editable edit, the swatch, hands the focus
// on), and an input method's server is a peer whose handshake Xlib waits for with no
// bound, inside XOpenIM and at each of its contexts' requests: a silent one would stop
// the pump for good. XLookupString applies the modifiers and the keyboard group and
// gives ASCII, control characters and the keypad's digits; the keysym gives the rest
// (Latin-1 keysyms are their own code points, and keysyms from 0x01000100 up carry one
// directly). A dead key types nothing.
std::string key_text(XKeyEvent& k, UINT* vk) {
  char buf[32];
  KeySym sym = NoSymbol;
  const int n = XLookupString(&k, buf, sizeof buf, &sym, nullptr);
  std::string text;
  if (sym >= 0x01000100 && sym <= 0x0110FFFF) {
    const unsigned long c = sym - 0x01000000;
    if (c < 0xD800 || c > 0xDFFF) append_utf8(text, c);
  } else if (n == 1 && static_cast<unsigned char>(buf[0]) < 0x80) {
    text.assign(buf, 1);
  } else if ((sym >= 0x20 && sym < 0x7F) || (sym >= 0xA0 && sym <= 0xFF)) {
    append_utf8(text, sym);
  }
  if (*vk == 0 && text.size() == 1 && text[0] >= 0x20 && text[0] < 0x7F)
    *vk = static_cast<UINT>(text[0]);
  return text;
}

void on_key(XEvent& e, EventSink& to) {
  Display* d = display();
  XKeyEvent& k = e.xkey;
  note_event_time(k.time);
  bool down = e.type == KeyPress;
  if (!down) take_read_events(d);
  if (!down && XEventsQueued(d, QueuedAlready) > 0) {
    // X reports auto-repeat as release + press at the same time; Windows as presses
    // with the previous-state bit set.
    XEvent next;
    XPeekEvent(d, &next);
    if (next.type == KeyPress && !next.xkey.send_event && next.xkey.keycode == k.keycode &&
        next.xkey.time == k.time) {
      g_next_press_repeats = true;
      return;
    }
  }
  refresh_mapping();  // the key is looked up in the mapping of its time
  KeyInput in{};
  in.window = k.window;
  in.down = down;
  in.repeat = down && g_next_press_repeats;
  if (down) g_next_press_repeats = false;
  KeySym base = XkbKeycodeToKeysym(d, static_cast<KeyCode>(k.keycode), 0, 0);
  in.vk = virtual_key(base);
  in.scan = k.keycode;
  in.shift = (k.state & ShiftMask) != 0;
  in.control = (k.state & ControlMask) != 0;
  in.alt = (k.state & Mod1Mask) != 0;
  // The state is from before the event: a modifier key changes its own bit.
  if (in.vk == VK_SHIFT) in.shift = down;
  if (in.vk == VK_CONTROL) in.control = down;
  if (in.vk == VK_MENU) in.alt = down;
  in.time = k.time;
  in.state = k.state;
  {
    KeySym named = NoSymbol;
    XLookupString(&k, nullptr, 0, &named, nullptr);
    in.keysym = named;
    if (named >= 0x01000100 && named <= 0x0110FFFF) {
      // A Unicode keysym: libX11 names most of them in memory it never gives back, so
      // the name is made here, as it spells it ("U" and four or six hex digits).
      const unsigned long u = static_cast<unsigned long>(named - 0x01000000);
      char name[16];
      std::snprintf(name, sizeof name, u < 0x10000 ? "U%04lX" : "U%06lX", u);
      in.key_name = name;
    } else if (const char* name = named != NoSymbol ? XKeysymToString(named) : nullptr) {
      in.key_name = name;
    }
  }
  if (down) in.text = key_text(k, &in.vk);
  to.on_key(in);
}

void on_focus(XEvent& e, EventSink& to) {
  const XFocusChangeEvent& f = e.xfocus;
  // Focus moves of keyboard grabs (the manager's own key bindings) and the pointer
  // root focus are not real changes.
  if (f.mode == NotifyGrab || f.mode == NotifyUngrab || f.detail == NotifyPointer) return;
  if (e.type == FocusIn) {
    if (f.detail == NotifyVirtual || f.detail == NotifyNonlinearVirtual) return;
    to.on_focus_in(f.window);
  } else {
    to.on_focus_out(f.window);
  }
}

void on_configure(XEvent& e, EventSink& to) {
  // The root is configured when the screen changes, and also when RandR monitors are
  // set (xrandr --setmonitor), which sends no RandR event of its own.
  if (e.xconfigure.window == root()) {
    monitors_changed();
    return;
  }
  if (top_level_of(e.xconfigure.window) == e.xconfigure.window &&
      e.xconfigure.window == e.xconfigure.event)
    to.on_configure(e.xconfigure.window);
}

// The manager's outermost window around `w`: the ancestor that is a child of the root.
// Some managers (icewm) nest the client in a container inside the frame, so the parent
// a ReparentNotify names need not be the window found on the root under the pointer.
Xid outermost_frame(Xid w) {
  Display* d = display();
  xcb_connection_t* c = XGetXCBConnection(d);
  for (int depth = 0; w && depth < 16; ++depth) {
    count_round_trip();
    auto t = reply(c, xcb_query_tree_reply, xcb_query_tree(c, static_cast<xcb_window_t>(w)));
    xlib_takes_back(d);
    if (!t) return 0;  // a window gone meanwhile
    const Xid parent = t->parent;
    const Xid top = t->root;
    if (parent == top || !parent) return w;
    w = parent;
  }
  return w;
}

void on_reparent(XEvent& e, EventSink& to) {
  const XReparentEvent& r = e.xreparent;
  if (top_level_of(r.window) == r.window) {
    remember_frame(r.window, r.parent == root() ? r.parent : outermost_frame(r.parent));
    to.on_configure(r.window);
  }
}

void on_unmap(XEvent& e, EventSink& to) { to.on_unmapped(e.xunmap.window); }

void on_property(XEvent& e, EventSink& to) {
  const XPropertyEvent& p = e.xproperty;
  note_event_time(p.time);
  const Atoms& a = atoms();
  if (p.window == root()) {
    if (p.atom == a.net_workarea || p.atom == a.net_current_desktop) monitors_changed();
    return;
  }
  if (p.atom == a.net_frame_extents) {
    RECT ext;
    if (read_frame_extents(p.window, &ext)) to.on_frame_extents(p.window, ext);
  } else if (p.atom == a.wm_state) {
    to.on_wm_state(p.window);
  }
}

void on_client_message(XEvent& e, EventSink& to) {
  XClientMessageEvent& c = e.xclient;
  const Atoms& a = atoms();
  // Any client can send any client message. The manager's protocols are taken only
  // in their own form and on our top levels, the windows that announce them: a
  // WM_DELETE_WINDOW sent to a control would otherwise destroy the control.
  if (c.message_type != a.wm_protocols || c.format != 32) return;
  if (top_level_of(c.window) != c.window) return;
  Atom protocol = static_cast<Atom>(c.data.l[0]);
  if (protocol == a.wm_delete_window) {
    note_event_time(static_cast<Time>(c.data.l[1]));
    to.on_close_request(c.window);
  } else if (protocol == a.net_wm_ping) {
    c.window = root();
    XSendEvent(display(), root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  }
}

void on_selection_request(XEvent& e, EventSink&) { handle_selection_request(e.xselectionrequest); }
void on_selection_clear(XEvent& e, EventSink&) { handle_selection_clear(e.xselectionclear); }
void on_mapping(XEvent& e, EventSink&) {
  const XMappingEvent& m = e.xmapping;
  if (m.request == MappingKeyboard) {
    // The range as the server's keycodes bound it: the event may be another client's.
    int min = 8, max = 255;
    XDisplayKeycodes(display(), &min, &max);
    const int first = std::clamp(m.first_keycode, min, max);
    const int last = std::clamp(m.first_keycode + std::clamp(m.count, 1, 256) - 1, first, max);
    g_mapping.first = g_mapping.keyboard ? std::min(g_mapping.first, first) : first;
    g_mapping.last = g_mapping.keyboard ? std::max(g_mapping.last, last) : last;
    g_mapping.keyboard = true;
  } else if (m.request == MappingModifier) {
    g_mapping.modifier = true;
  } else {
    return;  // the pointer's buttons: nothing of ours depends on them
  }
  g_mapping.event = m;
}

using Handler = void (*)(XEvent&, EventSink&);
constexpr auto kHandlers = [] {
  std::array<Handler, LASTEvent> h{};
  h[Expose] = on_expose;
  h[ButtonPress] = on_button;
  h[ButtonRelease] = on_button;
  h[MotionNotify] = on_motion;
  h[KeyPress] = on_key;
  h[KeyRelease] = on_key;
  h[FocusIn] = on_focus;
  h[FocusOut] = on_focus;
  h[ConfigureNotify] = on_configure;
  h[ReparentNotify] = on_reparent;
  h[UnmapNotify] = on_unmap;
  h[PropertyNotify] = on_property;
  h[ClientMessage] = on_client_message;
  h[SelectionRequest] = on_selection_request;
  h[SelectionClear] = on_selection_clear;
  h[MappingNotify] = on_mapping;
  return h;
}();

// Any client can send any event with XSendEvent; the server marks it synthetic. Key,
// button and motion events that claim to be input are refused, as a terminal refuses
// them: another program could otherwise type into the dialog or start a probe and take
// the real pointer. XTest input is not synthetic. Client messages (the manager's
// WM_DELETE_WINDOW and _NET_WM_PING) are synthetic by definition and are not refused.
bool is_synthetic_input(const XEvent& e) {
  switch (e.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
      return e.xany.send_event != False;
  }
  return false;
}

// The server never reports keycode 0 (keycodes start at 8): a key event with it is
// made up, by another client or by an input method putting composed text back into a
// queue; with no input method of ours it is never taken.
bool is_keycode_zero(const XEvent& e) {
  return (e.type == KeyPress || e.type == KeyRelease) && e.xkey.keycode == 0;
}

// What answer_while_awaiting takes out of the queue: nothing that becomes a message.
Bool needs_no_message(Display*, XEvent* e, XPointer) {
  if (e->type == Expose) return True;
  const XClientMessageEvent& c = e->xclient;
  return e->type == ClientMessage && c.message_type == atoms().wm_protocols && c.format == 32 &&
         static_cast<Atom>(c.data.l[0]) == atoms().net_wm_ping;
}

}  // namespace

bool events_pending() {
  Display* d = display();
  if (!d) return false;
  take_read_events(d);
  return XEventsQueued(d, QueuedAlready) > 0;
}

bool read_ready() {
  Display* d = display();
  if (!d) return false;
  read_connection(d);
  return XEventsQueued(d, QueuedAlready) > 0;
}

bool poll_connection() {
  Display* d = display();
  if (!d) return false;
  take_read_events(d);
  if (XEventsQueued(d, QueuedAlready) > 0) return true;
  return wait_readable(d, 0) && XEventsQueued(d, QueuedAlready) > 0;
}

// Events handled in one turn of the pump at most: a flood from another client (the
// selection requests of a hundred thousand, say) must leave the pump room to make its
// timer and paint messages between batches, so that readings go on.
constexpr int kMaxEventsPerTurn = 256;

void dispatch_events(EventSink& sink) {
  Display* d = display();
  if (!d) return;
  int handled = 0;
  bool answered = false;  // selection requests answered in this batch
  bool drained = true;
  // What is queued now: the pump reads the connection again when it is readable, not
  // after each event, where a read would mostly find nothing.
  take_read_events(d);
  while (XEventsQueued(d, QueuedAlready) > 0) {
    if (handled++ == kMaxEventsPerTurn) {
      drained = false;  // the rest next turn
      break;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (is_synthetic_input(e) || is_keycode_zero(e)) continue;
    int base = randr_event_base();
    if (base >= 0 && (e.type == base + RRScreenChangeNotify || e.type == base + RRNotify)) {
      XRRUpdateConfiguration(&e);
      monitors_changed();
      continue;
    }
    if (compositor_event(e)) continue;
    answered = answered || e.type == SelectionRequest;
    if (e.type >= 0 && e.type < LASTEvent && kHandlers[e.type]) kHandlers[e.type](e, sink);
  }
  refresh_mapping();
  // Answers to other programs' selection requests are written without waiting; the
  // server takes longer to carry them out than we take to write them. Waiting here for
  // the server to catch up with one batch keeps our next reading from queueing behind
  // the answers to a whole flood.
  if (answered) {
    count_round_trip();
    sync(d);
  }
  if (drained) sink.on_events_drained();
}

// Events handled while a handler awaits an answer, picked from the queue out of order:
// a ping and an exposure mean the same before and after the events queued ahead of
// them. A queue that a flood has filled is not searched (each search walks it from its
// head): its pings wait for the pump, within the await's bound.
void answer_while_awaiting(EventSink& sink) {
  Display* d = display();
  if (!d) return;
  take_read_events(d);
  if (XEventsQueued(d, QueuedAlready) > 4 * kMaxEventsPerTurn) return;
  XEvent e;
  for (int n = 0; n < kMaxEventsPerTurn && XCheckIfEvent(d, &e, needs_no_message, nullptr); ++n)
    kHandlers[e.type](e, sink);
}

}  // namespace x11
