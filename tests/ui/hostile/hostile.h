// Helpers of the hostile-client tests: each test starts the real tinctra binary (the
// sanitized one in the sanitizer suite), attacks it the way any other client on the
// display can (properties, synthetic events, selection requests, RandR monitors, big
// window trees) and then checks that it is still well: the process lives, answers a
// window manager's _NET_WM_PING, and a probe by XTest still reads the right colour.
// Built on the test-support library's driver of the binary (tests/support/tinctra.h).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/tinctra.h"

namespace hostile {

using support::Clock;
using support::Eventually;
using support::Patches;
using support::Ping;
using support::Tinctra;
using namespace std::chrono_literals;

Atom Intern(Display* dpy, const char* name);

// Sets `name` on `w` with type `type` and format 8, 16 or 32, holding `values` (each cut
// to the format's width).
void SetProperty(Display* dpy, Window w, const char* name, const char* type, int format,
                 const std::vector<long>& values);
void DeleteProperty(Display* dpy, Window w, const char* name);

// A property as it was when this was made, put back when it goes (deleted again if it
// did not exist): cases that spoil the root's or the manager's properties leave the
// display as they found it.
class SavedProperty {
 public:
  SavedProperty(Display* dpy, Window w, const char* name);
  ~SavedProperty();
  SavedProperty(const SavedProperty&) = delete;
  SavedProperty& operator=(const SavedProperty&) = delete;

 private:
  Display* dpy_;
  Window w_;
  Atom name_, type_ = None;
  int format_ = 0;
  unsigned long count_ = 0;
  std::vector<unsigned char> data_;  // as Xlib hands it: longs for format 32
};

// Whether the rectangle lies wholly on the root.
bool OnScreen(Display* dpy, const wintext::Rect& r);

// Where our top level `client` asked for its frame: the position of its size hints
// (the frame's top-left on the root) with the size of the frame it has. Managers may
// move a window themselves (icewm when the monitors change); this is Tinctra's choice.
bool RequestedFrame(support::Screen& screen, Window client, wintext::Rect* out);

// Sends `ev` with XSendEvent to `w` (the event's own window field is left as given);
// the server marks it synthetic.
void SendSynthetic(Display* dpy, Window w, XEvent ev, long mask = NoEventMask);

// Pings top level `w` as a window manager does, on a connection of its own opened (and
// its atoms interned) when this is made, so that the time measured is the dialog's
// answer, not the round trips of a new connection to a server that an attack keeps
// busy. Ping gives the time the answer took, or nothing when none came within `timeout`.
class Pinger {
 public:
  explicit Pinger(Window w);
  ~Pinger();
  Pinger(const Pinger&) = delete;
  Pinger& operator=(const Pinger&) = delete;
  std::optional<Clock::duration> Ping(Clock::duration timeout);

 private:
  Display* d_;
  Window w_;
  Atom protocols_ = None, ping_ = None;
  long token_ = 0x4B00;
};

// A fixture: a test connection, the colour patches at a fixed place away from the
// dialog, and a Tinctra started when the case asks (some cases prepare the display
// first). A failure leaves a screenshot in the e2e output folder.
class HostileTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts Tinctra; fails the case (and returns false) when its dialog does not come.
  bool Start(std::vector<std::string> args = {});
  bool Start(const Tinctra::Launch& launch);
  Tinctra& tinctra() { return *tinctra_; }
  Display* dpy() { return screen_.dpy(); }
  Window root() { return DefaultRootWindow(screen_.dpy()); }

  // The process lives, answers a ping, and a probe reads patch `patch` (0 to 3) at a
  // spot no earlier reading used. Cases call it after each attack, SCOPED_TRACE'd.
  void ExpectHealthy(int patch = 3);
  // The same probe by XTest, without the ping: the reading at a fresh spot of a patch.
  bool ReadsPatch(int patch);

  support::Screen screen_;
  std::unique_ptr<Patches> patches_;
  std::unique_ptr<Tinctra> tinctra_;
  int readings_ = 0;  // moves the probe's spot on each reading
};

// The patches' colours in decimal, in order (tools/patches).
extern const char* const kPatchDecimal[4];

}  // namespace hostile
