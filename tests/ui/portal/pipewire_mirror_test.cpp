// The mirror over a real PipeWire (a private daemon and session manager, run by
// run_pipewire.sh) fed by a source of our own (pw_source): the pixel under a point at
// scale 1 and 2, nothing before frames are wanted, a pause that forgets the frame it
// had, a source whose chunks lie about their sizes (no colour, no read outside the
// buffer: run under the sanitizers too), a source that goes, and the daemon killed.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/wayland/screen_capture.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;

int connect_pipewire() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir) return -1;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s/pipewire-0", dir);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Serves the mirror's loop as the pump would, until `done` or the deadline.
template <typename Done>
bool serve_until(wayland::Mirror* m, support::Clock::duration timeout, Done done) {
  auto end = support::Clock::now() + timeout;
  while (!done()) {
    if (support::Clock::now() > end) return false;
    pollfd p{m->fd(), POLLIN, 0};
    if (poll(&p, 1, 50) > 0) m->dispatch();
  }
  return true;
}

struct Source {
  explicit Source(const char* mode)
      : process({TINCTRA_PW_SOURCE, mode},
                support::Process::Options{{}, support::Process::Stdout::kPipe}) {
    auto line = process.ReadLine(20s);
    node = line ? static_cast<uint32_t>(std::stoul(*line)) : 0;
  }
  support::Process process;
  uint32_t node = 0;
};

std::unique_ptr<wayland::Mirror> mirror_of(uint32_t node, int32_t width, int32_t height) {
  wayland::CastPlace place;
  place.node = node;
  place.placed = true;
  place.x = 100, place.y = 50, place.width = width, place.height = height;
  return wayland::make_stream_mirror(connect_pipewire(), {place});
}

COLORREF pattern(uint32_t column, uint32_t row) { return RGB(0x40, 5 * row, 3 * column); }

TEST(PipeWireMirror, ReadsTheFrameAtScaleOneAndTwoOnlyWhileFramesAreWanted) {
  Source source("good");
  ASSERT_NE(source.node, 0u);
  for (int scale : {1, 2}) {
    auto m = mirror_of(source.node, 64 / scale, 32 / scale);
    ASSERT_TRUE(m);
    // Not wanted yet: the stream is paused and nothing comes.
    serve_until(m.get(), 500ms, [] { return false; });
    EXPECT_FALSE(m->has_frame());
    EXPECT_EQ(m->pixel(100, 50), CLR_INVALID);
    m->want_frames(true);
    ASSERT_TRUE(serve_until(m.get(), 10s, [&] { return m->has_frame(); })) << "scale " << scale;
    struct Case {
      int x, y;
      COLORREF want;
    } cases[] = {
        {100, 50, pattern(0, 0)},
        {100 + 3, 50 + 2, pattern(3 * scale, 2 * scale)},
        {100 + 64 / scale - 1, 50 + 32 / scale - 1, pattern(64 - scale, 32 - scale)},
        {99, 50, CLR_INVALID},                // left of the monitor
        {100 + 64 / scale, 50, CLR_INVALID},  // right of it
    };
    for (const Case& c : cases)
      EXPECT_EQ(m->pixel(c.x, c.y), c.want) << "scale " << scale << " at " << c.x << "," << c.y;
    // A pause forgets the frame: nothing from before it is shown after the resume.
    m->want_frames(false);
    EXPECT_FALSE(m->has_frame());
    EXPECT_EQ(m->pixel(100, 50), CLR_INVALID);
    m->want_frames(true);
    EXPECT_TRUE(serve_until(m.get(), 10s, [&] { return m->has_frame(); }));
    EXPECT_TRUE(m->alive());
  }
}

TEST(PipeWireMirror, ChunksThatLieAboutTheirSizesGiveNoColour) {
  Source source("lying");
  ASSERT_NE(source.node, 0u);
  auto m = mirror_of(source.node, 64, 32);
  ASSERT_TRUE(m);
  m->want_frames(true);
  ASSERT_TRUE(serve_until(m.get(), 10s, [&] { return m->has_frame(); }));
  for (int p : {0, 20, 31}) EXPECT_EQ(m->pixel(100 + p, 50 + p), CLR_INVALID);
}

TEST(PipeWireMirror, AStreamWhoseSourceGoesIsNoLongerAlive) {
  auto m = std::make_unique<Source>("good");
  ASSERT_NE(m->node, 0u);
  auto mirror = mirror_of(m->node, 64, 32);
  ASSERT_TRUE(mirror);
  mirror->want_frames(true);
  ASSERT_TRUE(serve_until(mirror.get(), 10s, [&] { return mirror->has_frame(); }));
  m.reset();  // the source is killed
  // The stream ends or loses its link; either way no frame of the dead source stays.
  EXPECT_TRUE(
      serve_until(mirror.get(), 10s, [&] { return !mirror->alive() || !mirror->has_frame(); }));
  EXPECT_EQ(mirror->pixel(100, 50) == pattern(0, 0) && mirror->alive() && mirror->has_frame(),
            false);
}

TEST(PipeWireMirror, NoPipeWireGivesNoMirror) { EXPECT_FALSE(wayland::make_stream_mirror(-1, {})); }

// Last, as the daemon does not come back: PipeWire killed while frames flow.
TEST(PipeWireMirror, PipeWireKilledMidProbeEndsTheMirror) {
  const char* pid = std::getenv("TINCTRA_TEST_PIPEWIRE_PID");
  ASSERT_TRUE(pid);
  Source source("good");
  ASSERT_NE(source.node, 0u);
  auto m = mirror_of(source.node, 64, 32);
  ASSERT_TRUE(m);
  m->want_frames(true);
  ASSERT_TRUE(serve_until(m.get(), 10s, [&] { return m->has_frame(); }));
  ASSERT_EQ(kill(static_cast<pid_t>(std::atoi(pid)), SIGKILL), 0);
  EXPECT_TRUE(serve_until(m.get(), 10s, [&] { return !m->alive(); }));
  EXPECT_FALSE(m->has_frame());
  EXPECT_EQ(m->pixel(100, 50), CLR_INVALID);
  m->want_frames(false);  // harmless on a dead mirror
  m->want_frames(true);
  EXPECT_EQ(m->pixel(100, 50), CLR_INVALID);
}

}  // namespace
