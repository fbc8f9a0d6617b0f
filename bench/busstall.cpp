// How an accessibility bus that misbehaves affects the dialog: for each kind of fake
// bus (tests/support/fake_bus.h) Tinctra is started with AT_SPI_BUS_ADDRESS pointing to
// it; once the attack is under way (from the start for a bus that stalls the set-up or
// never accepts; from its flood for one that stops reading or never stops calling) a
// probe runs for three seconds with the pointer kept moving, and a window manager's
// ping is sent every 200 ms. Readings are the position edit's changes.
//   busstall
// prints one line a kind: kind=.. shown_ms=.. readings_per_s=.. max_gap_ms=..
// ping_max_ms=.. dropped=0|1
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "support/fake_bus.h"
#include "support/tinctra.h"

namespace {

using namespace support;
using support::Screen;  // not Xlib's
using Ms = std::chrono::milliseconds;

long ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<Ms>(d).count()); }

struct Kind {
  const char* name;
  FakeBus::Mode mode;
  bool floods;  // the attack is the flood, begun once Tinctra is registered
};

void Run(const Kind& k) {
  Screen screen;
  if (!screen.ok()) return;
  screen.CloseStrayWindows();
  FakeBus bus(k.mode);
  if (!bus.ok()) return;
  Tinctra t(screen, Tinctra::Launch{{}, {}, {"AT_SPI_BUS_ADDRESS=" + bus.address()}});
  if (!t.started()) {
    std::printf(
        "kind=%s shown_ms=n/a readings_per_s=n/a max_gap_ms=n/a ping_max_ms=n/a dropped=n/a\n",
        k.name);
    return;
  }
  if (k.floods) {
    if (!bus.WaitRegistered(10s)) return;
    bus.Flood();
    bus.WaitFlooded(10s);
  }
  Display* watch = XOpenDisplay(nullptr);
  if (!watch) return;
  Window edit = wintext::Control(watch, t.dialog(), wintext::kIdPosition);
  const Atom name = XInternAtom(watch, "_NET_WM_NAME", False);
  XSelectInput(watch, edit, PropertyChangeMask);
  XSync(watch, False);
  t.StartProbe();
  std::vector<Clock::time_point> readings;
  long ping_max = 0;
  const auto start = Clock::now(), end = start + 3s;
  auto next_ping = start;
  for (int step = 0; Clock::now() < end; ++step) {
    screen.Move(200 + step % 400, 200 + step % 300);
    while (XPending(watch) > 0) {
      XEvent ev;
      XNextEvent(watch, &ev);
      if (ev.type == PropertyNotify && ev.xproperty.atom == name) readings.push_back(Clock::now());
    }
    if (Clock::now() >= next_ping) {
      const auto sent = Clock::now();
      const bool answered = Ping(t.dialog(), 5s);
      ping_max = std::max(ping_max, answered ? ms(Clock::now() - sent) : 5000);
      next_ping = Clock::now() + 200ms;
    }
    std::this_thread::sleep_for(5ms);
  }
  screen.Release();
  long gap = 0;
  auto last = start;
  for (auto r : readings) gap = std::max(gap, ms(r - last)), last = r;
  gap = std::max(gap, ms(end - last));
  // A bus that never accepted cannot be dropped; one that reads must not be.
  const char* dropped = k.mode == FakeBus::Mode::kNeverAccepts ? "n/a"
                        : (k.mode == FakeBus::Mode::kFloods ? bus.hung_up() : bus.WaitHangUp(5s))
                            ? "1"
                            : "0";
  std::printf(
      "kind=%s shown_ms=%ld readings_per_s=%.1f max_gap_ms=%ld ping_max_ms=%ld dropped=%s\n",
      k.name, ms(t.shown_after()), static_cast<double>(readings.size()) / 3.0, gap, ping_max,
      dropped);
  std::fflush(stdout);
  XCloseDisplay(watch);
  wintext::Rect ok = t.Rect(wintext::kIdOk);
  screen.Click(ok.centre_x(), ok.centre_y());
  t.WaitExit(10s);
}

}  // namespace

int main() {
  const Kind kinds[] = {
      {"silent", FakeBus::Mode::kSilent, false},
      {"auth_then_silent", FakeBus::Mode::kAuthThenSilent, false},
      {"never_accepts", FakeBus::Mode::kNeverAccepts, false},
      {"stops_reading", FakeBus::Mode::kStopsReading, true},
      {"floods", FakeBus::Mode::kFloods, true},
  };
  for (const Kind& k : kinds) Run(k);
  return 0;
}
