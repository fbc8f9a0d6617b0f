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

#include <array>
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
// The input method filtered an event since the last keycode-0 press (see
// is_unasked_keycode_zero).
bool g_im_filtered = false;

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
  if (down) {
    char buf[64];
    KeySym sym;
    int n = 0;
    const bool had_ic = input_context(top_level_of(k.window)) != nullptr;
    XIC ic = key_input_context(top_level_of(k.window), k.window);
    // The input method opens at the first key, after that key passed the filter in
    // dispatch_events: it sees the key now, or a dead key pressed first would compose
    // nothing.
    if (ic && !had_ic && XFilterEvent(&e, None)) {
      g_im_filtered = true;
      return;
    }
    if (ic) {
      Status status;
      n = Xutf8LookupString(ic, &k, buf, sizeof buf - 1, &sym, &status);
      if (status != XLookupChars && status != XLookupBoth) n = 0;
    } else {
      n = XLookupString(&k, buf, sizeof buf - 1, &sym, nullptr);
      for (int i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(buf[i]) >= 0x80) n = 0;  // Latin-1: not UTF-8
      }
    }
    if (n > 0) in.text.assign(buf, static_cast<size_t>(n));
    if (in.vk == 0 && n == 1 && buf[0] >= 0x20 && buf[0] < 0x7F) in.vk = static_cast<UINT>(buf[0]);
  }
  to.on_key(in);
}

void on_focus(XEvent& e, EventSink& to) {
  const XFocusChangeEvent& f = e.xfocus;
  // Focus moves of keyboard grabs (the manager's own key bindings) and the pointer
  // root focus are not real changes.
  if (f.mode == NotifyGrab || f.mode == NotifyUngrab || f.detail == NotifyPointer) return;
  // An input method server sends its text to the window that has the focus.
  XIC ic = input_context(top_level_of(f.window));
  if (e.type == FocusIn) {
    if (f.detail == NotifyVirtual || f.detail == NotifyNonlinearVirtual) return;
    if (ic) {
      XSetICValues(ic, XNFocusWindow, f.window, nullptr);
      XSetICFocus(ic);
    }
    to.on_focus_in(f.window);
  } else {
    if (ic) XUnsetICFocus(ic);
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
void on_mapping(XEvent& e, EventSink&) { XRefreshKeyboardMapping(&e.xmapping); }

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

// The server never reports keycode 0 (keycodes start at 8): a key event with it is one
// the input method put back into the queue to deliver text it composed, after it
// filtered the keys that made the text. Looking one up when the input method has
// nothing to deliver crashes inside Xlib's lookup, so keycode 0 is taken only after
// the input method has filtered an event.

bool is_unasked_keycode_zero(const XEvent& e) {
  if ((e.type != KeyPress && e.type != KeyRelease) || e.xkey.keycode != 0) return false;
  if (e.type == KeyPress && g_im_filtered) {
    g_im_filtered = false;
    return false;
  }
  return true;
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
    if (is_synthetic_input(e) || is_unasked_keycode_zero(e)) continue;
    if (XFilterEvent(&e, None)) {
      g_im_filtered = true;
      continue;
    }
    int base = randr_event_base();
    if (base >= 0 && (e.type == base + RRScreenChangeNotify || e.type == base + RRNotify)) {
      XRRUpdateConfiguration(&e);
      monitors_changed();
      continue;
    }
    answered = answered || e.type == SelectionRequest;
    if (e.type >= 0 && e.type < LASTEvent && kHandlers[e.type]) kHandlers[e.type](e, sink);
  }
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
