// The hostile-client tests' shared helpers: pings, raw property writes, synthetic
// events and the health check every case ends with.
#include "hostile.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace hostile {

// Compared as whole strings with the text of the colour edit, so the padding counts: each number
// is right-aligned to three characters, as in " 18 :  52 :  86". The index is the patch number.
const char* const kPatchDecimal[4] = {"255 :   0 :  16", "  0 :   0 :   0", "255 : 255 : 255",
                                      " 18 :  52 :  86"};

Atom Intern(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

// Any format other than 8 or 16 takes the long branch. The count passed on is of items, not bytes,
// whichever buffer `data` points to.
void SetProperty(Display* dpy, Window w, const char* name, const char* type, int format,
                 const std::vector<long>& values) {
  std::vector<unsigned char> bytes;
  std::vector<short> shorts;
  const unsigned char* data = nullptr;
  if (format == 8) {
    for (long v : values) bytes.push_back(static_cast<unsigned char>(v));
    data = bytes.data();
  } else if (format == 16) {
    for (long v : values) shorts.push_back(static_cast<short>(v));
    data = reinterpret_cast<const unsigned char*>(shorts.data());
  } else {
    data = reinterpret_cast<const unsigned char*>(values.data());  // Xlib's 32 is long
  }
  XChangeProperty(dpy, w, Intern(dpy, name), Intern(dpy, type), format, PropModeReplace, data,
                  static_cast<int>(values.size()));
  // The server has made the change by the time this returns, so a case can go on to look at its
  // effect.
  XSync(dpy, False);
}

void DeleteProperty(Display* dpy, Window w, const char* name) {
  XDeleteProperty(dpy, w, Intern(dpy, name));
  XSync(dpy, False);
}

SavedProperty::SavedProperty(Display* dpy, Window w, const char* name)
    : dpy_(dpy), w_(w), name_(Intern(dpy, name)) {
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Reads without deleting, whatever the type. The length is in 32-bit units, so 1 << 20 asks for
  // up to 4 MiB. For a property that does not exist `type_` comes back None, which the destructor
  // takes as "delete it".
  if (XGetWindowProperty(dpy_, w_, name_, 0, 1 << 20, False, AnyPropertyType, &type_, &format_,
                         &count_, &after, &data) == Success &&
      data && type_ != None) {
    // Xlib returns format 32 items as longs, not as four bytes each: where long is 8 bytes, three
    // such items take 24 bytes here.
    const size_t unit = format_ == 32 ? sizeof(long) : format_ == 16 ? sizeof(short) : 1;
    data_.assign(data, data + count_ * unit);
  }
  if (data) XFree(data);
}

SavedProperty::~SavedProperty() {
  if (type_ == None) {
    XDeleteProperty(dpy_, w_, name_);
  } else {
    XChangeProperty(dpy_, w_, name_, type_, format_, PropModeReplace, data_.data(),
                    static_cast<int>(count_));
  }
  XSync(dpy_, False);
}

bool OnScreen(Display* dpy, const wintext::Rect& r) {
  // The far edges may touch the root's: on a root 1920 wide, x = 1820 with width 100 still counts
  // as on screen.
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= DisplayWidth(dpy, DefaultScreen(dpy)) &&
         r.y + r.height <= DisplayHeight(dpy, DefaultScreen(dpy));
}

// Either position flag will do, the user's or the program's. When this returns false, `out` may
// already have been written and must not be used.
bool RequestedFrame(support::Screen& screen, Window client, wintext::Rect* out) {
  XSizeHints hints{};
  long supplied = 0;
  if (!screen.FrameRect(client, out) ||
      !XGetWMNormalHints(screen.dpy(), client, &hints, &supplied) ||
      !(hints.flags & (USPosition | PPosition)))
    return false;
  out->x = hints.x;
  out->y = hints.y;
  return true;
}

void SendSynthetic(Display* dpy, Window w, XEvent ev, long mask) {
  XSendEvent(dpy, w, False, mask, &ev);
  XSync(dpy, False);
}

Pinger::Pinger(Window w) : d_(XOpenDisplay(nullptr)), w_(w) {
  if (!d_) return;
  protocols_ = XInternAtom(d_, "WM_PROTOCOLS", False);
  ping_ = XInternAtom(d_, "_NET_WM_PING", False);
  // A client answers a ping by sending the message back to the root window, where it reaches those
  // who selected substructure events. The sync puts the selection in force before the first ping.
  XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
  XSync(d_, False);
}

Pinger::~Pinger() {
  if (d_) XCloseDisplay(d_);
}

std::optional<Clock::duration> Pinger::Ping(Clock::duration timeout) {
  if (!d_) return std::nullopt;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w_;
  ev.xclient.message_type = protocols_;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(ping_);
  // Each ping has its own token, the first 0x4B01, and only an answer that carries it back counts.
  // A late answer to a ping that timed out is thus not taken for this one's.
  ev.xclient.data.l[1] = ++token_;
  ev.xclient.data.l[2] = static_cast<long>(w_);
  const auto sent = Clock::now();
  XSendEvent(d_, w_, False, NoEventMask, &ev);
  XFlush(d_);
  while (Clock::now() - sent < timeout) {
    while (XPending(d_) > 0) {
      XEvent in;
      XNextEvent(d_, &in);
      if (in.type == ClientMessage && in.xclient.message_type == protocols_ &&
          static_cast<Atom>(in.xclient.data.l[0]) == ping_ && in.xclient.data.l[1] == token_)
        return Clock::now() - sent;
    }
    // Sleeps only once Xlib's queue is empty, since events already read from the socket would not
    // wake poll. The 5 ms limit brings the loop back to check the timeout when nothing arrives.
    pollfd p{ConnectionNumber(d_), POLLIN, 0};
    poll(&p, 1, 5);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- the fixture

void HostileTest::SetUp() {
  patches_ = std::make_unique<Patches>(screen_, 100, 650);
  ASSERT_TRUE(patches_->started());
}

void HostileTest::TearDown() {
  if (HasFailure()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    screen_.Screenshot(support::OutputDir() + "/" + info->test_suite_name() + "." + info->name() +
                       ".ppm");
  }
  // A case that stopped in the middle of a probe may leave the button down; it is let go after the
  // screenshot, which so shows the state at the failure.
  screen_.Release(1);
}

bool HostileTest::Start(std::vector<std::string> args) {
  return Start(Tinctra::Launch{std::move(args), {}, {}});
}

bool HostileTest::Start(const Tinctra::Launch& launch) {
  // When a case starts several in turn, the new one is constructed before the previous object is
  // destroyed.
  tinctra_ = std::make_unique<Tinctra>(screen_, launch);
  // EXPECT and not ASSERT: gtest's ASSERT macros return void, which a function returning bool
  // cannot do.
  EXPECT_TRUE(tinctra_->started());
  if (!tinctra_->started()) return false;
  // Presses aim at where the probe icon is: wait until the manager has finished placing
  // the dialog (under load it may still move it after the first map).
  wintext::Rect before = tinctra_->Rect(wintext::kIdProbe);
  // Settled means two readings 100 ms apart at the same position with a width above 0. The result
  // is not checked: if the icon never settles, the case goes on.
  Eventually([&] {
    std::this_thread::sleep_for(100ms);
    const wintext::Rect now = tinctra_->Rect(wintext::kIdProbe);
    const bool still = now.x == before.x && now.y == before.y && now.width > 0;
    before = now;
    return still;
  });
  return true;
}

bool HostileTest::ReadsPatch(int patch) {
  // Two different patches in one probe: the second colour can only come from a fresh
  // reading, whatever the dialog showed before.
  const int first = patch % 4, second = (patch + 1) % 4;
  // Taken before the increment, while the press below uses the count after it: the first reading
  // has spot 0 and presses at +6, the second spot 1 and presses at -6. Spots repeat after eight
  // readings.
  const int spot = readings_++ % 8;
  // The press lands at alternating spots of the icon, 12 px apart: two presses at one
  // spot within the double-click time make a double click, which starts no probe.
  const auto icon = tinctra_->Rect(wintext::kIdProbe);
  screen_.Move(icon.centre_x() + (readings_ % 2 ? 6 : -6), icon.centre_y());
  std::this_thread::sleep_for(50ms);
  screen_.Press(1);
  bool ok = true;
  // Where the patches are now: some managers (icewm) move windows when the monitors
  // change.
  wintext::Rect at{patches_->x(), patches_->y(), 0, 0};
  wintext::RootRect(dpy(), patches_->window(), &at);
  for (int i : {first, second}) {
    // Spots 0 to 7 run diagonally from (-32, -16) to (+24, +12) around the patch's middle; spot 3
    // is at (-8, -4).
    screen_.Move(at.x + Patches::kSize * i + Patches::kSize / 2 - 32 + 8 * spot,
                 at.y + Patches::kSize / 2 - 16 + 4 * spot);
    // After a failed first patch the second is not waited for, but the loop still ends normally,
    // so the button is released below.
    ok = ok && tinctra_->WaitText(wintext::kIdColor, kPatchDecimal[i]);
  }
  screen_.Release(1);
  return ok;
}

// A failed ASSERT here leaves only this function, not the calling case. The process is checked
// first because the ping and the probe mean nothing without it.
void HostileTest::ExpectHealthy(int patch) {
  ASSERT_TRUE(tinctra_ && tinctra_->started());
  ASSERT_TRUE(tinctra_->process().Running()) << "Tinctra died";
  EXPECT_TRUE(Ping(tinctra_->dialog())) << "no answer to _NET_WM_PING";
  EXPECT_TRUE(ReadsPatch(patch)) << "the probe no longer reads the patches";
  // The button is up by now, and the edit must still show the last patch read: with patch 3 that
  // is patch 0, "255 :   0 :  16".
  EXPECT_EQ(tinctra_->Text(wintext::kIdColor), kPatchDecimal[(patch + 1) % 4]);
}

}  // namespace hostile
