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
// look before, every link is the server's answer of this moment. When a link differs,
// the links above it stand (they are this moment's answers too) and the descent goes on
// from the child the server named in its place, a round trip a level: a pointer moving
// between the children of one window costs one level's round trip, not the whole path's.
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

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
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

// ---------------------------------------------------------------- InputOnly windows
// An InputOnly window has no pixels, and only InputOnly children (the protocol allows
// no other), yet the server names it as the child under the pointer like any other
// (managers keep them over the desktop, mutter's guard window, and around frames,
// kwin's 12 pixels wider than the frame). What shows at the point is what lies below it
// in its parent's stacking order: the top-most sibling below that is viewable, of class
// InputOutput and holds the point, or else the parent itself. The descent goes on from
// there. A look passes at most kMaxVeils of them, looking at no more than kVeilBudget
// siblings below each: the questions about those siblings go out together, one round
// trip after the one that lists them.
constexpr int kMaxVeils = 4;
constexpr size_t kVeilBudget = 256;

// A sibling's attributes and geometry, asked together.
struct SiblingAsk {
  xcb_get_window_attributes_cookie_t attributes;
  xcb_get_geometry_cookie_t geometry;
};
SiblingAsk ask_sibling(xcb_connection_t* c, Xid w) {
  return {xcb_get_window_attributes(c, static_cast<xcb_window_t>(w)),
          xcb_get_geometry(c, static_cast<xcb_drawable_t>(w))};
}
void drop_sibling(xcb_connection_t* c, const SiblingAsk& a) {
  xcb_discard_reply(c, a.attributes.sequence);
  xcb_discard_reply(c, a.geometry.sequence);
}
// Whether the sibling shows pixels at (px, py) of its parent: viewable, InputOutput, and
// its rectangle, border included, holds the point. Reads both replies.
bool shows_at(xcb_connection_t* c, const SiblingAsk& a, int px, int py) {
  auto attributes = reply(c, xcb_get_window_attributes_reply, a.attributes);
  auto g = reply(c, xcb_get_geometry_reply, a.geometry);
  if (!attributes || !g || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
      attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
    return false;
  const int outer_w = g->width + 2 * g->border_width, outer_h = g->height + 2 * g->border_width;
  return px >= g->x && py >= g->y && px < g->x + outer_w && py < g->y + outer_h;
}

// A link of a path through an InputOnly window: `parent`'s child at the point is `veil`;
// below it lie the siblings `passed` (top-most first), which show nothing there, and
// then `found`, the window the path goes on with (path index `at`), or nothing (0): the
// parent shows the point itself.
struct Through {
  size_t at = 0;
  Xid parent = 0;  // the root for at == 0
  int parent_x = 0, parent_y = 0;
  Xid veil = 0;
  std::vector<Xid> passed;
  Xid found = 0;
};

// What the pointer query's round trip showed of a veil's parent at this moment: its
// children, and of the siblings it asked about, whether each shows the point.
struct Seen {
  Reply<xcb_query_tree_reply_t> tree;
  std::vector<std::pair<Xid, bool>> shows;
};

// Looks below `veil` among the children of `t->parent`, whose origin is on the root at
// t->parent_x, t->parent_y, for what shows at root (rx, ry). What `seen` holds of this
// moment is not asked again. False when the parent is gone, the veil is no longer its
// child, or the budget ends the search before the answer.
bool look_below(Display* d, Xid veil, int rx, int ry, Through* t, Seen* seen) {
  xcb_connection_t* c = xcb(d);
  Reply<xcb_query_tree_reply_t> tree;
  if (seen && seen->tree) {
    tree = std::move(seen->tree);
  } else {
    count_round_trip();
    tree = reply(c, xcb_query_tree_reply, xcb_query_tree(c, static_cast<xcb_window_t>(t->parent)));
  }
  if (!tree) return false;
  const xcb_window_t* kids = xcb_query_tree_children(tree.get());
  int k = xcb_query_tree_children_length(tree.get()) - 1;
  while (k >= 0 && kids[k] != veil) --k;
  if (k < 0) return false;
  std::vector<Xid> below;
  for (int i = k - 1; i >= 0 && below.size() < kVeilBudget; --i) below.push_back(kids[i]);
  const bool all = below.size() == static_cast<size_t>(k);
  t->veil = veil;
  t->passed.clear();
  t->found = 0;
  const int px = rx - t->parent_x, py = ry - t->parent_y;
  // The siblings right below the veil that the pointer query asked about already.
  size_t i = 0;
  for (; seen && i < below.size(); ++i) {
    auto known = std::find_if(seen->shows.begin(), seen->shows.end(),
                              [&](const std::pair<Xid, bool>& s) { return s.first == below[i]; });
    if (known == seen->shows.end()) break;
    if (known->second) {
      t->found = below[i];
      return true;
    }
    t->passed.push_back(below[i]);
  }
  std::vector<SiblingAsk> asks;
  for (size_t j = i; j < below.size(); ++j) asks.push_back(ask_sibling(c, below[j]));
  if (!asks.empty()) count_round_trip();
  size_t a = 0;
  for (; i < below.size() && !t->found; ++i, ++a) {
    if (shows_at(c, asks[a], px, py))
      t->found = below[i];
    else
      t->passed.push_back(below[i]);
  }
  for (; a < asks.size(); ++a) drop_sibling(c, asks[a]);
  return t->found || all;
}

// The questions that confirm a link through a veil, asked in the pointer query's round
// trip: the parent's children, and the passed siblings and the one found as before.
struct ThroughAsk {
  xcb_query_tree_cookie_t tree;
  std::vector<SiblingAsk> siblings;  // passed, then found
};
ThroughAsk ask_through(xcb_connection_t* c, const Through& t) {
  ThroughAsk a{xcb_query_tree(c, static_cast<xcb_window_t>(t.parent)), {}};
  for (Xid w : t.passed) a.siblings.push_back(ask_sibling(c, w));
  if (t.found) a.siblings.push_back(ask_sibling(c, t.found));
  return a;
}
void drop_through(xcb_connection_t* c, const ThroughAsk& a) {
  xcb_discard_reply(c, a.tree.sequence);
  for (const SiblingAsk& s : a.siblings) drop_sibling(c, s);
}
// Whether this moment's answers are the link's: the same siblings right below the veil,
// none of the passed showing the point, the found one showing it (and, when none was
// found, no sibling below at all). What the answers showed goes to `seen`.
bool through_holds(xcb_connection_t* c, const Through& t, const ThroughAsk& a, int rx, int ry,
                   Seen* seen) {
  seen->tree = reply(c, xcb_query_tree_reply, a.tree);
  seen->shows.clear();
  std::vector<Xid> want = t.passed;
  if (t.found) want.push_back(t.found);
  bool holds = seen->tree != nullptr;
  if (holds) {
    const xcb_window_t* kids = xcb_query_tree_children(seen->tree.get());
    int k = xcb_query_tree_children_length(seen->tree.get()) - 1;
    while (k >= 0 && kids[k] != t.veil) --k;
    holds = k >= static_cast<int>(want.size()) && (t.found || k == static_cast<int>(want.size()));
    for (size_t j = 0; holds && j < want.size(); ++j)
      holds = kids[k - 1 - static_cast<int>(j)] == want[j];
  }
  for (size_t j = 0; j < a.siblings.size(); ++j) {
    const bool shows = shows_at(c, a.siblings[j], rx - t.parent_x, ry - t.parent_y);
    seen->shows.push_back({want[j], shows});
    holds = holds && shows == (t.found && j + 1 == a.siblings.size());
  }
  return holds;
}

// The path the last look found, guessed again by the next pointer query, and what that
// query learnt of it.
struct Guess {
  std::vector<Xid> path;       // root's child first, deepest last; empty: nothing to guess
  bool to_the_bottom = false;  // the descent ended at a window with no child under the point
  bool searched = false;       // no window of the path had WM_STATE: the root child's client
                               // was looked for
  Xid frame_client = 0;  // the answer was this client of a frame (the pointer on a decoration)
  std::vector<Through> throughs;  // the links through InputOnly windows, in path order
  int x = 0, y = 0;               // the root position it was found at
} g_guess;

// What the pointer query of window `i` of `path` (of a guess with `throughs`) names as the
// child under the pointer: the next window, a veil the path looks through, none at the
// bottom; kAnyChild where the path was cut at the depth limit. `i` = -1: the root.
constexpr Xid kAnyChild = ~Xid{0};
Xid expected_child(const std::vector<Xid>& path, const std::vector<Through>& throughs,
                   bool to_the_bottom, long i) {
  for (const Through& t : throughs)
    if (static_cast<long>(t.at) == i + 1) return t.veil;
  if (i + 1 < static_cast<long>(path.size())) return path[static_cast<size_t>(i + 1)];
  return to_the_bottom ? XCB_NONE : kAnyChild;
}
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
  std::vector<Through> throughs;
  std::vector<ThroughAsk> through_asks;
  // Below a veil the pointer query's child is none (the server names the child on the
  // way to the window the pointer is in, the veil's side): the child there is asked by
  // position, at the guess's, from path index `below_veil` on.
  int guess_x = 0, guess_y = 0;
  size_t below_veil = 0;
  std::vector<xcb_translate_coordinates_cookie_t> children;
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
  for (const ThroughAsk& a : g_ahead.through_asks) drop_through(c, a);
  g_ahead.through_asks.clear();
  for (auto cookie : g_ahead.children) xcb_discard_reply(c, cookie.sequence);
  g_ahead.children.clear();
  xcb_discard_reply(c, g_ahead.deepest_size.sequence);
  if (g_ahead.frame_client) {
    xcb_discard_reply(c, g_ahead.client_where.sequence);
    xcb_discard_reply(c, g_ahead.client_size.sequence);
  }
  g_ahead.valid = false;
  g_ahead.pointers.clear();
}

// A window of a path: its origin on the root, and its size where the look has it.
struct Step {
  Xid w = 0;
  int x = 0, y = 0;
  int width = -1, height = -1;  // -1: not asked
};

// How much of the guessed path this moment's answers confirm, read from the top: link i
// holds when the window above path[i] (the root, for the first) names it as its child
// under the pointer, or names the veil over it and what lies below the veil is as
// before; every answer saw the pointer at this point. kAll: every link holds and the
// deepest window has no child under the pointer (or the path ended at the depth limit
// before too); `deepest_rect` is set. kPart: the links down to the last window of `path`
// hold, and the descent goes on at `resume`: the child the server named in the place of
// the guessed one (`resume_veil` when that is the veil whose link failed, an InputOnly
// window as it was made), or a window taken off the path again whose own answers are
// still to be asked (the server named no child under it, or its child was asked at
// another point). kNothing: no answer is of this pointer's. For a frame's client, its rect.
enum class Confirmed { kNothing, kPart, kAll };
Confirmed take_ahead(Display* d, int rx, int ry, Xid start, std::vector<Step>* path,
                     std::vector<Through>* throughs, Xid* resume, bool* resume_veil, Seen* seen,
                     RECT* deepest_rect, RECT* client_rect) {
  path->clear();
  throughs->clear();
  if (!g_ahead.valid) return Confirmed::kNothing;
  xcb_connection_t* c = xcb(d);
  const auto& p = g_ahead.path;
  const auto& guessed = g_ahead.throughs;
  auto expected = [&](long i) { return expected_child(p, guessed, g_ahead.to_the_bottom, i); };
  Confirmed result = Confirmed::kAll;
  bool reading = g_ahead.root_x == rx && g_ahead.root_y == ry && g_ahead.root_child == start &&
                 !p.empty() && start != XCB_NONE;
  if (!reading) result = Confirmed::kNothing;
  // The first link that fails ends the reading; the replies after it are only collected.
  auto go_on_at = [&](Xid w, bool veil) {
    result = Confirmed::kPart;
    *resume = w;
    *resume_veil = veil;
    reading = false;
  };
  Xid named = start;  // the server's child under the pointer in the window above p[i]
  size_t next_through = 0;
  for (size_t i = 0; i < g_ahead.pointers.size(); ++i) {
    auto r = reply(c, xcb_query_pointer_reply, g_ahead.pointers[i]);
    Reply<xcb_translate_coordinates_reply_t> at;
    if (i >= g_ahead.below_veil)
      at = reply(c, xcb_translate_coordinates_reply, g_ahead.children[i - g_ahead.below_veil]);
    if (!reading) continue;
    if (named == XCB_NONE) {  // the window above is the bottom now: its size is to be asked
      const Xid above = path->back().w;
      path->pop_back();
      go_on_at(above, false);
      continue;
    }
    if (named != expected(static_cast<long>(i) - 1)) {
      go_on_at(named, false);
      continue;
    }
    if (next_through < guessed.size() && guessed[next_through].at == i) {
      // The parent's origin is this moment's, from the pointer query above.
      Through t = guessed[next_through];
      if (i > 0) {
        t.parent_x = path->back().x;
        t.parent_y = path->back().y;
      }
      const bool holds = through_holds(c, t, g_ahead.through_asks[next_through], rx, ry, seen);
      ++next_through;
      if (!holds) {
        go_on_at(t.veil, true);
        continue;
      }
      throughs->push_back(t);
    }
    if (!r || !r->same_screen || r->root_x != rx || r->root_y != ry) {
      result = Confirmed::kNothing;
      reading = false;
      continue;
    }
    path->push_back({p[i], rx - r->win_x, ry - r->win_y});
    if (i < g_ahead.below_veil) {
      named = r->child;
    } else if (at && rx == g_ahead.guess_x && ry == g_ahead.guess_y) {
      named = at->child;
    } else {
      path->pop_back();  // its child was asked at the guess's point, not at this one
      go_on_at(p[i], false);
    }
  }
  for (; next_through < g_ahead.through_asks.size(); ++next_through)
    drop_through(c, g_ahead.through_asks[next_through]);
  g_ahead.through_asks.clear();
  g_ahead.children.clear();
  if (reading) {
    const Xid want = expected(static_cast<long>(p.size()) - 1);
    if (want != kAnyChild && named != want) go_on_at(named, false);  // a child came under it
  }
  auto g = reply(c, xcb_get_geometry_reply, g_ahead.deepest_size);
  if (g && path->size() == p.size()) {
    Step& deepest = path->back();
    deepest.width = g->width;
    deepest.height = g->height;
    *deepest_rect = RECT{deepest.x, deepest.y, deepest.x + g->width, deepest.y + g->height};
  } else if (result == Confirmed::kAll) {
    result = Confirmed::kNothing;
  }
  if (g_ahead.frame_client) {
    auto where = reply(c, xcb_translate_coordinates_reply, g_ahead.client_where);
    auto size = reply(c, xcb_get_geometry_reply, g_ahead.client_size);
    if (where && size)
      *client_rect =
          RECT{where->dst_x, where->dst_y, where->dst_x + size->width, where->dst_y + size->height};
    else
      *client_rect = RECT{};
  }
  g_ahead.valid = false;
  g_ahead.pointers.clear();
  if (result == Confirmed::kNothing) {
    path->clear();
    throughs->clear();
  }
  return result;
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
  g_ahead.throughs = g_guess.throughs;
  for (const Through& t : g_guess.throughs) g_ahead.through_asks.push_back(ask_through(c, t));
  g_ahead.guess_x = g_guess.x;
  g_ahead.guess_y = g_guess.y;
  g_ahead.below_veil = g_guess.throughs.empty() ? g_guess.path.size() : g_guess.throughs[0].at;
  for (size_t i = g_ahead.below_veil; i < g_guess.path.size(); ++i)
    g_ahead.children.push_back(xcb_translate_coordinates(
        c, static_cast<xcb_window_t>(root()), static_cast<xcb_window_t>(g_guess.path[i]),
        static_cast<int16_t>(g_guess.x), static_cast<int16_t>(g_guess.y)));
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
  // What the pointer query asked for this very point is this moment's answer, whether
  // or not the path it guessed still holds.
  const bool ahead_here =
      g_ahead.states && g_ahead.root_x == rx && g_ahead.root_y == ry && g_ahead.root_child == start;
  std::vector<Step> path;
  std::vector<Through> throughs;
  RECT deepest_rect{}, ahead_client{};
  Xid w = top;
  bool veil = false;  // `w` is known to be InputOnly
  Seen seen;          // when so, what the pointer query showed of its parent
  const Confirmed confirmed = take_ahead(d, rx, ry, start, &path, &throughs, &w, &veil, &seen,
                                         &deepest_rect, &ahead_client);
  Seen* known_below = veil ? &seen : nullptr;
  if (!ahead_here) ahead_client = RECT{};
  // The path's WM_STATE: asked with the pointer query for the windows it confirmed, and
  // level by level with the descent for the windows below them.
  std::optional<States> own_states;
  if (!ahead_here) own_states.emplace(d);
  States* states = ahead_here ? &*g_ahead.states : &*own_states;
  bool to_the_bottom = confirmed == Confirmed::kAll && g_guess.to_the_bottom;
  if (confirmed != Confirmed::kAll) {
    // The descent goes on below the links that hold, or from the root's child: a round
    // trip a level, for the window's depth (0 for an InputOnly window), size, WM_STATE
    // and the child under the point.
    xcb_connection_t* c = xcb(d);
    for (int depth = static_cast<int>(path.size()); depth <= kMaxDepth; ++depth) {
      if (Xid t = own(w)) {
        hit.kind = Hit::kOwn;
        hit.window = t;
        return hit;
      }
      if (!veil) {
        auto geometry = xcb_get_geometry(c, static_cast<xcb_drawable_t>(w));
        states->ask(w);
        count_round_trip();
        if (!translate(d, w, rx, ry, &lx, &ly, &child)) {
          xcb_discard_reply(c, geometry.sequence);
          return hit;  // gone
        }
        auto g = reply(c, xcb_get_geometry_reply, geometry);
        if (!g) return hit;
        veil = g->depth == 0;
        if (!veil) {
          path.push_back({w, rx - lx, ry - ly, g->width, g->height});
          if (child) {
            w = child;
            continue;
          }
          to_the_bottom = true;
          break;
        }
      }
      // An InputOnly window, and so are all its children (the protocol allows no other):
      // what shows is what lies below it among its parent's children.
      veil = false;
      if (throughs.size() == static_cast<size_t>(kMaxVeils)) return hit;
      Through t;
      t.at = path.size();
      t.parent = path.empty() ? r : path.back().w;
      t.parent_x = path.empty() ? 0 : path.back().x;
      t.parent_y = path.empty() ? 0 : path.back().y;
      if (!look_below(d, w, rx, ry, &t, known_below)) return hit;
      known_below = nullptr;
      throughs.push_back(t);
      if (!t.found) {
        if (path.empty()) {
          hit.kind = Hit::kRoot;  // nothing below the veil: the desktop
          hit.window = r;
          return hit;
        }
        to_the_bottom = true;  // the parent shows the point itself
        break;
      }
      w = t.found;
    }
  }
  if (path.empty()) return hit;
  top = path[0].w;  // below a veil on the root, the root's child that shows the point
  Check* check =
      ahead_here && g_ahead.check && g_ahead.check->top() == top ? &*g_ahead.check : nullptr;
  States* check_states = check ? &*g_ahead.states : nullptr;
  g_guess.path.clear();
  for (const Step& s : path) g_guess.path.push_back(s.w);
  g_guess.to_the_bottom = to_the_bottom;
  g_guess.throughs = throughs;
  g_guess.x = rx;
  g_guess.y = ry;
  g_guess.searched = false;
  g_guess.frame_client = 0;
  // The deepest window's size came with its level, or with the pointer query; where the
  // path ends at a window whose size no one asked (the parent of a veil with nothing
  // below it), it is asked in a round trip of its own. When no window of the path is
  // known to carry WM_STATE, the root child's client may be wanted: the questions
  // confirming what was found of it before go out in the same round trip.
  const Step& deepest = path.back();
  std::optional<Check> own_check;
  if (deepest.width < 0) {
    bool known_managed = false;
    for (const Step& s : path) known_managed = known_managed || g_has_wm_state.count(s.w);
    if (!check && !known_managed && g_searched.count(top)) {
      own_check.emplace(d, top, states);
      check = &*own_check;
      check_states = states;
    }
    auto size = xcb_get_geometry(xcb(d), static_cast<xcb_drawable_t>(deepest.w));
    count_round_trip();
    auto g = reply(xcb(d), xcb_get_geometry_reply, size);
    if (!g) {
      g_guess.path.clear();
      return hit;  // gone
    }
    deepest_rect = RECT{deepest.x, deepest.y, deepest.x + g->width, deepest.y + g->height};
  } else {
    deepest_rect =
        RECT{deepest.x, deepest.y, deepest.x + deepest.width, deepest.y + deepest.height};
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
