// The pointer and what lies under it: XQueryPointer, the grab behind SetCapture, the
// cursor shown, and the descent from the root that finds another program's window
// under a point (Hit in backend.h). Any program can make a tree of any width and
// depth, so the work of one look is bounded: the descent follows a fixed number of
// levels, and the questions about a level's windows (their WM_STATE, their children)
// go out together over XCB and cost one round trip for the level, not two for each
// window. What stays true for a window's life (that it carries WM_STATE, which client
// a manager's frame holds) is remembered.
//
// A probe asks for the pointer and then for the window under it ten times a second,
// and the pointer mostly stays over the same window. So the pointer query also asks,
// in the same round trip, each window of the path found the time before where the
// pointer is in it (QueryPointer on that window: the child under the pointer and the
// window's origin) and the deepest one's size. When those answers show the same chain
// down to the same deepest window, that is the path: nothing is taken on trust from the
// look before, every link is the server's answer of this moment. When any link differs
// the descent is made afresh as without the guess.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <optional>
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
// a frame keeps its client, for their lives. That a window has no WM_STATE is only
// true for now (the manager sets it just after a window is mapped) and is asked again
// at every look: the question goes out with others of the same round trip, so it costs
// a request, not a wait. That a frame holds no client is searched for level by level,
// which costs round trips, so that "no" is kept for kNoLifetime.
constexpr auto kNoLifetime = std::chrono::milliseconds(500);
using Clock = std::chrono::steady_clock;
struct ClientEntry {
  Xid client;  // 0: the frame holds no managed client
  Clock::time_point learnt;
};
std::unordered_map<Xid, bool> g_has_wm_state;  // only windows that have it
std::unordered_map<Xid, ClientEntry> g_client_of_frame;

bool is_empty_rect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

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
      if (g_has_wm_state.count(windows[i])) {
        has_[i] = true;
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
      if (has_[a.index]) g_has_wm_state[a.window] = true;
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

// The path the last look found, guessed again by the next pointer query, and what that
// query learnt of it.
struct Guess {
  std::vector<Xid> path;       // root's child first, deepest last; empty: nothing to guess
  bool to_the_bottom = false;  // the descent ended at a window with no child under the point
  Xid frame_client = 0;  // the answer was this client of a frame (the pointer on a decoration)
} g_guess;
struct Ahead {
  bool valid = false;
  int root_x = 0, root_y = 0;
  Xid root_child = 0;
  std::vector<Xid> path;
  std::vector<xcb_query_pointer_cookie_t> pointers;
  xcb_get_geometry_cookie_t deepest_size{};
  xcb_translate_coordinates_cookie_t client_where{};
  xcb_get_geometry_cookie_t client_size{};
  std::optional<StateQuery> states;  // the path's WM_STATE where not known
  bool to_the_bottom = false;
  Xid frame_client = 0;
} g_ahead;

// Collects (and drops) every reply of a look ahead that is not used.
void drop_ahead(Display* d) {
  if (!g_ahead.valid) return;
  xcb_connection_t* c = xcb(d);
  for (auto cookie : g_ahead.pointers) xcb_discard_reply(c, cookie.sequence);
  xcb_discard_reply(c, g_ahead.deepest_size.sequence);
  if (g_ahead.frame_client) {
    xcb_discard_reply(c, g_ahead.client_where.sequence);
    xcb_discard_reply(c, g_ahead.client_size.sequence);
  }
  if (g_ahead.states) g_ahead.states->collect();
  g_ahead.states.reset();
  g_ahead.valid = false;
  g_ahead.pointers.clear();
}

// The path of the look ahead when every link holds: each window's child under the
// pointer is the next one, the deepest has none (or the path ended at the depth limit
// before too), and every answer saw the pointer at the same place. Fills `path` with
// the windows' origins on the root and `deepest_rect`; for a frame's client, its rect.
template <typename Step>
bool take_ahead(Display* d, int rx, int ry, Xid start, std::vector<Step>* path, RECT* deepest_rect,
                RECT* client_rect, std::optional<StateQuery>* states) {
  if (!g_ahead.valid) return false;
  xcb_connection_t* c = xcb(d);
  bool holds = g_ahead.root_x == rx && g_ahead.root_y == ry && g_ahead.root_child == start &&
               !g_ahead.path.empty() && g_ahead.path[0] == start;
  for (size_t i = 0; i < g_ahead.pointers.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, g_ahead.pointers[i], &error);
    std::free(error);
    const bool last = i + 1 == g_ahead.path.size();
    holds = holds && r && r->same_screen && r->root_x == rx && r->root_y == ry &&
            (last ? (g_ahead.to_the_bottom ? r->child == XCB_NONE : true)
                  : r->child == g_ahead.path[i + 1]);
    if (holds) path->push_back({g_ahead.path[i], rx - r->win_x, ry - r->win_y});
    std::free(r);
  }
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, g_ahead.deepest_size, &error);
  std::free(error);
  if (holds && g && !path->empty())
    *deepest_rect =
        RECT{path->back().x, path->back().y, path->back().x + g->width, path->back().y + g->height};
  holds = holds && g;
  std::free(g);
  if (g_ahead.frame_client) {
    error = nullptr;
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, g_ahead.client_where, &error);
    std::free(error);
    error = nullptr;
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, g_ahead.client_size, &error);
    std::free(error);
    if (at && size)
      *client_rect = RECT{at->dst_x, at->dst_y, at->dst_x + size->width, at->dst_y + size->height};
    else
      *client_rect = RECT{};
    std::free(at);
    std::free(size);
  }
  g_ahead.valid = false;
  g_ahead.pointers.clear();
  if (holds) {
    states->swap(g_ahead.states);
  } else {
    path->clear();
    if (g_ahead.states) g_ahead.states->collect();
  }
  g_ahead.states.reset();
  return holds;
}

}  // namespace

bool query_pointer(int* root_x, int* root_y, Xid* child, unsigned* keys, bool look_ahead) {
  Display* d = display();
  if (!d) return false;
  drop_ahead(d);
  xcb_connection_t* c = xcb(d);
  if (look_ahead && !g_guess.path.empty()) {
    g_ahead.path = g_guess.path;
    for (Xid w : g_guess.path)
      g_ahead.pointers.push_back(xcb_query_pointer(c, static_cast<xcb_window_t>(w)));
    g_ahead.deepest_size = xcb_get_geometry(c, static_cast<xcb_drawable_t>(g_guess.path.back()));
    g_ahead.to_the_bottom = g_guess.to_the_bottom;
    g_ahead.frame_client = g_guess.frame_client;
    if (g_guess.frame_client) {
      g_ahead.client_where =
          xcb_translate_coordinates(c, static_cast<xcb_window_t>(g_guess.frame_client),
                                    static_cast<xcb_window_t>(root()), 0, 0);
      g_ahead.client_size = xcb_get_geometry(c, static_cast<xcb_drawable_t>(g_guess.frame_client));
    }
    g_ahead.states.emplace(d, g_guess.path);
    g_ahead.valid = true;
  }
  // Asked last, so that every answer above has come when this one has.
  auto at_root = xcb_query_pointer(c, static_cast<xcb_window_t>(root()));
  count_round_trip();
  xcb_generic_error_t* error = nullptr;
  xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, at_root, &error);
  std::free(error);
  if (!r || !r->same_screen) {
    std::free(r);
    drop_ahead(d);
    return false;
  }
  *root_x = r->root_x;
  *root_y = r->root_y;
  *child = r->child;
  const uint16_t mask = r->mask;
  std::free(r);
  g_ahead.root_x = *root_x;
  g_ahead.root_y = *root_y;
  g_ahead.root_child = *child;
  *keys = 0;
  if (mask & XCB_KEY_BUT_MASK_BUTTON_1) *keys |= MK_LBUTTON;
  if (mask & XCB_KEY_BUT_MASK_BUTTON_2) *keys |= MK_MBUTTON;
  if (mask & XCB_KEY_BUT_MASK_BUTTON_3) *keys |= MK_RBUTTON;
  if (mask & XCB_KEY_BUT_MASK_SHIFT) *keys |= MK_SHIFT;
  if (mask & XCB_KEY_BUT_MASK_CONTROL) *keys |= MK_CONTROL;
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

namespace {
Hit look(Display* d, int rx, int ry, Xid start) {
  Hit hit;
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
  RECT deepest_rect{}, ahead_client{};
  bool to_the_bottom = false;
  std::optional<StateQuery> states;
  if (take_ahead(d, rx, ry, start, &path, &deepest_rect, &ahead_client, &states)) {
    to_the_bottom = g_guess.to_the_bottom;
  } else {
    Xid w = top;
    for (int depth = 0; depth <= kMaxDepth; ++depth) {
      count_round_trip();
      if (!XTranslateCoordinates(d, r, w, rx, ry, &lx, &ly, &child)) return hit;  // gone
      path.push_back({w, rx - lx, ry - ly});
      if (!child) {
        to_the_bottom = true;
        break;
      }
      if (Xid t = own(child)) {
        hit.kind = Hit::kOwn;
        hit.window = t;
        return hit;
      }
      w = child;
    }
    ahead_client = RECT{};
  }
  g_guess.path.clear();
  for (const Step& s : path) g_guess.path.push_back(s.w);
  g_guess.to_the_bottom = to_the_bottom;
  g_guess.frame_client = 0;
  // The path's WM_STATE and the deepest window's size in one round trip, unless the look
  // ahead asked them already.
  const Step& deepest = path.back();
  if (!states) {
    std::vector<Xid> ids;
    for (const Step& s : path) ids.push_back(s.w);
    states.emplace(d, ids);
    auto size = xcb_get_geometry(xcb(d), static_cast<xcb_drawable_t>(deepest.w));
    count_round_trip();
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(xcb(d), size, &error);
    std::free(error);
    if (!g) {
      states->collect();
      g_guess.path.clear();
      return hit;  // gone
    }
    deepest_rect = RECT{deepest.x, deepest.y, deepest.x + g->width, deepest.y + g->height};
    std::free(g);
  }
  const std::vector<bool>& has = states->collect();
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
  g_guess.frame_client = client;
  if (!is_empty_rect(ahead_client) && g_ahead.frame_client == client) {
    hit.client = ahead_client;
  } else if (!rect_on_root(d, client, &hit.client)) {
    g_guess.path.clear();
    return hit;
  }
  hit.kind = Hit::kFrame;
  hit.window = client;
  return hit;
}
}  // namespace

Hit window_at(int rx, int ry, Xid start) {
  Display* d = display();
  if (!d) return Hit{};
  Hit hit = look(d, rx, ry, start);
  drop_ahead(d);
  if (hit.kind != Hit::kClient && hit.kind != Hit::kFrame) g_guess = Guess{};
  return hit;
}

}  // namespace x11
