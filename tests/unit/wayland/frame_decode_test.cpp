// Decoding a captured frame's top-left pixel by the format the compositor offered, and
// the layouts a compositor may not make us allocate or read past.
#include "platform/wayland/frame_decode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using wayland::FrameLayout;

// Little-endian words, as the formats define them.
std::vector<uint8_t> frame(const FrameLayout& l, const std::vector<uint32_t>& words) {
  std::vector<uint8_t> b(static_cast<size_t>(l.stride) * l.height, 0xEE);
  size_t i = 0;
  for (uint32_t row = 0; row < l.height; ++row)
    for (uint32_t col = 0; col < l.width; ++col, ++i) {
      uint32_t w = i < words.size() ? words[i] : 0xDEADBEEF;
      uint8_t* p = b.data() + row * l.stride + col * 4;
      p[0] = w & 0xFF, p[1] = (w >> 8) & 0xFF, p[2] = (w >> 16) & 0xFF, p[3] = w >> 24;
    }
  return b;
}

TEST(FrameDecode, EachFormatGivesRedGreenBlueWhateverTheAlpha) {
  struct Case {
    uint32_t format;
    uint32_t word;
  } cases[] = {
      {wayland::kXrgb8888, 0x00FF0010},  // x R G B
      {wayland::kArgb8888, 0x80FF0010},  // alpha is not what the screen shows
      {wayland::kXbgr8888, 0x001000FF},  // x B G R
      {wayland::kAbgr8888, 0x001000FF},
  };
  for (const Case& c : cases) {
    FrameLayout l{c.format, 1, 1, 4};
    auto b = frame(l, {c.word});
    EXPECT_EQ(wayland::decode(l, 0, b.data(), b.size()), RGB(255, 0, 16)) << std::hex << c.format;
  }
  FrameLayout l{wayland::kXrgb8888, 1, 1, 4};
  auto b = frame(l, {0x00123456});
  EXPECT_EQ(wayland::decode(l, 0, b.data(), b.size()), RGB(0x12, 0x34, 0x56));
}

TEST(FrameDecode, ScaledFramesGiveTheTopLeftPixelAlsoUpsideDown) {
  // A 1x1 region of an output at scale 2: 2 x 2 pixels, rows padded to 16 bytes.
  FrameLayout l{wayland::kXrgb8888, 2, 2, 16};
  auto b = frame(l, {0x00010203, 0x00AAAAAA, 0x00040506, 0x00BBBBBB});
  EXPECT_EQ(wayland::decode(l, 0, b.data(), b.size()), RGB(1, 2, 3));
  // Y_INVERT: the region's top row is the buffer's last.
  EXPECT_EQ(wayland::decode(l, wayland::kFlagYInvert, b.data(), b.size()), RGB(4, 5, 6));
  // Other flag bits change nothing.
  EXPECT_EQ(wayland::decode(l, 0x6, b.data(), b.size()), RGB(1, 2, 3));
}

TEST(FrameDecode, OtherFormatsAndHostileLayoutsGiveNoColour) {
  auto bytes = std::vector<uint8_t>(1 << 20, 0);
  struct Case {
    const char* what;
    FrameLayout layout;
    size_t size;
  } cases[] = {
      {"RGB565", {0x36314752, 1, 1, 4}, 4},
      {"XRGB2101010", {0x30335258, 1, 1, 4}, 4},
      {"zero width", {wayland::kXrgb8888, 0, 1, 4}, 4},
      {"zero height", {wayland::kXrgb8888, 1, 0, 4}, 4},
      {"stride below a row", {wayland::kXrgb8888, 2, 1, 4}, 8},
      {"stride not of whole pixels", {wayland::kXrgb8888, 1, 1, 6}, 6},
      {"larger than a scaled 1x1 region", {wayland::kXrgb8888, 17, 1, 68}, 68},
      {"huge", {wayland::kXrgb8888, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFC}, bytes.size()},
      {"huge stride", {wayland::kXrgb8888, 1, 2, 1u << 20}, bytes.size()},
      {"buffer shorter than the layout", {wayland::kXrgb8888, 2, 2, 8}, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wayland::decode(c.layout, 0, bytes.data(), c.size), CLR_INVALID) << c.what;
    EXPECT_EQ(wayland::decode(c.layout, wayland::kFlagYInvert, bytes.data(), c.size), CLR_INVALID)
        << c.what;
  }
  EXPECT_EQ(wayland::buffer_size({wayland::kXrgb8888, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFC}), 0u);
  EXPECT_EQ(wayland::buffer_size({wayland::kXbgr8888, 16, 16, 64}), 1024u);
  EXPECT_EQ(wayland::decode({wayland::kXrgb8888, 1, 1, 4}, 0, nullptr, 4), CLR_INVALID);
}

}  // namespace
