// The caret: one per program, owned by one window, drawn by inverting its rectangle
// (so drawing it twice restores the pixels) and blinking while shown. Painting its
// window hides it for the time of BeginPaint to EndPaint, as on Windows.
#include "platform/user/caret.h"

#include "platform/user/pump.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {

namespace {

constexpr uint64_t kBlinkMs = 530;

struct Caret {
  HWND owner = nullptr;
  int width = 1, height = 1;
  POINT pos{};
  int hide_count = 1;  // a new caret is hidden until ShowCaret
  // Whether the rectangle is currently inverted. Change it through draw(), because a second
  // inversion erases the caret.
  bool drawn = false;
  bool hidden_for_paint = false;
  uint64_t next_blink = 0;
} g_caret;

void invert() {
  Window* w = window(g_caret.owner);
  if (!w || !w->xid || !is_visible(w)) return;
  x11::invert_rect(w->xid, g_caret.pos.x, g_caret.pos.y, g_caret.width, g_caret.height);
  x11::flush();
}

void draw(bool on) {
  if (g_caret.drawn == on) return;
  invert();
  g_caret.drawn = on;
}

void restart_blink() { g_caret.next_blink = now_ms() + kBlinkMs; }

}  // namespace

// Returns the milliseconds until the next toggle, or -1 when nothing blinks. The next toggle
// counts from `now`: with next_blink 1000 and now 1010 it becomes 1540, and 530 is returned.
int64_t caret_blink(uint64_t now) {
  if (!g_caret.owner || g_caret.hide_count > 0 || g_caret.hidden_for_paint) return -1;
  if (now >= g_caret.next_blink) {
    draw(!g_caret.drawn);
    g_caret.next_blink = now + kBlinkMs;
  }
  return static_cast<int64_t>(g_caret.next_blink - now);
}

void caret_before_paint(HWND h) {
  if (g_caret.owner != h || g_caret.hidden_for_paint) return;
  g_caret.hidden_for_paint = true;
  bool was = g_caret.drawn;
  draw(false);
  g_caret.drawn = false;
  // A shown caret that is in the off phase of its blink must also come back after painting, so
  // `was` alone is not enough.
  g_caret.hidden_for_paint = was || g_caret.hide_count == 0;
}

void caret_after_paint(HWND h) {
  if (g_caret.owner != h || !g_caret.hidden_for_paint) return;
  g_caret.hidden_for_paint = false;
  // HideCaret may have been called during the paint, so the count is tested again.
  if (g_caret.hide_count == 0) {
    draw(true);
    restart_blink();
  }
}

void caret_forget_window(HWND h) {
  // Resets the state without inverting any pixels, unlike DestroyCaret.
  if (g_caret.owner == h) g_caret = Caret{};
}

}  // namespace user

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!user::window(hwnd)) return FALSE;
  // Erases any previous caret while its owner and size are still known, and resets the position to
  // 0, 0.
  DestroyCaret();
  user::g_caret.owner = hwnd;
  user::g_caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  user::g_caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  user::g_caret.hide_count = 1;
  return TRUE;
}

BOOL DestroyCaret() {
  if (!user::g_caret.owner) return FALSE;
  // Must precede the reset, since invert() reads the owner and rectangle from g_caret.
  user::draw(false);
  user::g_caret = user::Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  user::Caret& c = user::g_caret;
  if (!c.owner || (hwnd && hwnd != c.owner) || c.hide_count == 0) return FALSE;
  // Hides add up: a new caret hidden once more has count 2 and needs two ShowCaret calls. During a
  // paint the drawing is left to caret_after_paint.
  if (--c.hide_count == 0 && !c.hidden_for_paint) {
    user::draw(true);
    user::restart_blink();
  }
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  user::Caret& c = user::g_caret;
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  ++c.hide_count;
  user::draw(false);
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  user::Caret& c = user::g_caret;
  if (!c.owner) return FALSE;
  bool was = c.drawn;
  // The old rectangle has to be inverted back before `pos` changes.
  user::draw(false);
  c.pos = POINT{x, y};
  // A shown caret is redrawn even in its off phase, so it stays visible while it moves.
  if (was || (c.hide_count == 0 && !c.hidden_for_paint)) {
    user::draw(true);
    user::restart_blink();
  }
  return TRUE;
}
