// The least any colour reading needs from an X server: one pointer query and one 1x1
// image read of the root window. The benchmark runs it under xtrace and compares the
// requests and round trips between the NoOperation markers with those of one Tinctra
// tick.   ref_tick [readings]
// Prints the last reading as "x y rrggbb" and, on stderr, the CPU time and wall time
// per reading in microseconds. With a second argument, the readings are spread one
// every that many milliseconds (the raw Xlib floor of a probe at 10 readings a second:
// ref_tick 300 100).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_clock.h"

int main(int argc, char** argv) {
  int readings = argc > 1 ? std::atoi(argv[1]) : 1;
  const long every_ms = argc > 2 ? std::atol(argv[2]) : 0;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "ref_tick: cannot open the display\n");
    return 1;
  }
  Window root = DefaultRootWindow(dpy);
  int x = 0, y = 0;
  unsigned long pixel = 0;
  XNoOp(dpy);  // marker: the readings start
  double cpu0 = cpu_us(), wall0 = wall_us();
  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (int i = 0; i < readings; ++i) {
    if (every_ms > 0) {
      next.tv_nsec += every_ms * 1000000L;
      next.tv_sec += next.tv_nsec / 1000000000L;
      next.tv_nsec %= 1000000000L;
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    Window r, child;
    int wx, wy;
    unsigned int mask;
    XQueryPointer(dpy, root, &r, &child, &x, &y, &wx, &wy, &mask);
    XImage* img = XGetImage(dpy, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (img) {
      pixel = XGetPixel(img, 0, 0);
      XDestroyImage(img);
    }
  }
  double cpu1 = cpu_us(), wall1 = wall_us();
  XNoOp(dpy);  // marker: the readings end
  XFlush(dpy);
  std::printf("%d %d %06lx\n", x, y, pixel & 0xffffff);
  if (readings > 0)
    std::fprintf(stderr, "cpu_us=%.2f wall_us=%.2f\n", (cpu1 - cpu0) / readings,
                 (wall1 - wall0) / readings);
  XCloseDisplay(dpy);
  return 0;
}
