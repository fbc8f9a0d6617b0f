// Mouse and keyboard: pointer events become mouse messages for the window under the
// pointer (hit-tested in-process down to the deepest child, HTTRANSPARENT and disabled
// children passing the point on) or for the window holding the capture; key events
// become WM_KEYDOWN/UP (WM_SYSKEYDOWN/UP with Alt) for the focus, and TranslateMessage
// adds the characters the keys typed. While a button is down the capture
// is a pointer grab, so the release reaches the captor wherever the pointer is, over
// other programs too; with every button up, only our own windows' input goes to the
// captor and other programs keep theirs, as on Windows.
#include "platform/user/input.h"

#include <deque>

#include "platform/gdi/dc_internal.h"
#include "platform/model/coords.h"
#include "platform/user/accessibility.h"
#include "platform/user/event_handlers.h"
#include "platform/user/focus.h"
#include "platform/user/geometry.h"
#include "platform/user/monitors.h"
#include "platform/user/pointer.h"
#include "platform/user/pump.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {

namespace {

HWND g_capture = nullptr;
bool g_grabbed = false;
unsigned g_buttons = 0;  // the mouse buttons down, as X last reported them
HCURSOR g_cursor = nullptr;
bool g_cursor_set = false;
Click g_last_click;
bool g_keys[256];
bool g_toggles[256];

struct PendingChars {
  HWND hwnd;
  WPARAM vk;
  LPARAM lparam;
  DWORD time;
  bool sys;
  std::string text;
};
std::deque<PendingChars> g_chars;

// The X cursor to show: 0 (the parent's) before any SetCursor; for a NULL cursor one
// that shows nothing, as SetCursor(NULL) removes the cursor from the screen.
unsigned long current_native_cursor() {
  if (!g_cursor_set) return 0;
  return g_cursor ? gdi::native_cursor(g_cursor) : x11::blank_cursor();
}

UINT button_message(int button, PointerInput::Kind kind, bool dbl) {
  UINT base = button == 1 ? WM_LBUTTONDOWN : button == 3 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  if (kind == PointerInput::kRelease) return base + 1;
  return dbl ? base + 2 : base;
}

unsigned button_key(int button) {
  return button == 1 ? MK_LBUTTON : button == 3 ? MK_RBUTTON : button == 2 ? MK_MBUTTON : 0;
}

void note_buttons(unsigned keys) {
  g_keys[VK_LBUTTON] = keys & MK_LBUTTON;
  g_keys[VK_RBUTTON] = keys & MK_RBUTTON;
  g_keys[VK_MBUTTON] = keys & MK_MBUTTON;
}

// X reports a pointer event relative to the window it is reported on as well as to
// the root, and our children sit where we put them: so each event says where its
// top-level's client area is on the root. A window manager may move the frame without
// telling us (no ConfigureNotify, real or synthetic); when the event disagrees with
// what we hold, the server is asked afresh, before the event is hit-tested, so that a
// press reaches the control shown under the pointer.
void follow_reported_position(Window* ev, const PointerInput& in) {
  Window* top = window(top_level_of(ev->hwnd));
  if (!top || !top->xid) return;
  POINT in_top{0, 0};  // the event window's origin in the top-level's client area
  for (Window* w = ev; w && w != top; w = window(w->parent)) {
    if (!w->is_child()) return;
    in_top.x += w->rect.left;
    in_top.y += w->rect.top;
  }
  POINT off = root_offset();
  POINT stored = client_origin_on_screen(top);
  if (in.root_x - in.x - in_top.x - off.x == stored.x &&
      in.root_y - in.y - in_top.y - off.y == stored.y)
    return;
  on_configure(top->xid);
}

// Motion under our pointer grab comes as hints: after one motion event the server
// reports none until the pointer is asked for. A program that follows the pointer by
// asking (a probe's tick reads GetCursorPos ten times a second) re-arms the hint with
// its own questions, so a drag costs one motion event between two of them, whatever
// the mouse's rate. Where the program has not asked lately, the hint is re-armed when
// it comes, and a move made to where the pointer is by then: WM_MOUSEMOVE then follows
// the pointer as it does without hints.
constexpr uint64_t kAskedLatelyMs = 150;  // a tick's period and then some
uint64_t g_asked_ms = 0;                  // the program's last GetCursorPos
bool g_asked = false;
bool g_hint_spent = false;  // a hint came and nothing asked since
PointerInput g_hint{};

bool asked_lately(uint64_t now) { return g_asked && now - g_asked_ms < kAskedLatelyMs; }

// Asks where the pointer is, which re-arms the hint, and reports a move there if it
// moved since the hint: a pointer that stops before the question is then reported
// where it stopped, as no motion event would follow.
void rearm_motion() {
  g_hint_spent = false;
  int rx, ry;
  unsigned long child;
  unsigned keys;
  if (!x11::query_pointer(&rx, &ry, &child, &keys)) return;
  if ((rx == g_hint.root_x && ry == g_hint.root_y) || !g_grabbed) return;
  PointerInput in = g_hint;
  in.x += rx - g_hint.root_x;
  in.y += ry - g_hint.root_y;
  in.root_x = rx;
  in.root_y = ry;
  in.hint = false;
  on_pointer(in);
}

// A hint left to the program's questions (see rearm_motion_due).
void on_hint(const PointerInput& in) {
  g_hint = in;
  g_hint_spent = true;
  if (!asked_lately(now_ms())) rearm_motion();
}

}  // namespace

int64_t motion_rearm_in(uint64_t now) {
  if (!g_hint_spent) return -1;
  return asked_lately(now) ? static_cast<int64_t>(g_asked_ms + kAskedLatelyMs - now) : 0;
}

void rearm_motion_if_due(uint64_t now) {
  if (motion_rearm_in(now) == 0) rearm_motion();
}

void note_pointer_asked() {
  g_asked = true;
  g_asked_ms = now_ms();
  g_hint_spent = false;
}

void input_forget_window(HWND h) {
  if (g_last_click.hwnd == h) g_last_click = Click{};
  for (auto& c : g_chars) {
    if (c.hwnd == h) c.hwnd = nullptr;
  }
}

bool capture_grabbed() { return g_capture && g_grabbed; }

void release_capture_of(HWND h) {
  if (g_capture && is_descendant(h, g_capture)) ReleaseCapture();
}

void on_pointer(const PointerInput& in) {
  if (Window* w = window_by_xid(in.window)) follow_reported_position(w, in);
  POINT off = root_offset();
  POINT screen{in.root_x - off.x, in.root_y - off.y};
  note_pointer(screen);
  // A button we last saw go down is up before this event, and its release was never
  // ours: X gave it to someone else (the manager's grab took the press over from us,
  // and the release went with it). The captor would have had it on Windows: make it
  // here, before this event, so that a drag ends and the next click is a click.
  unsigned missed = g_buttons & ~in.mouse_keys & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON);
  if (missed && g_capture && window(g_capture)) {
    for (int b : {1, 2, 3}) {
      if (!(missed & button_key(b))) continue;
      PointerInput up = in;
      up.kind = PointerInput::kRelease;
      up.button = b;
      up.mouse_keys = (g_buttons & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) |
                      (in.mouse_keys & (MK_SHIFT | MK_CONTROL));
      on_pointer(up);
    }
  }
  unsigned keys = in.mouse_keys;
  if (in.kind == PointerInput::kPress) keys |= button_key(in.button);
  if (in.kind == PointerInput::kRelease) keys &= ~button_key(in.button);
  g_buttons = keys & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON);
  if (g_grabbed && !g_buttons) {
    // The last button is up: the grab ends, the capture stays (see above).
    x11::ungrab_pointer();
    x11::flush();
    g_grabbed = false;
    g_hint_spent = false;
  }

  if (in.button == 4 || in.button == 5) {  // the wheel: to the focus, on press only
    if (in.kind != PointerInput::kPress) return;
    HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
    if (!target) return;
    MSG m{};
    m.hwnd = target;
    m.message = WM_MOUSEWHEEL;
    m.wParam = MAKEWPARAM(keys, in.button == 4 ? 120 : -120);
    m.lParam = MAKELPARAM(screen.x, screen.y);
    m.time = static_cast<DWORD>(now_ms());
    m.pt = screen;
    queue().post(m);
    return;
  }

  HWND target = nullptr;
  HWND captured_over = nullptr;  // see MessageQueue::post_mouse
  Window* ev = window_by_xid(in.window);
  if (g_capture && window(g_capture)) {
    target = g_capture;
    captured_over = top_level_of(ev ? ev->hwnd : g_capture);
  } else {
    if (!ev) return;
    Window* top = window(top_level_of(ev->hwnd));
    if (!top) return;
    if (!top->enabled_bit()) {
      // A disabled owner takes no input; a click on it brings its dialog forward.
      if (in.kind == PointerInput::kPress) activate_enabled_popup(top->hwnd);
      return;
    }
    // Outside the window the button went down in (X keeps reporting there until the
    // release): Windows would give these to whatever lies beneath. Unless the capture
    // is taken first: where a mouse message goes is judged when it is read, and the
    // press this release follows may be waiting in the queue, its handler about to take
    // the capture (a burst of press, move and release is read from X in one go). Queued
    // as if captured, the move or release goes to the captor then, and is dropped when
    // there is none (reroute_queued_mouse).
    target = hit_test(top, screen);
    if (!target && in.kind != PointerInput::kPress) {
      target = ev->hwnd;
      captured_over = top->hwnd;
    }
    if (!target) return;
    if (in.kind != PointerInput::kRelease && !captured_over) {
      UINT trigger = in.kind == PointerInput::kMotion ? WM_MOUSEMOVE
                                                      : button_message(in.button, in.kind, false);
      SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                  MAKELPARAM(HTCLIENT, trigger));
      if (!window(target)) return;
    }
  }
  Window* t = window(target);
  POINT o = client_origin_on_screen(t);
  MSG m{};
  m.hwnd = target;
  m.wParam = keys;
  m.lParam = MAKELPARAM(screen.x - o.x, screen.y - o.y);
  m.time = static_cast<DWORD>(now_ms());
  m.pt = screen;
  if (in.kind == PointerInput::kMotion) {
    m.message = WM_MOUSEMOVE;
    queue().post_mouse_move(m, captured_over);
    if (in.hint && g_grabbed) on_hint(in);
    return;
  }
  bool dbl = false;
  if (in.kind == PointerInput::kPress) {
    Click click{target, in.button, in.time, screen};
    if ((t->cls->wc.style & CS_DBLCLKS) &&
        is_double_click(g_last_click, click, GetDoubleClickTime(), GetSystemMetrics(SM_CXDOUBLECLK),
                        GetSystemMetrics(SM_CYDOUBLECLK))) {
      dbl = true;
      g_last_click = Click{};  // a third press starts over
    } else {
      g_last_click = click;
    }
  }
  m.message = button_message(in.button, in.kind, dbl);
  queue().post_mouse(m, captured_over);
}

void note_server_buttons(unsigned mouse_keys, int root_x, int root_y) {
  const unsigned buttons = MK_LBUTTON | MK_MBUTTON | MK_RBUTTON;
  if (!(g_buttons & ~mouse_keys & buttons) || !g_capture) return;
  // A release already on its way to us came before the query's answer (X keeps that
  // order): it is among the events not read yet, and will tell us itself.
  if (x11::events_pending()) return;
  Window* c = window(g_capture);
  if (!c) return;
  // Relative to the captor as we hold it: a query says nothing of where our window is.
  POINT off = root_offset();
  POINT o = client_origin_on_screen(c);
  PointerInput in{PointerInput::kMotion,
                  c->xid,
                  0,
                  static_cast<int>(root_x - off.x - o.x),
                  static_cast<int>(root_y - off.y - o.y),
                  root_x,
                  root_y,
                  mouse_keys & (buttons | MK_SHIFT | MK_CONTROL),
                  0};
  // As a move with the buttons up: on_pointer makes the missing releases first. The
  // move itself then goes to the captor, as any move under the capture does.
  on_pointer(in);
}

void reroute_queued_mouse() {
  if (queue().empty()) return;  // mostly: nothing to look through
  HWND captor = GetCapture();
  bool press_waiting = false;
  queue().reroute_mouse([captor, &press_waiting](MSG& m, HWND& captured_over) {
    const bool press = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN ||
                       m.message == WM_MBUTTONDOWN || m.message == WM_LBUTTONDBLCLK ||
                       m.message == WM_RBUTTONDBLCLK || m.message == WM_MBUTTONDBLCLK;
    const bool behind_press = press_waiting;
    if (press) press_waiting = true;
    HWND target;
    if (captor) {
      if (captured_over && m.hwnd == captor) return true;
      target = captor;
      if (!captured_over) captured_over = top_level_of(m.hwnd);
    } else {
      if (!captured_over) return true;
      Window* top = window(captured_over);
      if (!top || !top->enabled_bit()) return false;
      target = hit_test(top, m.pt);
      // Outside: the point was another program's.
      if (!target) return behind_press;
      captured_over = nullptr;
    }
    Window* t = window(target);
    if (!t) return false;
    POINT o = client_origin_on_screen(t);
    m.hwnd = target;
    m.lParam = MAKELPARAM(m.pt.x - o.x, m.pt.y - o.y);
    bool dbl = m.message == WM_LBUTTONDBLCLK || m.message == WM_RBUTTONDBLCLK ||
               m.message == WM_MBUTTONDBLCLK;
    if (dbl && !(t->cls->wc.style & CS_DBLCLKS)) m.message -= 2;  // a plain press for it
    return true;
  });
}

namespace {
void set_key(UINT vk, bool down) {
  if (vk >= 256) return;
  if (down && !g_keys[vk]) g_toggles[vk] = !g_toggles[vk];
  g_keys[vk] = down;
}
}  // namespace

void note_retrieved(const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      set_key(static_cast<UINT>(m.wParam), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      set_key(static_cast<UINT>(m.wParam), false);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
      note_buttons(static_cast<unsigned>(m.wParam));
      break;
  }
}

namespace {
KeyFilter g_key_filter = nullptr;
}

void set_key_filter(KeyFilter filter) { g_key_filter = filter; }

void on_key(const KeyInput& in) {
  if (g_key_filter && g_key_filter(in)) return;
  deliver_key(in);
}

void deliver_key(const KeyInput& in) {
  HWND focus = GetFocus();
  HWND target = focus ? focus : GetActiveWindow();
  Window* top = window(top_level_of(target));
  if (!target || !top || !top->enabled_bit()) {
    // Nobody gets the key: the state follows at once.
    set_key(in.vk, in.down);
    return;
  }
  bool alt_held = in.alt && !(in.vk == VK_MENU && !in.down);
  // With Alt (and not Ctrl), F10, or no focus at all, keys are "system" keys.
  bool sys = (alt_held && !in.control) || in.vk == VK_F10 || !focus ||
             (in.vk == VK_MENU && !in.down && !in.control);
  LPARAM lp = 1 | (static_cast<LPARAM>(in.scan > 8 ? in.scan - 8 : in.scan) & 0xFF) << 16;
  if (alt_held) lp |= LPARAM(1) << 29;
  if (!in.down || in.repeat) lp |= LPARAM(1) << 30;
  if (!in.down) lp |= LPARAM(1) << 31;
  MSG m{};
  m.hwnd = target;
  m.message = in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  m.wParam = in.vk;
  m.lParam = static_cast<LPARAM>(static_cast<uint32_t>(lp));
  m.time = static_cast<DWORD>(now_ms());
  m.pt = last_pointer();
  queue().post(m);
  if (in.down && !in.text.empty()) {
    g_chars.push_back({target, m.wParam, m.lParam, m.time, sys, in.text});
    while (g_chars.size() > 32) g_chars.pop_front();
  }
}

}  // namespace user

using user::Window;

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  for (auto it = user::g_chars.begin(); it != user::g_chars.end(); ++it) {
    if (it->vk != msg->wParam || it->lparam != msg->lParam || it->time != msg->time) continue;
    // WM_CHAR carries one Unicode code point in wParam.
    std::vector<uint32_t> cps;
    const std::string& s = it->text;
    for (size_t i = 0; i < s.size();) {
      unsigned char c = s[i];
      int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
      if (n == 0 || i + n > s.size()) break;
      uint32_t cp = n == 1 ? c : c & (0x7F >> n);
      for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      cps.push_back(cp);
      i += n;
    }
    bool sys = it->sys && msg->message == WM_SYSKEYDOWN;
    user::g_chars.erase(it);
    for (auto c = cps.rbegin(); c != cps.rend(); ++c) {
      MSG m = *msg;
      m.message = sys ? WM_SYSCHAR : WM_CHAR;
      m.wParam = *c;
      user::queue().post_front(m);
    }
    return cps.empty() ? FALSE : TRUE;
  }
  return FALSE;
}

short GetKeyState(int virtKey) {
  if (virtKey < 0 || virtKey > 255) return 0;
  short s = user::g_keys[virtKey] ? static_cast<short>(0x8000) : 0;
  if (user::g_toggles[virtKey]) s |= 1;
  return s;
}

UINT GetDoubleClickTime() { return x11::connect() ? x11::double_click_time() : 500; }

HWND SetCapture(HWND hwnd) {
  Window* w = user::window(hwnd);
  if (!w) return nullptr;
  HWND prev = user::g_capture;
  user::g_capture = hwnd;
  if (w->xid && user::g_buttons) {
    // What X last told us may be stale (a release over another program is not ours
    // to see): ask.
    int rx, ry;
    unsigned long child;
    unsigned keys = 0;
    if (x11::query_pointer(&rx, &ry, &child, &keys))
      user::g_buttons = keys & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON);
  }
  if (w->xid && user::g_buttons) {
    // The grab may fail (another program holds one): the capture still routes
    // everything X gives us to the captor.
    user::g_grabbed = x11::grab_pointer(w->xid, user::current_native_cursor());
  }
  if (prev && prev != hwnd) SendMessage(prev, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return prev;
}

BOOL ReleaseCapture() {
  HWND old = user::g_capture;
  if (!old) return TRUE;
  user::g_capture = nullptr;
  if (user::g_grabbed) {
    x11::ungrab_pointer();
    x11::flush();
    user::g_grabbed = false;
    user::g_hint_spent = false;
  }
  SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  user::access_notify(user::AccessChange::kCaptureEnded, old);
  return TRUE;
}

HWND GetCapture() { return user::window(user::g_capture) ? user::g_capture : nullptr; }

// Windows has one cursor for the whole screen; X has one per window. Our top-level
// windows all show the current one (their children inherit it), and an active grab
// shows it everywhere.
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR prev = GetCursor();
  bool changed = !user::g_cursor_set || cursor != user::g_cursor;
  user::g_cursor = cursor;
  user::g_cursor_set = true;
  if (!changed || !x11::connect()) return prev;
  unsigned long native = user::current_native_cursor();
  for (Window* t : user::top_levels()) {
    if (t->xid) x11::define_cursor(t->xid, native);
  }
  if (user::g_grabbed) x11::change_grab_cursor(native);
  x11::flush();
  return prev;
}

HCURSOR GetCursor() {
  if (!user::g_cursor_set) return LoadCursor(nullptr, IDC_ARROW);
  return user::g_cursor;
}
