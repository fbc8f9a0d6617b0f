// Selection requests of every kind to Tinctra while it owns CLIPBOARD (a reading
// copied from the position edit): the targets the ICCCM asks every owner to support
// (TARGETS, TIMESTAMP, MULTIPLE), the texts, and malformed or unknown requests, which
// are refused without harm.
#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "hostile.h"

namespace hostile {
namespace {

// Another program asking for the selection: a window of its own on a connection of
// its own, converting into properties on that window.
class Requestor {
 public:
  Requestor() : d_(XOpenDisplay(nullptr)) {
    window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    XSync(d_, False);
  }
  ~Requestor() {
    XDestroyWindow(d_, window_);
    XCloseDisplay(d_);
  }
  Display* dpy() const { return d_; }
  Window window() const { return window_; }
  Atom atom(const char* name) { return XInternAtom(d_, name, False); }

  // Asks for `target` into `property`; the property the owner's answer names (None:
  // refused), or nothing when no answer came.
  std::optional<Atom> Convert(Atom target, Atom property) {
    XConvertSelection(d_, atom("CLIPBOARD"), target, property, window_, CurrentTime);
    XFlush(d_);
    const auto end = Clock::now() + 15s;
    while (Clock::now() < end) {
      XEvent ev;
      if (XCheckTypedWindowEvent(d_, window_, SelectionNotify, &ev)) return ev.xselection.property;
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      poll(&p, 1, 20);
    }
    return std::nullopt;
  }

  struct Value {
    Atom type = None;
    int format = 0;
    std::vector<long> items;  // format 32
    std::string bytes;        // format 8
  };
  Value Read(Atom property) {
    Value v;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, window_, property, 0, 1 << 16, False, AnyPropertyType, &v.type,
                           &v.format, &n, &after, &data) == Success &&
        data) {
      if (v.format == 32)
        v.items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
      if (v.format == 8) v.bytes.assign(reinterpret_cast<char*>(data), n);
    }
    if (data) XFree(data);
    return v;
  }

 private:
  Display* d_;
  Window window_ = 0;
};

class SelectionTest : public HostileTest {
 protected:
  // Starts Tinctra, takes a reading and copies the position text to CLIPBOARD; the
  // text copied.
  std::string StartOwningClipboard() {
    if (!Start() || !ReadsPatch(3)) return "";
    const std::string text = tinctra().Text(wintext::kIdPosition);
    screen_.Key("Tab");  // OK -> the position edit
    screen_.Key("a", {"Control_L"});
    screen_.Key("c", {"Control_L"});
    const Atom clipboard = Intern(dpy(), "CLIPBOARD");
    // Nothing else on this server takes CLIPBOARD.
    const bool owned = Eventually([&] { return XGetSelectionOwner(dpy(), clipboard) != None; });
    return owned ? text : "";
  }
};

TEST_F(SelectionTest, AnswersEveryTargetTheIcccmAsksFor) {
  const std::string text = StartOwningClipboard();
  ASSERT_NE(text, "");
  Requestor r;
  const Atom prop = r.atom("_HOSTILE_PROP");
  // TARGETS lists what can be asked for.
  ASSERT_EQ(r.Convert(r.atom("TARGETS"), prop), prop);
  auto targets = r.Read(prop);
  EXPECT_EQ(targets.type, XA_ATOM);
  for (const char* t : {"TARGETS", "MULTIPLE", "TIMESTAMP", "UTF8_STRING", "STRING"}) {
    SCOPED_TRACE(t);
    EXPECT_NE(std::find(targets.items.begin(), targets.items.end(), static_cast<long>(r.atom(t))),
              targets.items.end());
  }
  // TIMESTAMP: the server time at which the selection was taken, as an INTEGER.
  ASSERT_EQ(r.Convert(r.atom("TIMESTAMP"), prop), prop);
  auto stamp = r.Read(prop);
  EXPECT_EQ(stamp.type, XA_INTEGER);
  ASSERT_EQ(stamp.items.size(), 1u);
  EXPECT_NE(stamp.items[0], 0);
  const long taken = stamp.items[0];
  // Asked again once more input has reached Tinctra: still the time the selection was
  // taken, not the time of its latest event.
  std::this_thread::sleep_for(50ms);
  screen_.Key("Shift_L");
  ASSERT_TRUE(tinctra().WaitIdle());
  ASSERT_EQ(r.Convert(r.atom("TIMESTAMP"), prop), prop);
  EXPECT_EQ(r.Read(prop).items, std::vector<long>{taken});
  // The texts; and with no property named (an obsolete client), the target's name.
  for (const char* t : {"UTF8_STRING", "STRING"}) {
    SCOPED_TRACE(t);
    ASSERT_EQ(r.Convert(r.atom(t), prop), prop);
    EXPECT_EQ(r.Read(prop).bytes, text);
    ASSERT_EQ(r.Convert(r.atom(t), None), r.atom(t));
    EXPECT_EQ(r.Read(r.atom(t)).bytes, text);
  }
  // MULTIPLE: each pair converted, and those that cannot be put to None.
  const Atom p1 = r.atom("_HOSTILE_P1"), p2 = r.atom("_HOSTILE_P2"), p3 = r.atom("_HOSTILE_P3"),
             p4 = r.atom("_HOSTILE_P4"), p5 = r.atom("_HOSTILE_P5");
  const Atom unknown = r.atom("_HOSTILE_UNKNOWN_TARGET");
  const std::vector<long> pairs = {
      static_cast<long>(r.atom("UTF8_STRING")),
      static_cast<long>(p1),  // converted
      None,
      static_cast<long>(p2),  // no target
      static_cast<long>(unknown),
      static_cast<long>(p3),  // unknown
      static_cast<long>(r.atom("TIMESTAMP")),
      static_cast<long>(p4),  // converted
      static_cast<long>(r.atom("STRING")),
      None,  // no property
      static_cast<long>(r.atom("MULTIPLE")),
      static_cast<long>(p5),  // no nesting
  };
  const Atom list = r.atom("_HOSTILE_MULTIPLE");
  SetProperty(r.dpy(), r.window(), "_HOSTILE_MULTIPLE", "ATOM_PAIR", 32, pairs);
  ASSERT_EQ(r.Convert(r.atom("MULTIPLE"), list), list);
  auto answered = r.Read(list);
  EXPECT_EQ(answered.type, r.atom("ATOM_PAIR"));
  std::vector<long> expected = pairs;
  expected[2] = expected[4] = expected[8] = expected[10] = None;
  EXPECT_EQ(answered.items, expected);
  EXPECT_EQ(r.Read(p1).bytes, text);
  EXPECT_EQ(r.Read(p4).items, std::vector<long>{taken});
  for (Atom p : {p2, p3, p5}) EXPECT_EQ(r.Read(p).type, static_cast<Atom>(None));
  ExpectHealthy();
}

// Requests no owner can answer are refused (the answer names no property), and leave
// Tinctra well.
TEST_F(SelectionTest, RefusesMalformedRequests) {
  ASSERT_NE(StartOwningClipboard(), "");
  Requestor r;
  const Atom list = r.atom("_HOSTILE_MULTIPLE");
  const Atom utf8 = r.atom("UTF8_STRING");
  const struct {
    const char* what;
    const char* target;
    const char* type;  // of the MULTIPLE list set first; nullptr: none set
    int format;
    std::vector<long> values;
    Atom property;
  } cases[] = {
      {"unknown target", "_HOSTILE_UNKNOWN_TARGET", nullptr, 0, {}, list},
      {"MULTIPLE without a property", "MULTIPLE", nullptr, 0, {}, None},
      {"MULTIPLE without its list", "MULTIPLE", nullptr, 0, {}, list},
      {"MULTIPLE list in 8 bits", "MULTIPLE", "ATOM_PAIR", 8, {1, 2, 3, 4}, list},
      {"MULTIPLE list of odd length", "MULTIPLE", "ATOM_PAIR", 32, {static_cast<long>(utf8)}, list},
      {"MULTIPLE list as a string", "MULTIPLE", "STRING", 8, {'a', 'b'}, list},
      {"MULTIPLE list of 5000 pairs", "MULTIPLE", "ATOM_PAIR", 32,
       std::vector<long>(10000, static_cast<long>(utf8)), list},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteProperty(r.dpy(), r.window(), "_HOSTILE_MULTIPLE");
    if (c.type) SetProperty(r.dpy(), r.window(), "_HOSTILE_MULTIPLE", c.type, c.format, c.values);
    EXPECT_EQ(r.Convert(r.atom(c.target), c.property), static_cast<Atom>(None));
  }
  ExpectHealthy();
}

}  // namespace
}  // namespace hostile
