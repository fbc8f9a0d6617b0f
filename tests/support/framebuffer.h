// What the screen shows, read from the X server's framebuffer itself: Xvfb started with
// -fbdir keeps the screen's memory in an XWD file there (Xvfb_screen0), which this
// reads directly, beside the X protocol. That is the truth a reading is checked against
// under a compositing manager, whose blending no window's contents show. Xvfb draws its
// cursor into that memory: move the pointer away before reading a point.
#pragma once

#include <string>

#include "support/screen.h"

namespace support {

class Framebuffer {
 public:
  explicit Framebuffer(const std::string& path);
  bool ok() const { return ok_; }
  // The pixel at root (x, y) now; {-1, -1, -1} outside the screen or on a failed read.
  Rgb At(int x, int y) const;

 private:
  std::string path_;
  bool ok_ = false;
  long offset_ = 0;  // of the image data
  long bytes_per_line_ = 0;
  int width_ = 0, height_ = 0, bits_per_pixel_ = 0;
  bool lsb_first_ = true;
  unsigned long masks_[3] = {0, 0, 0};
};

// The framebuffer file of this test's Xvfb: $E2E_FBDIR/Xvfb_screen0.
std::string FramebufferPath();

}  // namespace support
