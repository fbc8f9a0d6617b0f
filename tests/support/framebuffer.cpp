// Reading Xvfb's framebuffer file (see framebuffer.h). The file is an XWD image: a
// header of 25 32-bit fields in the writer's byte order, the window name, the colour
// table, then the pixel rows.
#include "support/framebuffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace support {

namespace {

uint32_t swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

// A channel's 8-bit value from a pixel and the channel's mask.
int channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  unsigned long max = mask >> shift;
  return static_cast<int>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

}  // namespace

Framebuffer::Framebuffer(const std::string& path) : path_(path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  uint32_t h[25];
  const bool read_all = pread(fd, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
  close(fd);
  if (!read_all) return;
  // The header size is small in the right byte order.
  if (h[0] > 0xffff)
    for (uint32_t& v : h) v = swap32(v);
  enum {
    kHeaderSize = 0,
    kWidth = 4,
    kHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRed = 14,
    kGreen = 15,
    kBlue = 16,
    kColours = 19
  };
  width_ = static_cast<int>(h[kWidth]);
  height_ = static_cast<int>(h[kHeight]);
  bits_per_pixel_ = static_cast<int>(h[kBitsPerPixel]);
  bytes_per_line_ = h[kBytesPerLine];
  lsb_first_ = h[kByteOrder] == 0;
  masks_[0] = h[kRed];
  masks_[1] = h[kGreen];
  masks_[2] = h[kBlue];
  offset_ = static_cast<long>(h[kHeaderSize]) + 12L * static_cast<long>(h[kColours]);
  ok_ = width_ > 0 && height_ > 0 &&
        (bits_per_pixel_ == 16 || bits_per_pixel_ == 24 || bits_per_pixel_ == 32);
}

Rgb Framebuffer::At(int x, int y) const {
  if (!ok_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Rgb{-1, -1, -1};
  const int bytes = bits_per_pixel_ / 8;
  unsigned char b[4] = {0, 0, 0, 0};
  int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Rgb{-1, -1, -1};
  const bool got = pread(fd, b, static_cast<size_t>(bytes),
                         offset_ + y * bytes_per_line_ + static_cast<long>(x) * bytes) == bytes;
  close(fd);
  if (!got) return Rgb{-1, -1, -1};
  unsigned long pixel = 0;
  for (int i = 0; i < bytes; ++i)
    pixel |= static_cast<unsigned long>(b[lsb_first_ ? i : bytes - 1 - i]) << (8 * i);
  return Rgb{channel(pixel, masks_[0]), channel(pixel, masks_[1]), channel(pixel, masks_[2])};
}

std::string FramebufferPath() {
  const char* dir = std::getenv("E2E_FBDIR");
  return std::string(dir ? dir : ".") + "/Xvfb_screen0";
}

}  // namespace support
