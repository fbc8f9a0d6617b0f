// Readings and pings while a probe rests on a window with many children: makes an
// unmanaged window with N children (another program's, as any client can make it),
// starts a probe on the running Tinctra by XTest, keeps the pointer moving over the
// window, and for SECONDS counts the readings (each shows a new position, so each one
// rewrites the position edit's _NET_WM_NAME) and sends a _NET_WM_PING every 100 ms.
//
//   treeprobe CHILDREN SECONDS
//
// Prints one line: readings_per_s, max_gap_ms (the longest time without a reading),
// pings, answered, ping_median_ms, ping_max_ms.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "wintext.h"

namespace {

double now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void move(Display* d, int x, int y) {
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XFlush(d);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: treeprobe CHILDREN SECONDS\n");
    return 2;
  }
  const int children = std::atoi(argv[1]);
  const double seconds = std::atof(argv[2]);
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  wintext::IgnoreXErrors();
  Window dialog = wintext::ProbeDialog(d);
  Window position = dialog ? wintext::Control(d, dialog, wintext::kIdPosition) : 0;
  wintext::Rect icon;
  if (!position || !wintext::RootRect(d, wintext::Control(d, dialog, wintext::kIdProbe), &icon)) {
    std::fprintf(stderr, "treeprobe: no probe dialog\n");
    return 1;
  }
  const int x = 1300, y = 100;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = WhitePixel(d, DefaultScreen(d));
  Window tree = XCreateWindow(d, DefaultRootWindow(d), x, y, 400, 300, 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  for (int i = 0; i < children; ++i)
    XCreateSimpleWindow(d, tree, (i % 200) * 2, (i / 200) * 2, 2, 2, 0, 0, a.background_pixel);
  XMapSubwindows(d, tree);
  XMapRaised(d, tree);
  XSync(d, False);

  const Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
  XSelectInput(d, position, PropertyChangeMask);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  move(d, icon.centre_x(), icon.centre_y());
  usleep(50 * 1000);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XFlush(d);
  usleep(50 * 1000);

  std::vector<double> readings;
  std::map<long, double> sent;  // ping token -> time sent
  std::vector<double> latencies;
  const double start = now_ms(), end = start + seconds * 1e3;
  double next_move = start, next_ping = start + 50;
  int step = 0;
  long token = 1000;
  while (now_ms() < end) {
    double t = now_ms();
    if (t >= next_move) {
      // Seven spots 30 ms apart: two ticks 100 ms apart never see the same one.
      move(d, x + 100 + (step++ % 7) * 3, y + 150);
      next_move += 30;
    }
    if (t >= next_ping) {
      XEvent ev{};
      ev.xclient.type = ClientMessage;
      ev.xclient.window = dialog;
      ev.xclient.message_type = protocols;
      ev.xclient.format = 32;
      ev.xclient.data.l[0] = static_cast<long>(ping);
      ev.xclient.data.l[1] = ++token;
      ev.xclient.data.l[2] = static_cast<long>(dialog);
      XSendEvent(d, dialog, False, NoEventMask, &ev);
      XFlush(d);
      sent[token] = now_ms();
      next_ping += 100;
    }
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == PropertyNotify && ev.xproperty.window == position &&
          ev.xproperty.atom == net_wm_name && ev.xproperty.state == PropertyNewValue) {
        readings.push_back(now_ms());
      } else if (ev.type == ClientMessage && ev.xclient.message_type == protocols &&
                 static_cast<Atom>(ev.xclient.data.l[0]) == ping) {
        auto it = sent.find(ev.xclient.data.l[1]);
        if (it != sent.end()) {
          latencies.push_back(now_ms() - it->second);
          sent.erase(it);
        }
      }
    }
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    double wait = std::min(next_move, next_ping) - now_ms();
    if (wait > 0) poll(&p, 1, static_cast<int>(wait) + 1);
  }
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XDestroyWindow(d, tree);
  XSync(d, False);

  double max_gap = 0, last = start;
  for (double r : readings) {
    max_gap = std::max(max_gap, r - last);
    last = r;
  }
  max_gap = std::max(max_gap, end - last);
  std::sort(latencies.begin(), latencies.end());
  const int pings = static_cast<int>(latencies.size() + sent.size());
  std::printf(
      "children=%d readings_per_s=%.1f max_gap_ms=%.0f pings=%d answered=%zu "
      "ping_median_ms=%.1f ping_max_ms=%.1f\n",
      children, readings.size() / seconds, max_gap, pings, latencies.size(),
      latencies.empty() ? -1.0 : latencies[latencies.size() / 2],
      latencies.empty() ? -1.0 : latencies.back());
  XCloseDisplay(d);
  return 0;
}
