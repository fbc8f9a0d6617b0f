// The pointer and what lies under it: XQueryPointer, the grab behind SetCapture, the
// cursor shown, and the descent from the root that finds another program's window
// under a point (Hit in backend.h). Any program can make a tree of any width and
// depth, so the work of one look is bounded: the descent follows a fixed number of
// levels, and the questions about a level's windows (their WM_STATE, their children)
// go out together over XCB and cost one round trip for the level, not two for each
// window. What stays true for a window's life (that it carries WM_STATE, which client
// a manager's frame holds) is remembered.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"

namespace x11 {

namespace {

// Windows followed below the root's child on the way down to the deepest one under a
// point; deeper windows are read through the last one followed, which shows them.
constexpr int kMaxDepth = 12;
// A root child's client is searched this many levels down (managers nest the client
// one or two levels inside the frame), among at most kSearchBudget windows.
constexpr int kSearchDepth = 3;
constexpr size_t kSearchBudget = 256;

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

xcb_connection_t* xcb(Display* d) { return XGetXCBConnection(d); }

// WM_STATE of several windows: what is known is answered at once, the rest is asked in
// requests sent together (send), whose replies are read after the caller has sent its
// own requests of the same round trip (collect). Like has_property (x11_property.h),
// only whether the property exists is asked, no data. A window that is gone counts as
// having none and is not remembered.
class StateQuery {
 public:
  StateQuery(Display* d, const std::vector<Xid>& windows) : d_(d), has_(windows.size(), false) {
    for (size_t i = 0; i < windows.size(); ++i) {
      auto it = g_has_wm_state.find(windows[i]);
      if (it != g_has_wm_state.end() && (it->second.has || still_no(it->second.learnt))) {
        has_[i] = it->second.has;
        continue;
      }
      asked_.push_back({i, windows[i],
                        xcb_get_property(xcb(d), 0, static_cast<xcb_window_t>(windows[i]),
                                         static_cast<xcb_atom_t>(atoms().wm_state),
                                         XCB_GET_PROPERTY_TYPE_ANY, 0, 0)});
    }
  }
  bool asks() const { return !asked_.empty(); }
  const std::vector<bool>& collect() {
    if (g_has_wm_state.size() > 4096) g_has_wm_state.clear();
    for (const Asked& a : asked_) {
      xcb_generic_error_t* error = nullptr;
      xcb_get_property_reply_t* r = xcb_get_property_reply(xcb(d_), a.cookie, &error);
      std::free(error);
      if (!r) continue;  // gone
      has_[a.index] = r->type != XCB_NONE;
      g_has_wm_state[a.window] = {has_[a.index], Clock::now()};
      std::free(r);
    }
    asked_.clear();
    return has_;
  }

 private:
  struct Asked {
    size_t index;
    Xid window;
    xcb_get_property_cookie_t cookie;
  };
  Display* d_;
  std::vector<bool> has_;
  std::vector<Asked> asked_;
};

// The managed client inside a root child, searched breadth first: one round trip per
// level, for each window of the level its WM_STATE and its children together.
Xid client_in(Display* d, Xid top) {
  auto it = g_client_of_frame.find(top);
  if (it != g_client_of_frame.end() && (it->second.client || still_no(it->second.learnt)))
    return it->second.client;
  if (g_client_of_frame.size() > 1024) g_client_of_frame.clear();
  std::vector<Xid> level{top};
  size_t looked_at = 1;
  Xid found = 0;
  for (int depth = 0; depth <= kSearchDepth && !found && !level.empty(); ++depth) {
    StateQuery states(d, level);
    std::vector<xcb_query_tree_cookie_t> trees;
    if (depth < kSearchDepth)
      for (Xid w : level) trees.push_back(xcb_query_tree(xcb(d), static_cast<xcb_window_t>(w)));
    if (states.asks() || !trees.empty()) count_round_trip();
    const std::vector<bool>& has = states.collect();
    std::vector<Xid> next;
    for (xcb_query_tree_cookie_t cookie : trees) {
      xcb_generic_error_t* error = nullptr;
      xcb_query_tree_reply_t* r = xcb_query_tree_reply(xcb(d), cookie, &error);
      std::free(error);
      if (!r) continue;
      // Top-most first: a frame's client is seldom beneath its decoration.
      const xcb_window_t* kids = xcb_query_tree_children(r);
      for (int k = xcb_query_tree_children_length(r) - 1;
           k >= 0 && looked_at + next.size() < kSearchBudget; --k)
        next.push_back(kids[k]);
      std::free(r);
    }
    for (size_t i = 0; i < level.size() && !found; ++i)
      if (has[i]) found = level[i];
    looked_at += next.size();
    level.swap(next);
  }
  g_client_of_frame[top] = {found, Clock::now()};
  return found;
}

// A window's rectangle on the root: its position and its size asked together.
bool rect_on_root(Display* d, Xid w, RECT* rect) {
  xcb_connection_t* c = xcb(d);
  auto where = xcb_translate_coordinates(c, static_cast<xcb_window_t>(w),
                                         static_cast<xcb_window_t>(root()), 0, 0);
  auto size = xcb_get_geometry(c, static_cast<xcb_drawable_t>(w));
  count_round_trip();
  xcb_generic_error_t* error = nullptr;
  xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(c, where, &error);
  std::free(error);
  error = nullptr;
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, size, &error);
  std::free(error);
  bool ok = at && g;
  if (ok) *rect = RECT{at->dst_x, at->dst_y, at->dst_x + g->width, at->dst_y + g->height};
  std::free(at);
  std::free(g);
  return ok;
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
  return d && w && rect_on_root(d, w, rect);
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
    return top_level_of(w) ? w : 0;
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
  for (int depth = 0; depth <= kMaxDepth; ++depth) {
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
  // The path's WM_STATE and the deepest window's size, in one round trip.
  std::vector<Xid> ids;
  for (const Step& s : path) ids.push_back(s.w);
  StateQuery states(d, ids);
  const Step& deepest = path.back();
  auto size = xcb_get_geometry(xcb(d), static_cast<xcb_drawable_t>(deepest.w));
  count_round_trip();
  const std::vector<bool>& has = states.collect();
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(xcb(d), size, &error);
  std::free(error);
  if (!g) return hit;  // gone
  RECT deepest_rect{deepest.x, deepest.y, deepest.x + g->width, deepest.y + g->height};
  std::free(g);
  bool managed = false;
  for (bool h : has) managed = managed || h;
  Xid client = managed ? 0 : client_in(d, top);
  if (managed || !client) {
    // Inside a client (or a window nobody manages): the deepest window is the answer.
    hit.kind = Hit::kClient;
    hit.window = deepest.w;
    hit.client = deepest_rect;
    return hit;
  }
  // On the manager's decoration: the answer is the framed client.
  if (!rect_on_root(d, client, &hit.client)) return hit;
  hit.kind = Hit::kFrame;
  hit.window = client;
  return hit;
}

}  // namespace x11
