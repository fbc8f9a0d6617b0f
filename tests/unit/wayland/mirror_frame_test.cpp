// Where a point of the layout falls in a streamed monitor's frame (scale 1 and 2, a
// monitor placed off the origin, the edges), the colours of the formats taken, and the
// frames a hostile stream may send: every one of them gives no colour, never a read
// outside the buffer (the buffers are exactly as large as they claim, so the
// sanitizers see any stray read).
#include "platform/wayland/mirror_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using wayland::FrameShape;
using wayland::StreamPlace;

// A frame whose every pixel holds its own column and row, in BGRx: B = column, G = row.
struct Frame {
  FrameShape shape;
  std::vector<uint8_t> bytes;
};
Frame make_frame(uint32_t width, uint32_t height, int32_t stride, uint32_t offset = 0) {
  Frame f;
  f.shape = {wayland::kVideoBGRx,
             width,
             height,
             stride,
             offset,
             static_cast<uint32_t>(stride) * height,
             0};
  f.bytes.assign(offset + f.shape.size, 0xEE);
  for (uint32_t r = 0; r < height; ++r)
    for (uint32_t c = 0; c < width; ++c) {
      uint8_t* p = f.bytes.data() + offset + r * static_cast<uint32_t>(stride) + c * 4;
      p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(r), p[2] = 7, p[3] = 0;
    }
  f.shape.mapped = f.bytes.size();
  return f;
}

TEST(MirrorFrame, PointsMapByTheFrameSizeAgainstThePlaceAtScaleOneAndTwo) {
  struct Case {
    const char* what;
    StreamPlace place;
    uint32_t width, height;  // the frame's
    int32_t x, y;
    bool on;
    uint32_t column, row;
  } cases[] = {
      {"scale 1, origin", {0, 0, 200, 100}, 200, 100, 0, 0, true, 0, 0},
      {"scale 1, last pixel", {0, 0, 200, 100}, 200, 100, 199, 99, true, 199, 99},
      {"scale 1, right edge is off", {0, 0, 200, 100}, 200, 100, 200, 5, false, 0, 0},
      {"scale 1, bottom edge is off", {0, 0, 200, 100}, 200, 100, 5, 100, false, 0, 0},
      {"scale 2", {0, 0, 100, 50}, 200, 100, 3, 7, true, 6, 14},
      {"scale 2, last logical pixel", {0, 0, 100, 50}, 200, 100, 99, 49, true, 198, 98},
      {"second monitor on the right", {100, 0, 100, 50}, 200, 100, 150, 10, true, 100, 20},
      {"left of it is off", {100, 0, 100, 50}, 200, 100, 99, 10, false, 0, 0},
      {"monitor left of the origin", {-100, -20, 100, 50}, 100, 50, -1, -20, true, 99, 0},
      {"a frame smaller than the place: floor", {0, 0, 200, 100}, 100, 50, 199, 99, true, 99, 49},
      {"scale 1.5", {0, 0, 100, 100}, 150, 150, 3, 1, true, 4, 1},
  };
  for (const Case& c : cases) {
    Frame f = make_frame(c.width, c.height, static_cast<int32_t>(c.width * 4));
    uint32_t column = 0, row = 0;
    EXPECT_EQ(wayland::frame_cell(c.place, f.shape, c.x, c.y, &column, &row), c.on) << c.what;
    if (!c.on) {
      EXPECT_EQ(wayland::frame_pixel(c.place, f.shape, f.bytes.data(), c.x, c.y), CLR_INVALID)
          << c.what;
      continue;
    }
    EXPECT_EQ(column, c.column) << c.what;
    EXPECT_EQ(row, c.row) << c.what;
    EXPECT_EQ(wayland::frame_pixel(c.place, f.shape, f.bytes.data(), c.x, c.y),
              RGB(7, c.row & 0xFF, c.column & 0xFF))
        << c.what;
  }
}

TEST(MirrorFrame, EachFormatGivesRedGreenBlueAndPaddedRowsAndOffsetsAreHonoured) {
  const uint8_t pixel[4] = {0x10, 0x20, 0x30, 0x40};
  struct Case {
    uint32_t format;
    COLORREF want;
  } cases[] = {
      {wayland::kVideoRGBx, RGB(0x10, 0x20, 0x30)},
      {wayland::kVideoRGBA, RGB(0x10, 0x20, 0x30)},
      {wayland::kVideoBGRx, RGB(0x30, 0x20, 0x10)},
      {wayland::kVideoBGRA, RGB(0x30, 0x20, 0x10)},
      {wayland::kVideoxRGB, RGB(0x20, 0x30, 0x40)},
      {wayland::kVideoARGB, RGB(0x20, 0x30, 0x40)},
      {wayland::kVideoxBGR, RGB(0x40, 0x30, 0x20)},
      {wayland::kVideoABGR, RGB(0x40, 0x30, 0x20)},
      {2 /* I420 */, CLR_INVALID},
      {0, CLR_INVALID},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wayland::decode_video_pixel(c.format, pixel), c.want) << c.format;

  // Rows padded to 64 bytes, the chunk 12 bytes into the memory.
  Frame f = make_frame(10, 4, 64, 12);
  StreamPlace place{0, 0, 10, 4};
  EXPECT_EQ(wayland::frame_pixel(place, f.shape, f.bytes.data(), 9, 3), RGB(7, 3, 9));
}

TEST(MirrorFrame, HostileFramesGiveNoColourAndNoReadOutsideTheBuffer) {
  StreamPlace place{0, 0, 16, 16};
  struct Case {
    const char* what;
    void (*lie)(FrameShape*);
  } cases[] = {
      {"no width", [](FrameShape* f) { f->width = 0; }},
      {"no height", [](FrameShape* f) { f->height = 0; }},
      {"a side beyond any monitor's", [](FrameShape* f) { f->width = wayland::kMaxFrameSide + 1; }},
      {"stride shorter than a row", [](FrameShape* f) { f->stride = 60; }},
      {"negative stride", [](FrameShape* f) { f->stride = -64; }},
      {"zero stride", [](FrameShape* f) { f->stride = 0; }},
      {"chunk one byte short of its rows", [](FrameShape* f) { f->size -= 1; }},
      {"chunk larger than the memory", [](FrameShape* f) { f->size += 1; }},
      {"offset pushes the chunk past the memory", [](FrameShape* f) { f->offset = 4; }},
      {"offset near 4 GiB", [](FrameShape* f) { f->offset = 0xFFFFFFF0u; }},
      {"memory smaller than it claims", [](FrameShape* f) { f->mapped -= 4; }},
      {"a stride far beyond the chunk", [](FrameShape* f) { f->stride = 0x7FFFFFFF; }},
      {"height that overflows 32 bits with the stride",
       [](FrameShape* f) { f->height = wayland::kMaxFrameSide, f->stride = 1 << 20; }},
      {"format not decoded",
       [](FrameShape* f) {
         f->format = 4; /* YUY2 */
       }},
  };
  for (const Case& c : cases) {
    Frame f = make_frame(16, 16, 64);
    // An exact copy on the heap, so that a read one byte past the end is seen.
    std::vector<uint8_t> exact(f.bytes);
    c.lie(&f.shape);
    for (int32_t p : {0, 15})
      EXPECT_EQ(wayland::frame_pixel(place, f.shape, exact.data(), p, p), CLR_INVALID) << c.what;
  }
  // A place that cannot be a monitor's, and no memory at all.
  Frame f = make_frame(16, 16, 64);
  for (StreamPlace bad : {StreamPlace{0, 0, 0, 16}, StreamPlace{0, 0, 16, -1},
                          StreamPlace{0, 0, 1 << 20, 16}, StreamPlace{1 << 30, 0, 16, 16}})
    EXPECT_EQ(wayland::frame_pixel(bad, f.shape, f.bytes.data(), 0, 0), CLR_INVALID);
  EXPECT_EQ(wayland::frame_pixel(place, f.shape, nullptr, 0, 0), CLR_INVALID);
  // And the honest frame reads.
  EXPECT_EQ(wayland::frame_pixel(place, f.shape, f.bytes.data(), 15, 15), RGB(7, 15, 15));
}

}  // namespace
