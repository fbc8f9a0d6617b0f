// The X connection under the backend's own mix of requests, as in a probe: the pointer
// query and the descent through XCB, pixel reads, the texts published through Xlib,
// property reads, error traps and answers to selection requests, while a second client
// sends numbered events. A probe held still over another program's window draws no
// events for a long time while its requests go on, and Xlib, which counts the requests
// since the last answer it read itself, makes a round trip of its own once that count
// reaches 65,535 less its output buffer's worth (61,439 or 65,023, by how libX11 was
// built; a first quiet stretch finds where). The second client's bursts are timed to
// come just then, twice, which takes the connection past 65,536 requests (the 16-bit
// sequence numbers wrap): the handlers must see every number once and in order, and
// every trap exactly the error of its own request.
//
// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/x11/backend.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_draw.h"
#include "platform/x11/x11_property.h"

namespace {

// The fewest requests after the last answer it read at which any libX11 syncs by itself.
constexpr unsigned long kLeastXlibSyncGap = 61439;
constexpr int kBursts = 2;
constexpr int kBurst = 400;  // numbered events a burst
constexpr int kDepth = 8;    // the second client's windows nested under the pointer

// Records the numbers the second client puts in its Expose events (x: high 16 bits,
// y: low 16 bits).
struct Sink final : x11::EventSink {
  unsigned long window = 0;
  std::vector<long> numbers;
  void on_expose(unsigned long w, const RECT& r) override {
    if (w == window) numbers.push_back(static_cast<long>(r.left) << 16 | r.top);
  }
  void on_pointer(const x11::PointerInput&) override {}
  void on_key(const x11::KeyInput&) override {}
  void on_configure(unsigned long) override {}
  void on_focus_in(unsigned long) override {}
  void on_focus_out(unsigned long) override {}
  void on_events_drained() override {}
  void on_close_request(unsigned long) override {}
  void on_frame_extents(unsigned long, const RECT&) override {}
  void on_wm_state(unsigned long) override {}
  void on_unmapped(unsigned long) override {}
};

// The second client, a process of its own: windows nested kDepth deep at 100,100, which
// the descent goes through at every look, then for each byte read from `in` a burst of
// kBurst numbered Expose events to `target`, every tenth followed by a request for our
// PRIMARY selection (which the backend answers).
[[noreturn]] void second_client(int in, int out) {
  Display* d = XOpenDisplay(nullptr);
  unsigned long target = 0;
  if (!d || read(in, &target, sizeof target) != sizeof target) _exit(2);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  Window top = XCreateWindow(d, DefaultRootWindow(d), 100, 100, 200, 200, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect, &a);
  Window parent = top;
  for (int i = 0; i < kDepth; ++i) {
    const unsigned size = 190 - 10 * static_cast<unsigned>(i);
    parent = XCreateSimpleWindow(d, parent, 5, 5, size, size, 0, 0, 0);
    XMapWindow(d, parent);
  }
  XMapRaised(d, top);
  XSync(d, False);
  const Atom prop = XInternAtom(d, "ORDER_TEST_TRANSFER", False);
  char c = 'r';
  if (write(out, &c, 1) != 1) _exit(3);
  long n = 0;
  while (read(in, &c, 1) == 1) {
    for (int i = 0; i < kBurst; ++i, ++n) {
      XEvent e{};
      e.xexpose.type = Expose;
      e.xexpose.window = target;
      e.xexpose.x = static_cast<int>(n >> 16);
      e.xexpose.y = static_cast<int>(n & 0xffff);
      e.xexpose.width = e.xexpose.height = 1;
      XSendEvent(d, target, False, 0, &e);
      if (i % 10 == 0) XConvertSelection(d, XA_PRIMARY, XA_STRING, prop, top, CurrentTime);
    }
    XSync(d, True);
  }
  XCloseDisplay(d);
  _exit(0);
}

bool wait_readable(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeout_ms) > 0;
}

TEST(X11Connection, EventsInOrderAndErrorsInTheirTrapsPastXlibsOwnSync) {
  int to_client[2], from_client[2];
  ASSERT_EQ(0, pipe(to_client));
  ASSERT_EQ(0, pipe(from_client));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(to_client[1]);
    close(from_client[0]);
    second_client(to_client[0], from_client[1]);
  }
  close(to_client[0]);
  close(from_client[1]);
  struct Reap {
    pid_t pid;
    int fd;
    ~Reap() {
      close(fd);  // the client ends on end of file
      int status;
      if (waitpid(pid, &status, WNOHANG) == 0) {
        usleep(200000);
        if (waitpid(pid, &status, WNOHANG) == 0) kill(pid, SIGKILL), waitpid(pid, &status, 0);
      }
    }
  } reap{pid, to_client[1]};

  ASSERT_TRUE(x11::connect());
  Display* d = x11::display();
  const Window root = x11::root_window();
  x11::WindowSpec desc;
  desc.override_redirect = true;
  desc.x = desc.y = 600;
  desc.width = desc.height = 40;
  Sink sink;
  sink.window = x11::create_window(desc);
  ASSERT_NE(0u, sink.window);
  x11::flush();
  ASSERT_EQ(static_cast<ssize_t>(sizeof sink.window),
            write(to_client[1], &sink.window, sizeof sink.window));
  char ready = 0;
  ASSERT_TRUE(wait_readable(from_client[0], 10000));
  ASSERT_EQ(1, read(from_client[0], &ready, 1));
  ASSERT_TRUE(x11::own_selection(0, "order"));
  x11::warp_pointer(150, 150);

  // A window made and destroyed: a request naming it fails with BadWindow.
  const Window gone = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(d, gone);
  const Atom mark = XInternAtom(d, "ORDER_TEST_MARK", False);
  long value = 7;
  XChangeProperty(d, sink.window, mark, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&value), 1);
  XSync(d, False);  // the events of the setting up come now, not in the quiet stretch

  std::string faults;
  int traps = 0;
  auto pump = [&] {
    if (x11::events_pending()) x11::dispatch_events(sink);
    x11::flush();
  };
  // A tick of a probe held still: the pointer query and the look under it, the pixel
  // read; the texts shown stay the same, so nothing is published.
  auto tick = [&] {
    int x = 0, y = 0;
    x11::Xid child = 0;
    unsigned keys = 0;
    if (!x11::query_pointer(&x, &y, &child, &keys, true)) faults += "no pointer; ";
    const x11::Hit hit = x11::window_at(x, y, child);
    if (hit.kind != x11::Hit::kClient) faults += "no client under the pointer; ";
    x11::draw::read_pixel(root, x, y);
    pump();
  };
  // What else comes while events arrive: a text published, a property read, and error
  // traps, one around a request that fails, one around a request that does not.
  auto busy = [&] {
    tick();
    XChangeProperty(d, sink.window, mark, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    x11::Property p;
    if (!x11::read_property(sink.window, mark, XA_CARDINAL, 32, 1, 1, &p) || p.items[0] != 7)
      faults += "property misread; ";
    {
      x11::ErrorTrap trap;
      XChangeProperty(d, gone, mark, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&value), 1);
      const bool ok = trap.ok();
      if (ok || trap.error() != BadWindow) faults += "a failed request's trap saw no BadWindow; ";
      ++traps;
    }
    {
      x11::ErrorTrap trap;
      XChangeProperty(d, sink.window, mark, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&value), 1);
      if (!trap.ok()) faults += "a good request's trap caught an error; ";
    }
    pump();
  };
  // Requests gone out since the last answer Xlib read itself.
  auto gap = [&] { return XNextRequest(d) - 1 - XLastKnownRequestProcessed(d); };

  // Ticks while more than two ticks below `limit`, then single pixel reads (one request
  // each) while below it; false when Xlib synced by itself on the way.
  auto quiet_up_to = [&](unsigned long limit) {
    const unsigned long read_before = XLastKnownRequestProcessed(d);
    unsigned long per_tick = 0;
    while (gap() + 2 * per_tick + 16 < limit) {
      const unsigned long before = XNextRequest(d);
      tick();
      per_tick = XNextRequest(d) - before;
    }
    while (gap() < limit && XLastKnownRequestProcessed(d) == read_before) {
      x11::draw::read_pixel(root, 150, 150);
      pump();
    }
    return XLastKnownRequestProcessed(d) == read_before;
  };

  const unsigned long first = XNextRequest(d);
  // Where Xlib syncs: single requests from below the least such point until it does.
  ASSERT_TRUE(quiet_up_to(kLeastXlibSyncGap - 64));
  unsigned long sync_gap = 0;
  for (unsigned long read_before = XLastKnownRequestProcessed(d); !sync_gap;) {
    const unsigned long g = gap();
    x11::draw::read_pixel(root, 150, 150);
    pump();
    if (XLastKnownRequestProcessed(d) != read_before) sync_gap = g + 1;
    ASSERT_LT(g, 2 * kLeastXlibSyncGap) << "Xlib made no round trip of its own";
  }
  for (int burst = 0; burst < kBursts; ++burst) {
    // Quiet up to one request below Xlib's sync. Then the burst is in the socket when
    // the pixel read, a tick's last request, takes the count to the sync: its wait for
    // the reply reads the burst, and the pump takes the events after it.
    ASSERT_TRUE(quiet_up_to(sync_gap - 1)) << "Xlib synced before " << sync_gap;
    const size_t expected = sink.numbers.size() + kBurst;
    ASSERT_EQ(1, write(to_client[1], "b", 1));
    ASSERT_TRUE(wait_readable(x11::connection_fd(), 10000));
    usleep(50000);  // the whole burst
    x11::draw::read_pixel(root, 150, 150);
    pump();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sink.numbers.size() < expected && std::chrono::steady_clock::now() < deadline) busy();
    ASSERT_EQ(expected, sink.numbers.size()) << "events lost: " << faults;
  }
  EXPECT_GT(XNextRequest(d) - first, 65536ul);
  // Each number follows the one before it; a break shows where the order was lost.
  std::string breaks;
  for (size_t i = 0; i < sink.numbers.size(); ++i) {
    const long before = i ? sink.numbers[i - 1] : -1;
    if (sink.numbers[i] != before + 1 && breaks.size() < 200)
      breaks += std::to_string(before) + " then " + std::to_string(sink.numbers[i]) + "; ";
  }
  EXPECT_EQ("", breaks) << "in " << sink.numbers.size() << " numbered events";
  EXPECT_GT(traps, 0);
  EXPECT_EQ("", faults);
}

}  // namespace
