// The cost of a captured reading: on a Wayland desktop with screen copy (run under
// tools/wlsession, sway), reads of the desktop through the API go to the compositor
// (a 1x1 capture). Each reading is what a tick's read of the desktop makes (GetDC of
// the desktop, GetPixel, ReleaseDC), taken at the probe's rhythm, 10 a second.
//
//   capture_tick [readings]
//
// Prints the last colour read; on stderr the CPU time per reading and the wall time
// of the readings (median and longest) in microseconds.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "platform/api/windows.h"

namespace {

COLORREF Reading(int x, int y) {
  HDC dc = GetDC(nullptr);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(nullptr, dc);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  int readings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const int x = 7, y = GetSystemMetrics(SM_CYSCREEN) - 7;  // the desktop, clear of windows
  COLORREF colour = Reading(x, y);                         // the connection is opened on the first
  std::vector<double> walls;
  double cpu = 0;
  for (int i = 0; i < readings; ++i) {
    timespec pause{0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    double c0 = cpu_us(), w0 = wall_us();
    colour = Reading(x, y);
    walls.push_back(wall_us() - w0);
    cpu += cpu_us() - c0;
  }
  std::sort(walls.begin(), walls.end());
  std::printf("%08x\n", static_cast<unsigned>(colour));
  std::fprintf(stderr, "cpu_us=%.1f wall_median_us=%.0f wall_max_us=%.0f\n", cpu / readings,
               walls[walls.size() / 2], walls.back());
  return colour == CLR_INVALID ? 3 : 0;
}
