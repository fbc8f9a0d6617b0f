// Frames of our windows' drawing, compared with what the window shows; see x11_frame.h.
// The operations of two frames are matched from the front and from the back; those in
// between differ, and the area they cover (in the old frame and the new) is drawn
// again by replaying the new frame clipped to it. A fill that only moved one edge (a
// bar that grew or shrank) changes only the strip between its two edges. An operation
// that a later fill covers whole is not sent. A text that reaches into that area
// is drawn whole, and the area grows to take it in, since a text cannot be cut without
// a clip request of its own.
#include "platform/x11/x11_frame.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/x11/x11_draw_send.h"

namespace x11::frame {

namespace {

// One of our windows' frames: the one open (depth > 0) and the last one sent. The
// entry stays when the frame closes, so that the next frame of a window that repaints
// ten times a second reuses its storage.
struct Frames {
  int depth = 0;
  bool sending = false;  // interrupted: its operations go out as they come
  bool whole = false;    // what the window shows became unknown: sent whole at the end
  std::vector<Op> ops;   // of the open frame
  // The operations of the last frame sent: the window shows their result (drawn over
  // whatever was there before them) while `shown_known`, until forget().
  bool shown_known = false;
  std::vector<Op> shown;
};
std::unordered_map<unsigned long, Frames> g_frames;
// The entry looked up last: a paint records its operations one by one into one frame.
unsigned long g_last_drawable = 0;
Frames* g_last = nullptr;
int g_open_frames = 0;  // entries with depth > 0

Frames* frames_of(unsigned long drawable) {
  if (drawable == g_last_drawable && g_last) return g_last;
  auto it = g_frames.find(drawable);
  if (it == g_frames.end()) return nullptr;
  g_last_drawable = drawable;
  g_last = &it->second;
  return g_last;
}

Frames* open_frame(unsigned long drawable) {
  Frames* f = frames_of(drawable);
  return f && f->depth > 0 ? f : nullptr;
}

bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
RECT unite(const RECT& a, const RECT& b) {
  if (empty(a)) return b;
  if (empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}
RECT intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}
bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Two rectangles that differ in one edge only: the strip between the two places of it.
bool edge_moved(const RECT& a, const RECT& b, RECT* strip) {
  if (a.top == b.top && a.bottom == b.bottom) {
    if (a.left == b.left) {
      *strip = RECT{std::min(a.right, b.right), a.top, std::max(a.right, b.right), a.bottom};
      return true;
    }
    if (a.right == b.right) {
      *strip = RECT{std::min(a.left, b.left), a.top, std::max(a.left, b.left), a.bottom};
      return true;
    }
  } else if (a.left == b.left && a.right == b.right) {
    if (a.top == b.top) {
      *strip = RECT{a.left, std::min(a.bottom, b.bottom), a.right, std::max(a.bottom, b.bottom)};
      return true;
    }
    if (a.bottom == b.bottom) {
      *strip = RECT{a.left, std::min(a.top, b.top), a.right, std::max(a.top, b.top)};
      return true;
    }
  }
  return false;
}

// Sends operations in as few requests as keep their result: a fill joins an earlier
// fill of its colour when nothing of another colour drawn in between overlaps it, so
// that each colour is one request where the layout allows; texts keep their place.
struct Group {
  bool text;
  COLORREF color;
  std::vector<RECT> rects;  // fills; a text group holds its op's rect
  const Op* op;
};

// Scratch storage kept for the next frame sent (sending does not come back here, so
// one set serves every window); never freed, so that a window drawn as the process
// ends finds it.
template <typename T>
std::vector<T>& scratch() {
  static auto* v = new std::vector<T>;
  return *v;
}

void send(unsigned long drawable, const std::vector<const Op*>& ops) {
  // Groups[0, used) are in use; those after keep their storage.
  std::vector<Group>& groups = scratch<Group>();
  size_t used = 0;
  auto add = [&](bool text, const Op* op) {
    if (used == groups.size()) groups.emplace_back();
    Group& g = groups[used++];
    g.text = text;
    g.color = op->color;
    g.rects.clear();
    g.rects.push_back(op->rect);
    g.op = op;
  };
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op* op = ops[i];
    bool covered = false;
    for (size_t j = i + 1; j < ops.size() && !covered; ++j)
      covered = ops[j]->kind == Op::kFill && contains(ops[j]->rect, op->rect);
    if (covered) continue;
    // The last group this one must come after: one that overlaps it with another
    // colour, or a text it overlaps.
    int after = -1;
    for (int g = static_cast<int>(used) - 1; g >= 0 && after < 0; --g) {
      const Group& group = groups[static_cast<size_t>(g)];
      if (!group.text && op->kind == Op::kFill && group.color == op->color) continue;
      for (const RECT& r : group.rects) {
        if (overlap(r, op->rect)) {
          after = g;
          break;
        }
      }
    }
    if (op->kind == Op::kFill) {
      bool joined = false;
      for (size_t g = static_cast<size_t>(after + 1); g < used && !joined; ++g) {
        if (!groups[g].text && groups[g].color == op->color) {
          groups[g].rects.push_back(op->rect);
          joined = true;
        }
      }
      if (!joined) add(false, op);
    } else {
      add(true, op);
    }
  }
  for (size_t i = 0; i < used; ++i) {
    const Group& g = groups[i];
    if (g.text) {
      const Op& t = *g.op;
      x11::send::text(drawable, t.clip, t.font, t.x, t.top, t.utf8, t.color);
    } else {
      x11::send::fills(drawable, g.rects, g.color);
    }
  }
}

void send_all(unsigned long drawable, const std::vector<Op>& ops) {
  std::vector<const Op*>& all = scratch<const Op*>();
  all.clear();
  for (const Op& op : ops) all.push_back(&op);
  send(drawable, all);
}

// Draws what differs between the frame shown and the new one, over what is shown.
void send_changes(unsigned long drawable, const std::vector<Op>& before,
                  const std::vector<Op>& now) {
  size_t front = 0;
  while (front < before.size() && front < now.size() && before[front] == now[front]) ++front;
  size_t back = 0;
  while (back < before.size() - front && back < now.size() - front &&
         before[before.size() - 1 - back] == now[now.size() - 1 - back])
    ++back;
  RECT dirty{};
  if (before.size() == now.size()) {
    // Paired in order: an operation the same as before changes nothing; a fill of the
    // same colour with one edge moved changes the strip between the two.
    for (size_t i = front; i < now.size() - back; ++i) {
      const Op& a = before[i];
      const Op& b = now[i];
      if (a == b) continue;
      RECT strip;
      if (a.kind == Op::kFill && b.kind == Op::kFill && a.color == b.color &&
          edge_moved(a.rect, b.rect, &strip)) {
        dirty = unite(dirty, strip);
      } else {
        dirty = unite(dirty, unite(a.rect, b.rect));
      }
    }
  } else {
    for (size_t i = front; i < before.size() - back; ++i) dirty = unite(dirty, before[i].rect);
    for (size_t i = front; i < now.size() - back; ++i) dirty = unite(dirty, now[i].rect);
  }
  if (empty(dirty)) return;
  for (bool grew = true; grew;) {
    grew = false;
    for (const Op& op : now) {
      if (op.kind == Op::kText && overlap(op.rect, dirty) && !contains(dirty, op.rect)) {
        dirty = unite(dirty, op.rect);
        grew = true;
      }
    }
  }
  std::vector<Op>& clipped = scratch<Op>();
  clipped.clear();
  for (const Op& op : now) {
    if (!overlap(op.rect, dirty)) continue;
    clipped.push_back(op);
    if (op.kind == Op::kFill) clipped.back().rect = intersection(op.rect, dirty);
  }
  send_all(drawable, clipped);
}

}  // namespace

bool Op::operator==(const Op& o) const {
  return kind == o.kind && same(rect, o.rect) && color == o.color &&
         (kind == kFill ||
          (same(clip, o.clip) && font == o.font && x == o.x && top == o.top && utf8 == o.utf8));
}

void begin(unsigned long drawable, const RECT&) {
  if (!drawable) return;
  Frames* found = frames_of(drawable);
  Frames& f = found ? *found : g_frames[drawable];
  if (f.depth++ > 0) {
    // A second context of the same window while the first is open: their drawing
    // goes out as it comes.
    interrupt(drawable);
    return;
  }
  ++g_open_frames;
  f.sending = false;
  f.whole = false;
  f.ops.clear();
}

void end(unsigned long drawable) {
  Frames* f = open_frame(drawable);
  if (!f || --f->depth > 0) return;
  --g_open_frames;
  if (f->sending) {
    f->shown_known = false;
    f->ops.clear();
    return;
  }
  // A context that drew nothing (one taken to measure text) changes nothing.
  if (f->ops.empty()) return;
  if (!f->whole && f->shown_known)
    send_changes(drawable, f->shown, f->ops);
  else
    send_all(drawable, f->ops);
  f->shown.swap(f->ops);
  f->shown_known = true;
  f->ops.clear();
}

bool record(unsigned long drawable, Op&& op) {
  Frames* f = open_frame(drawable);
  if (!f || f->sending) return false;
  if (!empty(op.rect)) f->ops.push_back(std::move(op));
  return true;
}

void interrupt(unsigned long drawable) {
  Frames* found = frames_of(drawable);
  if (!found) return;
  Frames& f = *found;
  f.shown_known = false;
  if (f.depth == 0 || f.sending) return;
  f.sending = true;
  std::vector<Op> held;
  held.swap(f.ops);
  send_all(drawable, held);
}

void forget(unsigned long drawable) {
  auto it = g_frames.find(drawable);
  if (it == g_frames.end()) return;
  if (it->second.depth > 0) {
    it->second.shown_known = false;
    it->second.whole = true;
  } else {
    if (g_last == &it->second) g_last = nullptr;
    g_frames.erase(it);  // destroyed, perhaps: nothing of it is worth keeping
  }
}

void forget_all() {
  for (auto& [drawable, f] : g_frames) {
    f.shown_known = false;
    if (f.depth > 0) f.whole = true;
  }
}

void flush_all() {
  if (g_open_frames == 0) return;  // the usual case: a read between paints
  std::vector<unsigned long> open;
  for (auto& [drawable, f] : g_frames)
    if (f.depth > 0 && !f.sending) open.push_back(drawable);
  for (unsigned long d : open) interrupt(d);
}

}  // namespace x11::frame
