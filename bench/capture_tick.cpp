// The cost of a captured reading: on a Wayland desktop with screen copy (run under
// tools/wlsession, sway, or with WAYLAND_DISPLAY naming tools/wlslow there), reads of
// the desktop through the API go to the compositor (a 1x1 capture). Each reading is
// what a tick's read of the desktop makes (GetDC of the desktop, GetPixel, ReleaseDC),
// taken on a 100 ms timer's WM_TIMER as the probe takes it, so that the capture is
// awaited inside a message's handling, as in the program.
//
//   capture_tick [readings]
//
// Prints the last colour read; on stderr the CPU time per reading, the wall time of
// the readings (median and longest) in microseconds, and the readings a second that
// gave a colour.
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
  int valid = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
  const double start = wall_us();
  MSG m;
  while (static_cast<int>(walls.size()) < readings && GetMessage(&m, nullptr, 0, 0) > 0) {
    if (m.message != WM_TIMER || m.wParam != timer) continue;
    double c0 = cpu_us(), w0 = wall_us();
    colour = Reading(x, y);
    walls.push_back(wall_us() - w0);
    cpu += cpu_us() - c0;
    if (colour != CLR_INVALID) ++valid;
  }
  const double seconds = (wall_us() - start) / 1e6;
  KillTimer(nullptr, timer);
  std::sort(walls.begin(), walls.end());
  std::printf("%08x\n", static_cast<unsigned>(colour));
  std::fprintf(stderr, "cpu_us=%.1f wall_median_us=%.0f wall_max_us=%.0f valid_per_s=%.1f\n",
               cpu / readings, walls[walls.size() / 2], walls.back(), valid / seconds);
  return colour == CLR_INVALID ? 3 : 0;
}
