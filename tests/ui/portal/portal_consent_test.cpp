// The consent flow of the screen-cast portal against a portal of our own
// (fake_portal.py) on the test's private session bus: what it is asked (monitors,
// several, no cursor, for this run only, no restore token, our dialog as the parent),
// the grant's streams and PipeWire socket, a refusal and a closed dialog remembered
// for the run, a Response from a peer that is not the portal ignored, a malformed
// answer and a missing portal taken as failures, and the timers going on meanwhile.
// One mode per run (the flow is asked at most once a process): ctest runs each test
// on its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/api/windows.h"
#include "platform/dbus/screen_cast_portal.h"
#include "support/process.h"

namespace {

using bus::CastState;

struct Granted {
  bool called = false;
  int fd = -1;
  std::vector<bus::CastStream> streams;
};

// Runs the pump until the flow has ended (or 20 s, the test's guard), counting the
// ticks of a 50 ms timer meanwhile: the X side goes on while the bus is waited for.
int pump_until_answered() {
  int ticks = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
  DWORD start = GetTickCount();
  while (bus::screen_cast_state() == CastState::kAsking && GetTickCount() - start < 20000) {
    MSG m{};
    GetMessage(&m, nullptr, 0, 0);
    if (m.message == WM_TIMER) ++ticks;
  }
  KillTimer(nullptr, timer);
  return ticks;
}

class Portal {
 public:
  explicit Portal(const char* mode)
      : process_({"/usr/bin/python3", TINCTRA_FAKE_PORTAL, mode},
                 support::Process::Options{{}, support::Process::Stdout::kPipe}) {}
  bool Ready() {
    auto line = process_.ReadLine(std::chrono::seconds(20));
    return line && *line == "ready";
  }
  // What it said it was asked, in order, up to a pause of `quiet`.
  std::vector<std::string> Lines(support::Clock::duration quiet = std::chrono::milliseconds(500)) {
    std::vector<std::string> out;
    while (auto line = process_.ReadLine(quiet)) out.push_back(*line);
    return out;
  }

 private:
  support::Process process_;
};

const char kParent[] = "x11:4a0000b";

void ask(Granted* g) {
  bus::ask_screen_cast(kParent, [g](int fd, std::vector<bus::CastStream> streams) {
    g->called = true;
    g->fd = fd;
    g->streams = std::move(streams);
  });
}

TEST(PortalConsent, AGrantHandsOverTheStreamsAndTheSocketOnceARun) {
  Portal portal("grant");
  ASSERT_TRUE(portal.Ready());
  Granted g;
  ask(&g);
  EXPECT_EQ(bus::screen_cast_state(), CastState::kAsking);
  int ticks = pump_until_answered();
  EXPECT_EQ(bus::screen_cast_state(), CastState::kGranted);
  EXPECT_GE(ticks, 2);  // the portal took at least 250 ms; the timer went on meanwhile
  ASSERT_TRUE(g.called);
  struct stat st {};
  EXPECT_EQ(fstat(g.fd, &st), 0);  // a socket that is ours
  close(g.fd);
  ASSERT_EQ(g.streams.size(), 1u);
  EXPECT_EQ(g.streams[0].node, 42u);
  EXPECT_TRUE(g.streams[0].placed);
  EXPECT_EQ(g.streams[0].x, 0);
  EXPECT_EQ(g.streams[0].width, 1280);
  EXPECT_EQ(g.streams[0].height, 720);
  // Asked again in the same run: nothing more is asked.
  Granted again;
  ask(&again);
  pump_until_answered();
  EXPECT_FALSE(again.called);
  EXPECT_EQ(bus::screen_cast_requests(), 1);
  std::vector<std::string> want = {
      "CreateSession",
      "SelectSources types=1 multiple=True cursor_mode=1 persist_mode=1 restore_token=False",
      std::string("Start parent=") + kParent, "OpenPipeWireRemote"};
  EXPECT_EQ(portal.Lines(), want);
}

TEST(PortalConsent, ARefusalIsRememberedForTheRun) {
  Portal portal("refuse");
  ASSERT_TRUE(portal.Ready());
  Granted g;
  ask(&g);
  pump_until_answered();
  EXPECT_EQ(bus::screen_cast_state(), CastState::kRefused);
  EXPECT_FALSE(g.called);
  ask(&g);
  EXPECT_EQ(bus::screen_cast_state(), CastState::kRefused);
  pump_until_answered();
  EXPECT_FALSE(g.called);
  std::vector<std::string> lines = portal.Lines();
  int starts = 0;
  for (const auto& l : lines) starts += l.rfind("Start ", 0) == 0;
  EXPECT_EQ(starts, 1);  // one dialog, never a second
}

TEST(PortalConsent, AResponseFromAnotherPeerIsIgnored) {
  Portal portal("spoof");
  ASSERT_TRUE(portal.Ready());
  Granted g;
  ask(&g);
  pump_until_answered();
  // The spoofed grant came first; the portal's refusal is what counts.
  EXPECT_EQ(bus::screen_cast_state(), CastState::kRefused);
  EXPECT_FALSE(g.called);
  std::vector<std::string> lines = portal.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "spoofed"), lines.end());
}

TEST(PortalConsent, AMalformedAnswerIsAFailure) {
  Portal portal("garbage");
  ASSERT_TRUE(portal.Ready());
  Granted g;
  ask(&g);
  pump_until_answered();
  EXPECT_EQ(bus::screen_cast_state(), CastState::kFailed);
  EXPECT_FALSE(g.called);
}

TEST(PortalConsent, NoPortalIsAFailureAndNotAHang) {
  Granted g;
  ask(&g);
  DWORD start = GetTickCount();
  pump_until_answered();
  EXPECT_EQ(bus::screen_cast_state(), CastState::kFailed);
  EXPECT_LT(GetTickCount() - start, 5000u);  // the bus says at once that nobody is there
  EXPECT_FALSE(g.called);
}

}  // namespace
