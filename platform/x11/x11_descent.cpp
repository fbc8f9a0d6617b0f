// The descent from the root to what lies under a point (window_at, x11_descent.h): one
// of our windows, another program's client, or a manager's decoration. Any program can
// make a tree of any width and depth, so the work of one look is bounded: the descent
// follows a fixed number of levels, and the questions about a level's windows (their
// WM_STATE, their children) go out together over XCB and cost one round trip for the
// level, not two for each window. That a window carries WM_STATE is remembered: a
// manager takes it away only when the client withdraws the window, which leaves the
// screen with it.
//
// A probe asks for the pointer and then for the window under it ten times a second,
// and the pointer mostly stays over the same window. So the pointer query also asks,
// in the same round trip, each window of the path found the time before where the
// pointer is in it (QueryPointer on that window: the child under the pointer and the
// window's origin) and the deepest one's size. When those answers show the same chain
// down to the same deepest window, that is the path: nothing is taken on trust from the
// look before, every link is the server's answer of this moment. When any link differs
// the descent is made afresh as without the guess.
//
// Which client a root child (a manager's frame) holds, or that it holds none, is
// searched level by level, which costs round trips. The search's result is remembered
// with what it rests on: the windows whose WM_STATE it asked and the children lists it
// followed. Given the same answers the search finds the same thing, so when the pointer
// is over that root child again the same questions go out with the pointer query, and
// the result stands only while this moment's answers are those; any other answer (a
// window that gained WM_STATE, a child added, removed or restacked, a window gone) has
// it searched afresh. Nothing is kept by time.
#include "platform/x11/x11_descent.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_io.h"
#include "platform/x11/x11_reply.h"
#include "platform/x11/x11_window.h"

namespace x11 {

namespace {

// Windows followed below the root's child on the way down to the deepest one under a
// point; deeper windows are read through the last one followed, which shows them.
constexpr int kMaxDepth = 12;
// A root child's client is searched this many levels down (managers nest the client
// one or two levels inside the frame), among at most kSearchBudget windows.
constexpr int kSearchDepth = 3;
constexpr size_t kSearchBudget = 256;
// Searches remembered, and the windows they rest on in all, before they are forgotten.
constexpr size_t kSearchesKept = 256;
constexpr size_t kSearchedWindowsKept = 8192;

// Windows known to carry WM_STATE, until a look finds one without. That a window has
// none is only true for now (the manager sets it just after a window is mapped) and is
// asked again at every look.
std::unordered_map<Xid, bool> g_has_wm_state;

bool is_empty_rect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

xcb_connection_t* xcb(Display* d) { return XGetXCBConnection(d); }

// WM_STATE of several windows, asked in requests sent together; their replies are read
// when first wanted, after the caller has sent its other requests of the same round
// trip. Like has_property (x11_property.h), only whether the property exists is asked,
// no data. A window known to carry it is not asked unless `even_if_known`; each window
// is asked once. Replies never read are discarded with the batch.
class States {
 public:
  enum State { kNone, kSet, kGone };
  explicit States(Display* d) : c_(xcb(d)) {}
  States(const States&) = delete;
  States& operator=(const States&) = delete;
  ~States() {
    for (const Entry& e : asked_)
      if (!e.read) xcb_discard_reply(c_, e.cookie.sequence);
  }
  void ask(Xid w, bool even_if_known = false) {
    Entry* e = find(w);
    if (!e) {
      asked_.push_back({w, {}, true, false, kSet});
      e = &asked_.back();
    }
    if (e->sent || (!even_if_known && g_has_wm_state.count(w))) return;
    e->cookie = xcb_get_property(c_, 0, static_cast<xcb_window_t>(w),
                                 static_cast<xcb_atom_t>(atoms().wm_state),
                                 XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    e->read = false;
    e->sent = sent_ = true;
  }
  bool sent() const { return sent_; }
  // The answer for a window asked before; one never asked counts as gone. A window
  // found without WM_STATE is no longer known to carry it.
  State state(Xid w) {
    Entry* e = find(w);
    if (!e) return kGone;
    if (!e->read) {
      e->read = true;
      auto r = reply(c_, xcb_get_property_reply, e->cookie);
      e->state = !r ? kGone : r->type != XCB_NONE ? kSet : kNone;
      if (e->state == kSet) {
        if (g_has_wm_state.size() > 4096) g_has_wm_state.clear();
        g_has_wm_state[w] = true;
      } else {
        g_has_wm_state.erase(w);
      }
    }
    return e->state;
  }

 private:
  struct Entry {
    Xid window;
    xcb_get_property_cookie_t cookie;
    bool read;  // `state` is the answer
    bool sent;
    State state;
  };
  Entry* find(Xid w) {
    for (Entry& e : asked_)
      if (e.window == w) return &e;
    return nullptr;
  }
  xcb_connection_t* c_;
  std::vector<Entry> asked_;
  bool sent_ = false;
};

// What a search of a root child for its client found, and what the result rests on.
// The search goes breadth first, a level a round trip: for each window of the level
// its WM_STATE and its children, top-most first, until the budget is spent; the first
// window with WM_STATE is the client. So the result follows from the WM_STATE of the
// windows it looked at up to the client and from the children it followed, and from
// nothing else. What is kept of a children list is what the search used of it: all of
// it; or, where the budget ran out in it or the client was among it, the top-most
// children up to there (the rest could change nothing). A list read when the budget was
// already spent, or after the client's, is not kept at all.
struct Search {
  struct Tree {
    Xid window;
    std::vector<Xid> taken;  // the children that count, top-most first
    bool all;                // they were all of its children; else the first of them
  };
  Xid client = 0;                  // 0: no managed client within reach
  std::vector<Xid> without_state;  // looked at before the client, WM_STATE missing
  std::vector<Tree> trees;
  uint64_t serial = 0;  // tells a search from a later one of the same root child
  size_t windows() const {
    size_t n = without_state.size() + 1;
    for (const Tree& t : trees) n += t.taken.size() + 1;
    return n;
  }
};
std::unordered_map<Xid, Search> g_searched;  // by root child
size_t g_searched_windows = 0;
uint64_t g_search_serial = 0;

void remember(Xid top, Search s) {
  s.serial = ++g_search_serial;
  auto it = g_searched.find(top);
  if (it != g_searched.end()) {
    g_searched_windows -= it->second.windows();
    g_searched.erase(it);
  }
  if (g_searched.size() >= kSearchesKept || g_searched_windows > kSearchedWindowsKept) {
    g_searched.clear();
    g_searched_windows = 0;
  }
  g_searched_windows += s.windows();
  g_searched.emplace(top, std::move(s));
}

// The children a search takes from a QueryTree reply, top-most first, while the budget
// lasts.
template <typename Take>
void each_child_top_most_first(xcb_query_tree_reply_t* r, Take take) {
  const xcb_window_t* kids = xcb_query_tree_children(r);
  for (int k = xcb_query_tree_children_length(r) - 1; k >= 0 && take(kids[k]); --k) {
  }
}

// The managed client inside a root child, searched afresh.
Search search(Display* d, Xid top) {
  Search s;
  std::vector<Xid> level{top};
  size_t looked_at = 1;
  size_t level_trees = 0;  // of s.trees, those whose children make up `level`
  for (int depth = 0; depth <= kSearchDepth && !level.empty(); ++depth) {
    States states(d);
    for (Xid w : level) states.ask(w);
    std::vector<xcb_query_tree_cookie_t> trees;
    if (depth < kSearchDepth && looked_at < kSearchBudget)
      for (Xid w : level) trees.push_back(xcb_query_tree(xcb(d), static_cast<xcb_window_t>(w)));
    if (states.sent() || !trees.empty()) count_round_trip();
    size_t first = 0;
    while (first < level.size() && states.state(level[first]) != States::kSet) ++first;
    s.without_state.insert(s.without_state.end(), level.begin(), level.begin() + first);
    if (first < level.size()) {
      s.client = level[first];
      for (xcb_query_tree_cookie_t cookie : trees) xcb_discard_reply(xcb(d), cookie.sequence);
      // Of the lists the level came from, only the children up to the client count.
      size_t before = 0, i = s.trees.size() - level_trees;
      for (; i < s.trees.size(); ++i) {
        Search::Tree& t = s.trees[i];
        if (first < before + t.taken.size()) {
          t.taken.resize(first - before + 1);
          t.all = false;
          ++i;
          break;
        }
        before += t.taken.size();
      }
      s.trees.resize(i);
      break;
    }
    std::vector<Xid> next;
    level_trees = 0;
    for (size_t i = 0; i < trees.size(); ++i) {
      auto r = reply(xcb(d), xcb_query_tree_reply, trees[i]);
      if (!r) continue;  // gone: its WM_STATE above was answered so, which the check sees
      if (looked_at + next.size() < kSearchBudget) {
        Search::Tree t{level[i], {}, true};
        each_child_top_most_first(r.get(), [&](xcb_window_t kid) {
          if (looked_at + next.size() >= kSearchBudget) return false;
          next.push_back(kid);
          t.taken.push_back(kid);
          return true;
        });
        t.all = t.taken.size() == static_cast<size_t>(xcb_query_tree_children_length(r.get()));
        s.trees.push_back(std::move(t));
        ++level_trees;
      }
    }
    looked_at += next.size();
    level.swap(next);
  }
  return s;
}

// The questions a remembered search rests on, asked again in a round trip of the
// caller's (the WM_STATE ones into its batch), and whether this moment's answers are
// the same. A gone window or any error is a different answer.
class Check {
 public:
  Check(Display* d, Xid top, States* states) : c_(xcb(d)), top_(top) {
    auto it = g_searched.find(top);
    if (it == g_searched.end()) return;
    const Search& s = it->second;
    serial_ = s.serial;
    for (Xid w : s.without_state) states->ask(w);
    // Asked even though known: the manager takes WM_STATE away when the client withdraws
    // the window, which may stay in the frame a while.
    if (s.client) states->ask(s.client, true);
    for (const Search::Tree& t : s.trees)
      trees_.push_back(xcb_query_tree(c_, static_cast<xcb_window_t>(t.window)));
  }
  Check(const Check&) = delete;
  Check& operator=(const Check&) = delete;
  ~Check() { drop(); }
  Xid top() const { return top_; }
  // The remembered result, when it holds; nullptr when the search is to be made afresh.
  const Search* holds(States* states) {
    auto it = g_searched.find(top_);
    const Search* s =
        it != g_searched.end() && it->second.serial == serial_ && serial_ ? &it->second : nullptr;
    if (s && s->trees.size() != trees_.size()) s = nullptr;
    for (size_t i = 0; s && i < trees_.size(); ++i) {
      auto r = reply(c_, xcb_query_tree_reply, trees_[i]);
      read_ = i + 1;
      if (!r || !same_children(s->trees[i], r.get())) s = nullptr;
    }
    drop();
    for (size_t i = 0; s && i < s->without_state.size(); ++i)
      if (states->state(s->without_state[i]) != States::kNone) s = nullptr;
    if (s && s->client && states->state(s->client) != States::kSet) s = nullptr;
    return s;
  }

 private:
  static bool same_children(const Search::Tree& t, xcb_query_tree_reply_t* r) {
    const size_t n = static_cast<size_t>(xcb_query_tree_children_length(r));
    if (t.all ? n != t.taken.size() : n < t.taken.size()) return false;
    size_t j = 0;
    each_child_top_most_first(r, [&](xcb_window_t kid) {
      if (j == t.taken.size() || kid != t.taken[j]) return false;
      ++j;
      return true;
    });
    return j == t.taken.size();
  }
  void drop() {
    for (size_t i = read_; i < trees_.size(); ++i) xcb_discard_reply(c_, trees_[i].sequence);
    trees_.clear();
    read_ = 0;
  }
  xcb_connection_t* c_;
  Xid top_;
  uint64_t serial_ = 0;
  std::vector<xcb_query_tree_cookie_t> trees_;
  size_t read_ = 0;
};

// The managed client inside a root child (0: none): the remembered result when `check`,
// asked in this round trip, shows it holds; else the remembered one confirmed in a
// round trip of its own, or the search made afresh.
Xid client_in(Display* d, Xid top, Check* check, States* check_states) {
  if (check && check->top() == top) {
    if (const Search* s = check->holds(check_states)) return s->client;
  } else if (g_searched.count(top)) {
    States states(d);
    Check own(d, top, &states);
    count_round_trip();
    if (const Search* s = own.holds(&states)) return s->client;
  }
  Search s = search(d, top);
  const Xid client = s.client;
  remember(top, std::move(s));
  return client;
}

// TranslateCoordinates from the root through XCB, whose wait for the reply reads the
// socket only when it is readable; false when `to` is gone.
bool translate(Display* d, Xid to, int rx, int ry, int* x, int* y, Window* child) {
  xcb_connection_t* c = xcb(d);
  auto cookie =
      xcb_translate_coordinates(c, static_cast<xcb_window_t>(root()), static_cast<xcb_window_t>(to),
                                static_cast<int16_t>(rx), static_cast<int16_t>(ry));
  auto r = reply(c, xcb_translate_coordinates_reply, cookie);
  if (!r) return false;
  *x = r->dst_x;
  *y = r->dst_y;
  *child = r->child;
  return true;
}

// A window's rectangle on the root: its position and its size asked together.
bool rect_on_root(Display* d, Xid w, RECT* rect) {
  xcb_connection_t* c = xcb(d);
  auto where = xcb_translate_coordinates(c, static_cast<xcb_window_t>(w),
                                         static_cast<xcb_window_t>(root()), 0, 0);
  auto size = xcb_get_geometry(c, static_cast<xcb_drawable_t>(w));
  count_round_trip();
  auto at = reply(c, xcb_translate_coordinates_reply, where);
  auto g = reply(c, xcb_get_geometry_reply, size);
  bool ok = at && g;
  if (ok) *rect = RECT{at->dst_x, at->dst_y, at->dst_x + g->width, at->dst_y + g->height};
  return ok;
}

// The path the last look found, guessed again by the next pointer query, and what that
// query learnt of it.
struct Guess {
  std::vector<Xid> path;       // root's child first, deepest last; empty: nothing to guess
  bool to_the_bottom = false;  // the descent ended at a window with no child under the point
  bool searched = false;       // no window of the path had WM_STATE: the root child's client
                               // was looked for
  Xid frame_client = 0;  // the answer was this client of a frame (the pointer on a decoration)
} g_guess;
struct Ahead {
  bool valid = false;  // the path's answers are still to be read
  int root_x = 0, root_y = 0;
  Xid root_child = 0;
  std::vector<Xid> path;
  std::vector<xcb_query_pointer_cookie_t> pointers;
  xcb_get_geometry_cookie_t deepest_size{};
  xcb_translate_coordinates_cookie_t client_where{};
  xcb_get_geometry_cookie_t client_size{};
  bool to_the_bottom = false;
  Xid frame_client = 0;
  // The path's WM_STATE where not known, and the questions that confirm the root child's
  // client: read by the look at the same point whether or not the path holds.
  std::optional<States> states;
  std::optional<Check> check;
} g_ahead;

// Collects (and drops) every reply of a look ahead that is not used.
void drop_ahead(Display* d) {
  g_ahead.check.reset();
  g_ahead.states.reset();
  if (!g_ahead.valid) return;
  xcb_connection_t* c = xcb(d);
  for (auto cookie : g_ahead.pointers) xcb_discard_reply(c, cookie.sequence);
  xcb_discard_reply(c, g_ahead.deepest_size.sequence);
  if (g_ahead.frame_client) {
    xcb_discard_reply(c, g_ahead.client_where.sequence);
    xcb_discard_reply(c, g_ahead.client_size.sequence);
  }
  g_ahead.valid = false;
  g_ahead.pointers.clear();
}

// The path of the look ahead when every link holds: each window's child under the
// pointer is the next one, the deepest has none (or the path ended at the depth limit
// before too), and every answer saw the pointer at the same place. Fills `path` with
// the windows' origins on the root and `deepest_rect`; for a frame's client, its rect.
template <typename Step>
bool take_ahead(Display* d, int rx, int ry, Xid start, std::vector<Step>* path, RECT* deepest_rect,
                RECT* client_rect) {
  if (!g_ahead.valid) return false;
  xcb_connection_t* c = xcb(d);
  bool holds = g_ahead.root_x == rx && g_ahead.root_y == ry && g_ahead.root_child == start &&
               !g_ahead.path.empty() && g_ahead.path[0] == start;
  for (size_t i = 0; i < g_ahead.pointers.size(); ++i) {
    auto r = reply(c, xcb_query_pointer_reply, g_ahead.pointers[i]);
    const bool last = i + 1 == g_ahead.path.size();
    holds = holds && r && r->same_screen && r->root_x == rx && r->root_y == ry &&
            (last ? (g_ahead.to_the_bottom ? r->child == XCB_NONE : true)
                  : r->child == g_ahead.path[i + 1]);
    if (holds) path->push_back({g_ahead.path[i], rx - r->win_x, ry - r->win_y});
  }
  auto g = reply(c, xcb_get_geometry_reply, g_ahead.deepest_size);
  if (holds && g && !path->empty())
    *deepest_rect =
        RECT{path->back().x, path->back().y, path->back().x + g->width, path->back().y + g->height};
  holds = holds && g;
  if (g_ahead.frame_client) {
    auto at = reply(c, xcb_translate_coordinates_reply, g_ahead.client_where);
    auto size = reply(c, xcb_get_geometry_reply, g_ahead.client_size);
    if (at && size)
      *client_rect = RECT{at->dst_x, at->dst_y, at->dst_x + size->width, at->dst_y + size->height};
    else
      *client_rect = RECT{};
  }
  g_ahead.valid = false;
  g_ahead.pointers.clear();
  if (!holds) path->clear();
  return holds;
}

}  // namespace

void drop_look_ahead() {
  if (Display* d = display()) drop_ahead(d);
}

void ask_ahead() {
  Display* d = display();
  if (!d || g_guess.path.empty()) return;
  xcb_connection_t* c = xcb(d);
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
  g_ahead.states.emplace(d);
  for (Xid w : g_guess.path) g_ahead.states->ask(w);
  if (g_guess.searched && g_searched.count(g_guess.path[0]))
    g_ahead.check.emplace(d, g_guess.path[0], &*g_ahead.states);
  g_ahead.valid = true;
}

void pointer_answered(int root_x, int root_y, Xid root_child) {
  g_ahead.root_x = root_x;
  g_ahead.root_y = root_y;
  g_ahead.root_child = root_child;
}

bool foreign_rect(Xid w, RECT* rect) {
  Display* d = display();
  if (!d || !w) return false;
  bool ok = rect_on_root(d, w, rect);
  xlib_takes_back(d);
  return ok;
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
    if (!translate(d, r, rx, ry, &lx, &ly, &child)) return hit;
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
  // What the pointer query asked for this very point is this moment's answer, whether
  // or not the path it guessed still holds.
  const bool ahead_here =
      g_ahead.states && g_ahead.root_x == rx && g_ahead.root_y == ry && g_ahead.root_child == start;
  std::vector<Step> path;
  RECT deepest_rect{}, ahead_client{};
  bool to_the_bottom = false;
  States* states = nullptr;  // the answers to the path's WM_STATE
  if (take_ahead(d, rx, ry, start, &path, &deepest_rect, &ahead_client)) {
    to_the_bottom = g_guess.to_the_bottom;
    states = &*g_ahead.states;
  } else {
    Xid w = top;
    for (int depth = 0; depth <= kMaxDepth; ++depth) {
      count_round_trip();
      if (!translate(d, w, rx, ry, &lx, &ly, &child)) return hit;  // gone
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
    if (!ahead_here) ahead_client = RECT{};
  }
  Check* check =
      ahead_here && g_ahead.check && g_ahead.check->top() == top ? &*g_ahead.check : nullptr;
  States* check_states = check ? &*g_ahead.states : nullptr;
  g_guess.path.clear();
  for (const Step& s : path) g_guess.path.push_back(s.w);
  g_guess.to_the_bottom = to_the_bottom;
  g_guess.searched = false;
  g_guess.frame_client = 0;
  // The path's WM_STATE and the deepest window's size in one round trip, unless the look
  // ahead asked them already. When no window of the path is known to carry WM_STATE, the
  // root child's client may be wanted: the questions confirming what was found of it
  // before go out in the same round trip.
  const Step& deepest = path.back();
  std::optional<States> own_states;
  std::optional<Check> own_check;
  if (!states) {
    own_states.emplace(d);
    bool known_managed = false;
    for (const Step& s : path) {
      own_states->ask(s.w);
      known_managed = known_managed || g_has_wm_state.count(s.w);
    }
    if (!check && !known_managed && g_searched.count(top)) {
      own_check.emplace(d, top, &*own_states);
      check = &*own_check;
      check_states = &*own_states;
    }
    auto size = xcb_get_geometry(xcb(d), static_cast<xcb_drawable_t>(deepest.w));
    count_round_trip();
    auto g = reply(xcb(d), xcb_get_geometry_reply, size);
    if (!g) {
      g_guess.path.clear();
      return hit;  // gone
    }
    deepest_rect = RECT{deepest.x, deepest.y, deepest.x + g->width, deepest.y + g->height};
    states = &*own_states;
  }
  bool managed = false;
  for (const Step& s : path) managed = managed || states->state(s.w) == States::kSet;
  Xid client = 0;
  if (!managed) {
    g_guess.searched = true;
    client = client_in(d, top, check, check_states);
  }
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
  xlib_takes_back(d);
  return hit;
}

}  // namespace x11
