// Accessibility buses that stall, against the real binary on a real X server: a fake
// bus of the tests' own (support/fake_bus.h; AT_SPI_BUS_ADDRESS points to it) that says nothing
// after accepting the connection, that answers the authentication with OK and then nothing, that
// registers Tinctra, sends it thousands of calls and then reads nothing more, or whose listener
// never accepts, with its backlog full (Tinctra started with SIGALRM blocked too). Whatever the bus
// does, the dialog appears within 3 s, answers a window manager's ping within 1 s, and its readings
// keep coming; the stalled bus is dropped. A bus that floods Tinctra with calls but reads the
// answers is served on, between the ticks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "support/fake_bus.h"
#include "support/tinctra.h"

namespace soak {
namespace {

using namespace support;
using support::Screen;  // not Xlib's

struct BusCase {
  const char* name;
  FakeBus::Mode mode;
  bool alarm_blocked = false;  // Tinctra started with SIGALRM blocked (the mask survives exec)
};

void PrintTo(const BusCase& c, std::ostream* os) { *os << c.name; }

class StalledBus : public ::testing::TestWithParam<BusCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.ok()) << "no X display";
    screen_.CloseStrayWindows();
  }
  Screen screen_;
};

// The probe reads a window of a known colour, and the position keeps following the
// pointer: the ticks go on.
void ExpectReadings(Screen& screen, Tinctra& t, unsigned long rgb) {
  Window w = screen.SolidWindow(1300, 300, 120, 120, rgb);
  std::this_thread::sleep_for(700ms);  // no double-click with an earlier press
  t.StartProbe();
  for (int i = 0; i < 4; ++i) {
    const int x = 1330 + 20 * i, y = 330 + 15 * i;
    screen.Move(x, y);
    EXPECT_TRUE(t.WaitText(wintext::kIdPosition, std::to_string(x) + " x " + std::to_string(y)))
        << "the ticks stopped at step " << i;
  }
  EXPECT_TRUE(t.WaitText(wintext::kIdColor, Colour(rgb)))
      << "reading \"" << t.Text(wintext::kIdColor) << "\"";
  screen.Release();
  screen.Destroy(w);
}

TEST_P(StalledBus, DialogComesUpAndGoesOn) {
  const BusCase& c = GetParam();
  FakeBus bus(c.mode);
  ASSERT_TRUE(bus.ok()) << "the fake bus did not start";
  // The child takes the mask of the thread that forks it.
  sigset_t alarm, was;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  pthread_sigmask(c.alarm_blocked ? SIG_BLOCK : SIG_UNBLOCK, &alarm, &was);
  Tinctra t(screen_, Tinctra::Launch{{}, {}, {"AT_SPI_BUS_ADDRESS=" + bus.address()}});
  pthread_sigmask(SIG_SETMASK, &was, nullptr);
  ASSERT_TRUE(t.started()) << "no dialog; " << t.process().State() << ": " << t.process().Stderr();
  EXPECT_LT(t.shown_after(), 3s)
      << "the dialog came up after "
      << std::chrono::duration_cast<std::chrono::milliseconds>(t.shown_after()).count() << " ms";
  const bool accepts = c.mode != FakeBus::Mode::kNeverAccepts;
  if (accepts) {
    EXPECT_TRUE(bus.accepted()) << "Tinctra never connected to the fake bus";
  }
  if (c.mode == FakeBus::Mode::kStopsReading) {
    ASSERT_TRUE(bus.WaitRegistered()) << "Tinctra did not register on the fake bus";
    bus.Flood();
    ASSERT_TRUE(bus.WaitFlooded());
    EXPECT_EQ(bus.calls_sent(), FakeBus::kCalls) << "Tinctra stopped reading its calls";
  }
  // While the bus stalls (it is dropped 2 s after it stopped answering or reading).
  EXPECT_TRUE(Ping(t.dialog(), 1s)) << "no answer to a ping within 1 s";
  ExpectReadings(screen_, t, 0x3a5f0b);
  if (accepts) {
    EXPECT_TRUE(bus.WaitHangUp(15s)) << "the stalled bus was not dropped";
  }
  EXPECT_TRUE(Ping(t.dialog(), 1s)) << "no answer to a ping within 1 s, off the bus";
  ExpectReadings(screen_, t, 0xc01080);
  ASSERT_TRUE(t.process().Running()) << t.process().State() << ": " << t.process().Stderr();
  // Ended by OK, so that the sanitizers' exit checks run too.
  wintext::Rect ok = t.Rect(wintext::kIdOk);
  screen_.Click(ok.centre_x(), ok.centre_y());
  auto status = t.process().Wait(30s);
  ASSERT_TRUE(status.has_value()) << "Tinctra did not end after a click on OK";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}

// A bus that never stops calling, and reads every answer: the dialog goes on between
// the calls (they are answered a bounded number at a time), and the bus, which reads,
// is not taken for a stalled one.
TEST(FloodingBus, TheDialogGoesOnAndTheCallsAreAnswered) {
  Screen screen;
  ASSERT_TRUE(screen.ok()) << "no X display";
  screen.CloseStrayWindows();
  FakeBus bus(FakeBus::Mode::kFloods);
  ASSERT_TRUE(bus.ok()) << "the fake bus did not start";
  Tinctra t(screen, Tinctra::Launch{{}, {}, {"AT_SPI_BUS_ADDRESS=" + bus.address()}});
  ASSERT_TRUE(t.started()) << t.process().State() << ": " << t.process().Stderr();
  ASSERT_TRUE(bus.WaitRegistered()) << "Tinctra did not register on the fake bus";
  bus.Flood();
  ASSERT_TRUE(bus.WaitFlooded());
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(Ping(t.dialog(), 1s)) << "no answer to a ping within 1 s during the flood";
  ExpectReadings(screen, t, 0x2b7c4d);
  const long before = bus.bytes_read();
  EXPECT_TRUE(Eventually([&] { return bus.bytes_read() > before + 100000; }, 10s))
      << "the calls are no longer answered (" << bus.bytes_read() - before << " bytes)";
  EXPECT_FALSE(bus.hung_up()) << "a bus that reads was dropped";
  EXPECT_GT(bus.calls_sent(), 10000);
  ASSERT_TRUE(t.process().Running()) << t.process().State() << ": " << t.process().Stderr();
  wintext::Rect ok = t.Rect(wintext::kIdOk);
  screen.Click(ok.centre_x(), ok.centre_y());
  auto status = t.process().Wait(30s);
  ASSERT_TRUE(status.has_value()) << "Tinctra did not end after a click on OK";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StalledBus,
    ::testing::Values(BusCase{"SilentAfterAccept", FakeBus::Mode::kSilent},
                      BusCase{"AuthOkThenSilent", FakeBus::Mode::kAuthThenSilent},
                      BusCase{"StopsReading", FakeBus::Mode::kStopsReading},
                      BusCase{"NeverAccepts", FakeBus::Mode::kNeverAccepts},
                      BusCase{"NeverAcceptsAlarmBlocked", FakeBus::Mode::kNeverAccepts, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace soak
