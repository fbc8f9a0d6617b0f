// The pointer and what lies under it: XQueryPointer, the grab behind SetCapture, the
// cursor shown, and the descent from the root that finds another program's window
// under a point (see platform/user/native.h for the rules). Round trips are counted;
// what stays true for a window's life (that it carries WM_STATE, which client a
// manager's frame holds) is remembered so that a sampling tick stays within a handful.
#include <X11/Xatom.h>

#include <chrono>
#include <unordered_map>
#include <vector>

#include "platform/user/native.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_property.h"

namespace x11 {

namespace {

// What is learnt of other programs' windows. A window that has WM_STATE keeps it, and
// a frame keeps its client, for their lives; a "no" is only true for now (the manager
// sets WM_STATE and reparents the client just after a window is mapped), so it is
// asked again once it is older than kNoLifetime.
constexpr auto kNoLifetime = std::chrono::milliseconds(500);
using Clock = std::chrono::steady_clock;
struct StateEntry {
  bool has;
  Clock::time_point learnt;
};
struct ClientEntry {
  Xid client;  // 0: the frame holds no managed client
  Clock::time_point learnt;
};
std::unordered_map<Xid, StateEntry> g_has_wm_state;
std::unordered_map<Xid, ClientEntry> g_client_of_frame;

bool still_no(Clock::time_point learnt) { return Clock::now() - learnt < kNoLifetime; }

bool has_wm_state(Display*, Xid w) {
  auto it = g_has_wm_state.find(w);
  if (it != g_has_wm_state.end() && (it->second.has || still_no(it->second.learnt)))
    return it->second.has;
  if (g_has_wm_state.size() > 4096) g_has_wm_state.clear();
  bool gone = false;
  bool has = has_property(w, atoms().wm_state, &gone);
  if (gone) return false;  // do not remember
  g_has_wm_state[w] = {has, Clock::now()};
  return has;
}

// The managed client inside a root child, searched breadth first.
Xid client_in(Display* d, Xid top) {
  auto it = g_client_of_frame.find(top);
  if (it != g_client_of_frame.end() && (it->second.client || still_no(it->second.learnt)))
    return it->second.client;
  if (g_client_of_frame.size() > 1024) g_client_of_frame.clear();
  std::vector<Xid> level{top};
  Xid found = 0;
  for (int depth = 0; depth < 4 && !found && !level.empty(); ++depth) {
    std::vector<Xid> next;
    for (Xid w : level) {
      if (has_wm_state(d, w)) {
        found = w;
        break;
      }
      Window root_ret, parent;
      Window* kids = nullptr;
      unsigned n = 0;
      count_round_trip();
      if (!XQueryTree(d, w, &root_ret, &parent, &kids, &n)) continue;
      for (unsigned i = 0; i < n; ++i) next.push_back(kids[i]);
      if (kids) XFree(kids);
    }
    level.swap(next);
  }
  g_client_of_frame[top] = {found, Clock::now()};
  return found;
}

}  // namespace

bool query_pointer(int* root_x, int* root_y, Xid* child, unsigned* keys) {
  Display* d = display();
  if (!d) return false;
  Window r, c;
  int wx, wy;
  unsigned mask;
  count_round_trip();
  if (!XQueryPointer(d, root(), &r, &c, root_x, root_y, &wx, &wy, &mask)) return false;
  *child = c;
  *keys = 0;
  if (mask & Button1Mask) *keys |= MK_LBUTTON;
  if (mask & Button2Mask) *keys |= MK_MBUTTON;
  if (mask & Button3Mask) *keys |= MK_RBUTTON;
  if (mask & ShiftMask) *keys |= MK_SHIFT;
  if (mask & ControlMask) *keys |= MK_CONTROL;
  return true;
}

bool grab_pointer(Xid w, unsigned long cursor) {
  Display* d = display();
  if (!d) return false;
  count_round_trip();
  int r = XGrabPointer(d, w, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                       GrabModeAsync, GrabModeAsync, None, cursor, CurrentTime);
  return r == GrabSuccess;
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
  if (display())
    XChangeActivePointerGrab(display(), ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                             cursor, CurrentTime);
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

bool foreign_rect(Xid w, RECT* rect) {
  Display* d = display();
  if (!d || !w) return false;
  int x, y;
  Window child;
  count_round_trip();
  if (!XTranslateCoordinates(d, w, root(), 0, 0, &x, &y, &child)) return false;
  Window r;
  int gx, gy;
  unsigned gw, gh, border, depth;
  count_round_trip();
  if (!XGetGeometry(d, w, &r, &gx, &gy, &gw, &gh, &border, &depth)) return false;
  *rect = RECT{x, y, x + static_cast<LONG>(gw), y + static_cast<LONG>(gh)};
  return true;
}

Hit window_at(int rx, int ry, Xid start) {
  Hit hit;
  Display* d = display();
  if (!d) return hit;
  Window r = root();
  Xid top = start;
  int lx, ly;
  Window child;
  if (!top) {
    count_round_trip();
    if (!XTranslateCoordinates(d, r, r, rx, ry, &lx, &ly, &child)) return hit;
    top = child ? child : r;
  }
  if (top == r) {
    hit.kind = Hit::kRoot;
    hit.window = r;
    return hit;
  }
  auto own = [&](Xid w) -> Xid {
    if (Xid t = own_top_level_in_frame(w)) return t;
    return user::hwnd_from_native(w) ? w : 0;
  };
  if (Xid t = own(top)) {
    hit.kind = Hit::kOwn;
    hit.window = t;
    return hit;
  }
  struct Step {
    Xid w;
    int x, y;  // origin on the root
  };
  std::vector<Step> path;
  Xid w = top;
  for (int depth = 0; depth < 32; ++depth) {
    count_round_trip();
    if (!XTranslateCoordinates(d, r, w, rx, ry, &lx, &ly, &child)) return hit;  // gone
    path.push_back({w, rx - lx, ry - ly});
    if (!child) break;
    if (Xid t = own(child)) {
      hit.kind = Hit::kOwn;
      hit.window = t;
      return hit;
    }
    w = child;
  }
  bool managed = false;
  for (const Step& s : path) {
    if (has_wm_state(d, s.w)) {
      managed = true;
      break;
    }
  }
  Xid client = managed ? 0 : client_in(d, top);
  if (managed || !client) {
    // Inside a client (or a window nobody manages): the deepest window is the answer.
    const Step& s = path.back();
    Window gr;
    int gx, gy;
    unsigned gw, gh, border, depth;
    count_round_trip();
    if (!XGetGeometry(d, s.w, &gr, &gx, &gy, &gw, &gh, &border, &depth)) return hit;
    hit.kind = Hit::kClient;
    hit.window = s.w;
    hit.client = RECT{s.x, s.y, s.x + static_cast<LONG>(gw), s.y + static_cast<LONG>(gh)};
    return hit;
  }
  // On the manager's decoration: the answer is the framed client.
  if (!foreign_rect(client, &hit.client)) return hit;
  hit.kind = Hit::kFrame;
  hit.window = client;
  return hit;
}

}  // namespace x11
