// A pointer for a headless compositor, through the virtual-pointer protocol: the tests'
// way to move and press the pointer where no input device exists. Reads commands from
// standard input, one a line, and answers each with "ok" once the compositor has
// handled it (a round trip):
//   move X Y        to that point of the logical layout
//   press / release the left button
// The layout's box is given on the command line: wlpointer LEFT TOP WIDTH HEIGHT.
#include <linux/input-event-codes.h>
#include <time.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

zwlr_virtual_pointer_manager_v1* g_manager = nullptr;

void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (!std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name))
    g_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void global_remove(void*, wl_registry*, uint32_t) {}

uint32_t now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: wlpointer LEFT TOP WIDTH HEIGHT\n");
    return 2;
  }
  const long left = std::atol(argv[1]), top = std::atol(argv[2]);
  const long width = std::atol(argv[3]), height = std::atol(argv[4]);
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wlpointer: no Wayland compositor\n");
    return 2;
  }
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener listener = {global, global_remove};
  wl_registry_add_listener(registry, &listener, nullptr);
  wl_display_roundtrip(display);
  if (!g_manager) {
    std::fprintf(stderr, "wlpointer: the compositor offers no virtual pointer\n");
    return 2;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, nullptr);
  wl_display_roundtrip(display);
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    long x = 0, y = 0;
    if (std::sscanf(line.c_str(), "move %ld %ld", &x, &y) == 2) {
      if (x < left || y < top || x >= left + width || y >= top + height) {
        std::cout << "outside" << std::endl;
        continue;
      }
      zwlr_virtual_pointer_v1_motion_absolute(
          pointer, now_ms(), static_cast<uint32_t>(x - left), static_cast<uint32_t>(y - top),
          static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    } else if (line == "press" || line == "release") {
      zwlr_virtual_pointer_v1_button(
          pointer, now_ms(), BTN_LEFT,
          line == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
      std::cout << "unknown" << std::endl;
      continue;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0) return 1;
    std::cout << "ok" << std::endl;
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(g_manager);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return 0;
}
