// The one small interface a capture protocol implements: a 1x1 capture of a region of
// an output, in the output's logical coordinates, answered asynchronously through the
// connection's events. Screen copy (screencopy.cpp) is the one protocol today; another
// can sit behind the same interface.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/api/windows.h"

struct wl_output;
struct wl_registry;
struct wl_shm;

namespace wayland {

class Capturer {
 public:
  virtual ~Capturer() = default;
  // Asks for the pixel at (x, y) of `output`'s logical area, to be copied into shared
  // memory of `shm`; false when a capture is still in flight.
  virtual bool start(wl_shm* shm, wl_output* output, int x, int y) = 0;
  virtual bool in_flight() const = 0;
  virtual bool answered() const = 0;
  // The answer (CLR_INVALID for a refusal or a format not decoded), once answered; the
  // capture is then over and the next may start.
  virtual COLORREF take() = 0;
};

// The capture protocols by their global's interface name; null for any other.
std::unique_ptr<Capturer> make_capturer(const char* interface, wl_registry* registry, uint32_t name,
                                        uint32_t version);

}  // namespace wayland
