// Reads pixels of the compositor's screen through Tinctra's Wayland pixel source alone,
// for the tests of that source: "wlpixel --outputs" lists the outputs' logical places,
// "wlpixel X Y ..." prints one line a point, "X Y RRGGBB" or "X Y invalid".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/screen_capture.h"

int main(int argc, char** argv) {
  if (!wayland::connect()) {
    std::fprintf(stderr, "wlpixel: no Wayland compositor\n");
    return 2;
  }
  // The first read waits (within its bound) for the globals; reads that follow need
  // them, so wait for them here once, generously.
  for (int i = 0; i < 50 && !wayland::can_capture() && wayland::connected(); ++i)
    wayland::read_pixel(-100000, -100000, 100);
  if (argc > 1 && !std::strcmp(argv[1], "--outputs")) {
    for (const wayland::Output& o : wayland::outputs())
      std::printf("%s %ld %ld %ld %ld\n", o.name.c_str(), o.logical.left, o.logical.top,
                  o.logical.right - o.logical.left, o.logical.bottom - o.logical.top);
    std::printf("capture %s\n", wayland::can_capture() ? "yes" : "no");
    return 0;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
    COLORREF c = wayland::read_pixel(x, y);
    if (c == CLR_INVALID)
      std::printf("%d %d invalid\n", x, y);
    else
      std::printf("%d %d %02x%02x%02x\n", x, y, GetRValue(c), GetGValue(c), GetBValue(c));
  }
  wayland::Counters n = wayland::counters();
  std::fprintf(stderr, "wlpixel: %llu asked, %llu answered, %llu timed out\n",
               static_cast<unsigned long long>(n.asked),
               static_cast<unsigned long long>(n.answered),
               static_cast<unsigned long long>(n.timed_out));
  wayland::disconnect();
  return 0;
}
