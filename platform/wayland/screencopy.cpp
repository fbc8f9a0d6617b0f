// 1x1 captures over the wlroots screen-copy protocol (zwlr_screencopy_manager_v1, up to
// version 3): the frame offers its shared-memory buffer, we copy it into a buffer of
// ours of exactly that layout (kept for the next capture while the layout stays), and
// the frame says ready or failed. The cursor is asked to be left out; a compositor that
// draws it in software may still show it (README, "Wayland").
#include <sys/mman.h>
#include <unistd.h>

#include <string_view>

#include "platform/wayland/capturer.h"
#include "platform/wayland/frame_decode.h"
#include "wayland-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace wayland {

namespace {

// A wl_buffer over a memfd of one frame layout, mapped for reading.
class ShmBuffer {
 public:
  ShmBuffer() = default;
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;
  ~ShmBuffer() { release(); }

  // The buffer for `layout`, made anew when the layout changed; null on failure.
  wl_buffer* get(wl_shm* shm, const FrameLayout& layout) {
    if (buffer_ && layout.format == layout_.format && layout.width == layout_.width &&
        layout.height == layout_.height && layout.stride == layout_.stride)
      return buffer_;
    release();
    size_t size = buffer_size(layout);
    if (!shm || !size) return nullptr;
    int fd = memfd_create("tinctra-capture", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(size)) < 0) {
      close(fd);
      return nullptr;
    }
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
      close(fd);
      return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    close(fd);  // the pool holds its own reference, sent with the request
    buffer_ = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(layout.width),
                                        static_cast<int32_t>(layout.height),
                                        static_cast<int32_t>(layout.stride), layout.format);
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory
    map_ = static_cast<uint8_t*>(map);
    size_ = size;
    layout_ = layout;
    return buffer_;
  }
  const uint8_t* data() const { return map_; }
  size_t size() const { return size_; }

 private:
  void release() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (map_) munmap(map_, size_);
    buffer_ = nullptr;
    map_ = nullptr;
    size_ = 0;
  }
  wl_buffer* buffer_ = nullptr;
  uint8_t* map_ = nullptr;
  size_t size_ = 0;
  FrameLayout layout_;
};

class Screencopy final : public Capturer {
 public:
  Screencopy(zwlr_screencopy_manager_v1* manager, uint32_t version)
      : manager_(manager), version_(version) {}
  ~Screencopy() override {
    end_frame();
    zwlr_screencopy_manager_v1_destroy(manager_);
  }

  bool start(wl_shm* shm, wl_output* output, int x, int y) override {
    if (frame_ || !shm || !output) return false;
    shm_ = shm;
    offered_ = false;
    copied_ = false;
    answered_ = false;
    flags_ = 0;
    result_ = CLR_INVALID;
    // No cursor: the pixel under the probe's tip is the screen's, not the cursor's.
    frame_ = zwlr_screencopy_manager_v1_capture_output_region(manager_, 0, output, x, y, 1, 1);
    if (!frame_) return false;
    static const zwlr_screencopy_frame_v1_listener listener = {
        on_buffer, on_flags, on_ready, on_failed, on_damage, on_linux_dmabuf, on_buffer_done,
    };
    zwlr_screencopy_frame_v1_add_listener(frame_, &listener, this);
    return true;
  }
  bool in_flight() const override { return frame_ != nullptr; }
  bool answered() const override { return answered_; }
  COLORREF take() override {
    COLORREF c = answered_ ? result_ : CLR_INVALID;
    end_frame();
    return c;
  }

 private:
  static Screencopy* self(void* data) { return static_cast<Screencopy*>(data); }

  void end_frame() {
    if (frame_) zwlr_screencopy_frame_v1_destroy(frame_);
    frame_ = nullptr;
    answered_ = false;
  }
  void answer(COLORREF c) {
    result_ = c;
    answered_ = true;
  }
  // Every buffer type has been offered: copy into shared memory if that was offered in
  // a layout we take, else there is nothing we can read.
  void copy() {
    if (copied_ || answered_) return;
    wl_buffer* buffer = offered_ ? buffer_.get(shm_, layout_) : nullptr;
    if (!buffer) {
      answer(CLR_INVALID);
      return;
    }
    copied_ = true;
    zwlr_screencopy_frame_v1_copy(frame_, buffer);
  }

  static void on_buffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width,
                        uint32_t height, uint32_t stride) {
    Screencopy* s = self(data);
    if (s->offered_) return;  // one shared-memory offer is all the protocol makes
    s->offered_ = true;
    s->layout_ = {format, width, height, stride};
    // Before version 3 the buffer event is the whole offer.
    if (s->version_ < 3) s->copy();
  }
  static void on_flags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
    self(data)->flags_ = flags;
  }
  static void on_ready(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    Screencopy* s = self(data);
    if (s->answered_) return;
    if (!s->copied_) {  // ready for a copy never asked: nothing in our buffer to read
      s->answer(CLR_INVALID);
      return;
    }
    s->answer(decode(s->layout_, s->flags_, s->buffer_.data(), s->buffer_.size()));
  }
  static void on_failed(void* data, zwlr_screencopy_frame_v1*) { self(data)->answer(CLR_INVALID); }
  static void on_damage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
  static void on_linux_dmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
  static void on_buffer_done(void* data, zwlr_screencopy_frame_v1*) { self(data)->copy(); }

  zwlr_screencopy_manager_v1* manager_;
  uint32_t version_;
  zwlr_screencopy_frame_v1* frame_ = nullptr;
  wl_shm* shm_ = nullptr;
  ShmBuffer buffer_;
  FrameLayout layout_;
  uint32_t flags_ = 0;
  bool offered_ = false, copied_ = false, answered_ = false;
  COLORREF result_ = CLR_INVALID;
};

}  // namespace

std::unique_ptr<Capturer> make_capturer(const char* interface, wl_registry* registry, uint32_t name,
                                        uint32_t version) {
  if (std::string_view(interface) != zwlr_screencopy_manager_v1_interface.name) return nullptr;
  uint32_t v = version < 3 ? version : 3;
  auto* manager = static_cast<zwlr_screencopy_manager_v1*>(
      wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, v));
  if (!manager) return nullptr;
  return std::make_unique<Screencopy>(manager, v);
}

}  // namespace wayland
