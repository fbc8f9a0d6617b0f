// Activation and keyboard focus. Our idea of the active window and the focus changes
// at once, as on Windows, when the program asks; the X input focus follows it while
// one of our windows has it (the focus sits on the X window of the focused control, so
// other programs see which control it is). When the window manager moves the X focus,
// FocusIn/FocusOut tell us, and activation follows.
#include "platform/user/focus.h"

#include "platform/user/accessibility.h"
#include "platform/user/event_handlers.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {

namespace {

HWND g_focus = nullptr;
HWND g_active = nullptr;
bool g_app_active = false;
bool g_x_focus_ours = false;  // the X input focus is on one of our windows
bool g_focus_out_pending = false;

void put_x_focus() {
  if (!g_x_focus_ours) return;
  Window* w = window(g_focus ? g_focus : g_active);
  if (w && w->xid && is_visible(w)) x11::set_input_focus(w->xid);
}

void set_focus_internal(HWND h) {
  HWND old = g_focus;
  if (old == h) return;
  g_focus = h;
  if (old && window(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (g_focus != h) return;  // the handler moved it on
  if (h && window(h)) {
    if (Window* t = window(top_level_of(h))) t->last_focus = h;
    SendMessage(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  if (g_focus == h) access_notify(AccessChange::kFocus, h);
  put_x_focus();
}

void activate(HWND top, WORD how) {
  if (g_active == top) return;
  HWND old = g_active;
  if (old && window(old)) {
    if (g_focus && is_descendant(old, g_focus)) set_focus_internal(nullptr);
    g_active = nullptr;
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)),
                reinterpret_cast<LPARAM>(top));
    access_notify(AccessChange::kDeactivated, old);
  }
  g_active = top;
  if (!top) return;
  if (!g_app_active) {
    g_app_active = true;
    for (Window* t : top_levels()) SendMessage(t->hwnd, WM_ACTIVATEAPP, TRUE, 0);
  }
  if (window(top))
    SendMessage(top, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(top)), reinterpret_cast<LPARAM>(old));
  if (g_active == top) access_notify(AccessChange::kActivated, top);
  put_x_focus();
}

void deactivate_app() {
  if (!g_app_active && !g_active) return;
  // Only the foreground program holds the mouse capture: losing the activation to
  // another program loses it (and a menu tracking with it closes). A drag that began
  // in our window keeps it: Windows lets no one take the foreground from a drag, and
  // the manager giving the focus away meanwhile must not end a probe.
  if (GetCapture() && !capture_grabbed()) ReleaseCapture();
  HWND old = g_active;
  if (g_focus) set_focus_internal(nullptr);
  g_active = nullptr;
  if (old && window(old)) {
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), 0);
    access_notify(AccessChange::kDeactivated, old);
  }
  if (g_app_active) {
    g_app_active = false;
    for (Window* t : top_levels()) SendMessage(t->hwnd, WM_ACTIVATEAPP, FALSE, 0);
  }
}

Window* enabled_popup_of(HWND top) {
  for (Window* t : top_levels()) {
    if (t->owner == top && t->visible_bit() && t->enabled_bit()) return t;
  }
  return nullptr;
}

}  // namespace

void activate_enabled_popup(HWND top) {
  Window* p = enabled_popup_of(top);
  if (!p) return;
  activate(p->hwnd, WA_ACTIVE);
  if (p->xid) x11::activate(p->xid, 0);
}

void focus_forget_window(HWND h) {
  Window* w = window(h);
  if (g_focus && is_descendant(h, g_focus)) {
    HWND parent = w && w->is_child() ? w->parent : nullptr;
    Window* p = window(parent);
    set_focus_internal(p && !p->destroying ? parent : nullptr);
  }
  if (g_active == h) {
    HWND owner = w ? w->owner : nullptr;
    Window* o = window(owner);
    activate(nullptr, WA_INACTIVE);
    if (o && !o->destroying && o->visible_bit() && o->enabled_bit()) {
      activate(owner, WA_ACTIVE);
      if (o->xid) x11::activate(o->xid, 0);
    }
  }
}

void on_focus_in(unsigned long xid) {
  Window* w = window_by_xid(xid);
  if (!w) return;
  g_focus_out_pending = false;
  g_x_focus_ours = true;
  HWND top = top_level_of(w->hwnd);
  Window* t = window(top);
  if (!t) return;
  if (!t->enabled_bit()) {
    activate_enabled_popup(top);
    return;
  }
  if (g_active != top) {
    activate(top, WA_ACTIVE);
  } else {
    // The manager gave the X focus to the top-level window: hand it on to the control.
    HWND f = g_focus ? g_focus : top;
    if (f != w->hwnd) put_x_focus();
  }
}

void on_focus_out(unsigned long xid) {
  if (window_by_xid(xid)) g_focus_out_pending = true;
}

void on_events_drained() {
  if (!g_focus_out_pending) return;
  g_focus_out_pending = false;
  // Focus moving between our own windows comes as FocusOut then FocusIn; only when
  // it went to another program do we lose the activation.
  unsigned long now = x11::input_focus();
  if (now && window_by_xid(now)) return;
  g_x_focus_ours = false;
  deactivate_app();
}

}  // namespace user

using user::Window;

HWND SetFocus(HWND hwnd) {
  HWND old = user::g_focus;
  if (!hwnd) {
    user::set_focus_internal(nullptr);
    return old;
  }
  Window* w = user::window(hwnd);
  if (!w) return nullptr;
  HWND top = user::top_level_of(hwnd);
  if (user::g_active != top) {
    SetActiveWindow(top);
    if (user::g_active != top) return nullptr;
  }
  user::set_focus_internal(hwnd);
  return old;
}

HWND GetFocus() { return user::window(user::g_focus) ? user::g_focus : nullptr; }

HWND GetActiveWindow() { return user::window(user::g_active) ? user::g_active : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  HWND top = user::top_level_of(hwnd);
  Window* t = user::window(top);
  if (!t || !t->visible_bit()) return old;
  user::activate(top, WA_ACTIVE);
  if (t->xid && !user::g_x_focus_ours) x11::activate(t->xid, 0);
  return old;
}

BOOL SetForegroundWindow(HWND hwnd) {
  Window* t = user::window(user::top_level_of(hwnd));
  if (!t) return FALSE;
  SetActiveWindow(t->hwnd);
  if (t->xid) x11::activate(t->xid, 0);
  return TRUE;
}

HWND GetForegroundWindow() { return user::g_app_active ? GetActiveWindow() : nullptr; }
