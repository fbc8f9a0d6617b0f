// The API's share of one sampling tick, measured in process: over a framed top-level
// window of our own, filled with one colour, each tick makes the calls a reading makes
// (GetCursorPos, WindowFromPoint, GetDC, ScreenToClient, GetPixel, ReleaseDC).
//
//   api_tick [ticks]
//
// The ticks are bracketed by two NoOperation requests on the layer's X connection, so
// that bench/suite, running this under xtrace, counts the requests and round trips of
// exactly those ticks. Prints the last colour read; on stderr the CPU and wall time per
// tick in microseconds, and the round trips a tick as the layer counts them.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_clock.h"
#include "platform/api/windows.h"
#include "platform/x11/backend.h"
#include "platform/x11/x11_connection.h"

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProc(hwnd, msg, wp, lp);
}

// Lets the window be mapped, framed and painted.
void Pump(int ms) {
  DWORD end = GetTickCount() + ms;
  MSG msg;
  while (GetTickCount() < end) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    timespec ts{0, 5 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int ticks = argc > 1 ? std::atoi(argv[1]) : 1;
  if (!x11::display()) {
    std::fprintf(stderr, "api_tick: cannot open the display\n");
    return 1;
  }
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(18, 52, 86));
  wc.lpszClassName = "TinctraApiTick";
  RegisterClass(&wc);
  HWND hwnd = CreateWindowEx(0, "TinctraApiTick", "api_tick", WS_OVERLAPPEDWINDOW, 100, 100, 400,
                             300, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  Pump(500);
  POINT centre{200, 150};
  ClientToScreen(hwnd, &centre);
  SetCursorPos(centre.x, centre.y);
  Pump(100);

  COLORREF colour = CLR_INVALID;
  Display* dpy = x11::display();
  XNoOp(dpy);  // marker: the ticks start
  const uint64_t trips0 = x11::round_trips();
  double cpu0 = cpu_us(), wall0 = wall_us();
  for (int i = 0; i < ticks; ++i) {
    POINT pt;
    GetCursorPos(&pt);
    HWND under = WindowFromPoint(pt);
    HDC dc = GetDC(under);
    ScreenToClient(under, &pt);
    colour = GetPixel(dc, pt.x, pt.y);
    ReleaseDC(under, dc);
  }
  double cpu1 = cpu_us(), wall1 = wall_us();
  const uint64_t trips = x11::round_trips() - trips0;
  XNoOp(dpy);  // marker: the ticks end
  XFlush(dpy);
  std::printf("%08x\n", static_cast<unsigned>(colour));
  if (ticks > 0)
    std::fprintf(stderr, "cpu_us=%.2f wall_us=%.2f round_trips=%.2f\n", (cpu1 - cpu0) / ticks,
                 (wall1 - wall0) / ticks, static_cast<double>(trips) / ticks);
  DestroyWindow(hwnd);
  return colour == RGB(18, 52, 86) ? 0 : 3;
}
