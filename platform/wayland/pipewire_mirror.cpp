// The mirror over PipeWire: one stream per monitor the screen-cast portal granted, on
// the PipeWire connection it opened for us. libpipewire-0.3 is loaded with dlopen on
// the first grant, as libdbus is: a run that never needs the compositor's pixels maps
// neither it nor its plugins. Its main loop is ours: its fd is polled by the message
// pump and iterated without waiting, so every callback runs on the program's thread
// (no thread loop, no real-time processing). libpipewire starts a data thread of its
// own when the context is made; it runs none of our code.
//
// Each stream keeps the newest buffer it was given and hands the older ones back at
// once; a pixel is read from that buffer's memory, mapping only the page that holds it
// and only for the read (a frame in shared memory, MemFd or MemPtr: DMA-BUFs are not
// asked for). Every size, stride, offset and format is checked against the buffer
// (mirror_frame.h) before anything is read, as any client may feed a PipeWire node.
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/wayland/mirror_frame.h"
#include "platform/wayland/screen_capture.h"

// PipeWire's and SPA's public headers, for the types, the inline helpers and the
// macros over a loop's public interface; the library itself is never linked.
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

namespace wayland {

namespace {

#define TINCTRA_PW_FUNCTIONS(X) \
  X(pw_init)                    \
  X(pw_loop_new)                \
  X(pw_loop_destroy)            \
  X(pw_context_new)             \
  X(pw_context_destroy)         \
  X(pw_context_connect_fd)      \
  X(pw_core_disconnect)         \
  X(pw_properties_new)          \
  X(pw_stream_new)              \
  X(pw_stream_add_listener)     \
  X(pw_stream_connect)          \
  X(pw_stream_update_params)    \
  X(pw_stream_set_active)       \
  X(pw_stream_dequeue_buffer)   \
  X(pw_stream_queue_buffer)     \
  X(pw_stream_destroy)

struct PwLibrary {
#define TINCTRA_PW_MEMBER(f) decltype(&::f) f = nullptr;
  TINCTRA_PW_FUNCTIONS(TINCTRA_PW_MEMBER)
#undef TINCTRA_PW_MEMBER
};

const PwLibrary* pw_library() {
  static bool tried = false;
  static PwLibrary table;
  static bool ok = false;
  if (tried) return ok ? &table : nullptr;
  tried = true;
  void* handle = dlopen("libpipewire-0.3.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  ok = true;
#define TINCTRA_PW_LOAD(f)                                       \
  table.f = reinterpret_cast<decltype(&::f)>(dlsym(handle, #f)); \
  if (!table.f) ok = false;
  TINCTRA_PW_FUNCTIONS(TINCTRA_PW_LOAD)
#undef TINCTRA_PW_LOAD
  if (ok) table.pw_init(nullptr, nullptr);
  // Loaded for good: its data thread and plugins stay for the run.
  return ok ? &table : nullptr;
}

const PwLibrary* P = nullptr;

// The formats taken, in the order of preference, and the frame rate asked for: the
// tick's.
constexpr uint32_t kFormats[] = {
    SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA,
    SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR};
static_assert(uint32_t{SPA_VIDEO_FORMAT_RGBx} == kVideoRGBx &&
                  uint32_t{SPA_VIDEO_FORMAT_BGRx} == kVideoBGRx &&
                  uint32_t{SPA_VIDEO_FORMAT_xRGB} == kVideoxRGB &&
                  uint32_t{SPA_VIDEO_FORMAT_xBGR} == kVideoxBGR &&
                  uint32_t{SPA_VIDEO_FORMAT_RGBA} == kVideoRGBA &&
                  uint32_t{SPA_VIDEO_FORMAT_BGRA} == kVideoBGRA &&
                  uint32_t{SPA_VIDEO_FORMAT_ARGB} == kVideoARGB &&
                  uint32_t{SPA_VIDEO_FORMAT_ABGR} == kVideoABGR,
              "the decoded formats are PipeWire's");
constexpr uint32_t kFps = 10;

// The format we take: raw video in one of kFormats, any size, at most kFps.
const spa_pod* format_param(spa_pod_builder* b) {
  spa_pod_frame object, choice;
  spa_pod_builder_push_object(b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
  spa_pod_builder_prop(b, SPA_FORMAT_mediaType, 0);
  spa_pod_builder_id(b, SPA_MEDIA_TYPE_video);
  spa_pod_builder_prop(b, SPA_FORMAT_mediaSubtype, 0);
  spa_pod_builder_id(b, SPA_MEDIA_SUBTYPE_raw);
  spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_format, 0);
  spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Enum, 0);
  spa_pod_builder_id(b, kFormats[0]);  // the default
  for (uint32_t f : kFormats) spa_pod_builder_id(b, f);
  spa_pod_builder_pop(b, &choice);
  spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_size, 0);
  spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Range, 0);
  spa_pod_builder_rectangle(b, 1280, 720);
  spa_pod_builder_rectangle(b, 1, 1);
  spa_pod_builder_rectangle(b, kMaxFrameSide, kMaxFrameSide);
  spa_pod_builder_pop(b, &choice);
  // Any rate, a variable one (0/1: frames when the screen changes) included, and never
  // more frames than the tick's where the source takes a most (as compositors do).
  spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_framerate, 0);
  spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Range, 0);
  spa_pod_builder_fraction(b, kFps, 1);
  spa_pod_builder_fraction(b, 0, 1);
  spa_pod_builder_fraction(b, 1000, 1);
  spa_pod_builder_pop(b, &choice);
  spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_maxFramerate, 0);
  spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Range, 0);
  spa_pod_builder_fraction(b, kFps, 1);
  spa_pod_builder_fraction(b, 1, 1);
  spa_pod_builder_fraction(b, kFps, 1);
  spa_pod_builder_pop(b, &choice);
  return static_cast<const spa_pod*>(spa_pod_builder_pop(b, &object));
}

// The buffers we take, once the format is known: shared memory only.
const spa_pod* buffers_param(spa_pod_builder* b) {
  spa_pod_frame object, choice;
  spa_pod_builder_push_object(b, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
  spa_pod_builder_prop(b, SPA_PARAM_BUFFERS_dataType, 0);
  spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Flags, 0);
  spa_pod_builder_int(b, (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr));
  spa_pod_builder_pop(b, &choice);
  return static_cast<const spa_pod*>(spa_pod_builder_pop(b, &object));
}

class PipeWireMirror;

struct Stream {
  PipeWireMirror* owner = nullptr;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  StreamPlace place;
  bool placed = false;
  bool failed = false;
  uint32_t format = 0, width = 0, height = 0;  // negotiated
  pw_buffer* held = nullptr;                   // the newest frame, ours until replaced
};

class PipeWireMirror final : public Mirror {
 public:
  PipeWireMirror() = default;
  ~PipeWireMirror() override {
    for (auto& s : streams_) {
      if (s->held) P->pw_stream_queue_buffer(s->stream, s->held);
      spa_hook_remove(&s->listener);
      P->pw_stream_destroy(s->stream);
    }
    if (core_) P->pw_core_disconnect(core_);
    if (context_) P->pw_context_destroy(context_);
    if (loop_) P->pw_loop_destroy(loop_);
  }

  bool open(int fd, const std::vector<CastPlace>& monitors) {
    loop_ = P->pw_loop_new(nullptr);
    if (!loop_) {
      ::close(fd);
      return false;
    }
    context_ = P->pw_context_new(loop_, nullptr, 0);
    if (!context_) {
      ::close(fd);
      return false;
    }
    core_ = P->pw_context_connect_fd(context_, fd, nullptr, 0);  // takes fd, also on failure
    if (!core_) return false;
    for (const CastPlace& m : monitors) {
      if (streams_.size() >= 16) break;
      auto s = std::make_unique<Stream>();
      s->owner = this;
      s->placed = m.placed;
      s->place = {m.x, m.y, m.width, m.height};
      pw_properties* props = P->pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                  "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr);
      s->stream = P->pw_stream_new(core_, "tinctra", props);
      if (!s->stream) continue;
      P->pw_stream_add_listener(s->stream, &s->listener, &events(), s.get());
      uint8_t space[1024];
      spa_pod_builder b = SPA_POD_BUILDER_INIT(space, sizeof space);
      const spa_pod* params[] = {format_param(&b)};
      // Inactive until frames are wanted: nothing is rendered for us before a probe.
      if (P->pw_stream_connect(
              s->stream, PW_DIRECTION_INPUT, m.node,
              static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_INACTIVE),
              params, 1) < 0) {
        spa_hook_remove(&s->listener);
        P->pw_stream_destroy(s->stream);
        continue;
      }
      streams_.push_back(std::move(s));
    }
    return !streams_.empty();
  }

  void want_frames(bool yes) override {
    if (yes == active_) return;
    active_ = yes;
    for (auto& s : streams_) {
      if (!yes) drop_frame(s.get());  // never used after the resume
      if (!s->failed) P->pw_stream_set_active(s->stream, yes);
    }
    dispatch();  // the requests go out now
  }

  bool has_frame() const override {
    for (auto& s : streams_)
      if (s->held) return true;
    return false;
  }

  COLORREF pixel(int x, int y) override {
    for (auto& s : streams_) {
      if (!s->placed || !s->held || x < s->place.x || y < s->place.y ||
          int64_t{x} >= int64_t{s->place.x} + s->place.width ||
          int64_t{y} >= int64_t{s->place.y} + s->place.height)
        continue;
      return read(s.get(), x, y);
    }
    return CLR_INVALID;  // on no streamed monitor, or no frame of it yet
  }

  bool alive() const override {
    for (auto& s : streams_)
      if (!s->failed) return true;
    return false;
  }

  int fd() const override { return loop_ ? pw_loop_get_fd(loop_) : -1; }

  void dispatch() override {
    if (!loop_) return;
    pw_loop_enter(loop_);
    pw_loop_iterate(loop_, 0);  // never waits: the pump's poll() did
    pw_loop_leave(loop_);
  }

 private:
  static const pw_stream_events& events() {
    static const pw_stream_events e = [] {
      pw_stream_events v{};
      v.version = PW_VERSION_STREAM_EVENTS;
      v.state_changed = on_state;
      v.param_changed = on_param;
      v.remove_buffer = on_remove_buffer;
      v.process = on_process;
      return v;
    }();
    return e;
  }

  static void drop_frame(Stream* s) {
    if (s->held) P->pw_stream_queue_buffer(s->stream, s->held);
    s->held = nullptr;
  }

  static void on_state(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto* s = static_cast<Stream*>(data);
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
      drop_frame(s);
      s->failed = true;
    }
  }

  static void on_param(void* data, uint32_t id, const spa_pod* param) {
    auto* s = static_cast<Stream*>(data);
    if (id != SPA_PARAM_Format || !param) return;
    drop_frame(s);
    spa_video_info_raw info{};
    uint32_t media_type = 0, media_subtype = 0;
    if (spa_format_parse(param, &media_type, &media_subtype) < 0 ||
        media_type != SPA_MEDIA_TYPE_video || media_subtype != SPA_MEDIA_SUBTYPE_raw ||
        spa_format_video_raw_parse(param, &info) < 0) {
      s->format = s->width = s->height = 0;
      return;
    }
    s->format = info.format;
    s->width = info.size.width;
    s->height = info.size.height;
    uint8_t space[256];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(space, sizeof space);
    const spa_pod* params[] = {buffers_param(&b)};
    P->pw_stream_update_params(s->stream, params, 1);
  }

  static void on_remove_buffer(void* data, pw_buffer* buffer) {
    auto* s = static_cast<Stream*>(data);
    if (s->held == buffer) s->held = nullptr;  // no longer ours to queue
  }

  // The newest buffer is kept, every older one handed back; an empty or corrupted one
  // leaves the frame before it standing.
  static void on_process(void* data) {
    auto* s = static_cast<Stream*>(data);
    for (int n = 0; n < 64; ++n) {
      pw_buffer* b = P->pw_stream_dequeue_buffer(s->stream);
      if (!b) break;
      const spa_buffer* sb = b->buffer;
      bool usable = s->owner->active_ && sb && sb->n_datas >= 1 && sb->datas &&
                    sb->datas[0].chunk && sb->datas[0].chunk->size > 0 &&
                    !(sb->datas[0].chunk->flags & SPA_CHUNK_FLAG_CORRUPTED);
      if (!usable) {
        P->pw_stream_queue_buffer(s->stream, b);
        continue;
      }
      drop_frame(s);
      s->held = b;
    }
  }

  // The pixel at (x, y) of the stream's held frame, every field checked first.
  static COLORREF read(Stream* s, int x, int y) {
    const spa_buffer* sb = s->held->buffer;
    const spa_data& d = sb->datas[0];
    FrameShape f;
    f.format = s->format;
    f.width = s->width;
    f.height = s->height;
    f.stride = d.chunk->stride;
    f.offset = d.chunk->offset;
    f.size = d.chunk->size;
    f.mapped = d.maxsize;
    size_t at;
    if (!frame_byte(s->place, f, x, y, &at)) return CLR_INVALID;
    if (d.type == SPA_DATA_MemPtr) {
      if (!d.data) return CLR_INVALID;
      return decode_video_pixel(f.format, static_cast<const uint8_t*>(d.data) + at);
    }
    if (d.type != SPA_DATA_MemFd || d.fd < 0) return CLR_INVALID;
    // Only the page that holds the pixel, only for the read. The memory's own offset
    // (mapoffset) comes first; a pixel never spans pages, as `at` is a multiple of 4
    // whenever the stride and the offset are, and is checked when they are not.
    uint64_t in_file = uint64_t{d.mapoffset} + at;
    long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) return CLR_INVALID;
    uint64_t start = in_file - in_file % static_cast<uint64_t>(page);
    size_t within = static_cast<size_t>(in_file - start);
    size_t length = within + 4 > static_cast<size_t>(page) ? 2 * static_cast<size_t>(page)
                                                           : static_cast<size_t>(page);
    // A file shorter than the pixel's place would fault on reading: its size is checked.
    struct stat st {};
    if (fstat(static_cast<int>(d.fd), &st) < 0 || st.st_size < 0 ||
        static_cast<uint64_t>(st.st_size) < in_file + 4)
      return CLR_INVALID;
    void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, static_cast<int>(d.fd),
                     static_cast<off_t>(start));
    if (map == MAP_FAILED) return CLR_INVALID;
    COLORREF c = decode_video_pixel(f.format, static_cast<const uint8_t*>(map) + within);
    munmap(map, length);
    return c;
  }

  pw_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  std::vector<std::unique_ptr<Stream>> streams_;
  bool active_ = false;
};

}  // namespace

std::unique_ptr<Mirror> make_stream_mirror(int pipewire_fd,
                                           const std::vector<CastPlace>& monitors) {
  if (!P) P = pw_library();
  if (!P) {
    ::close(pipewire_fd);
    return nullptr;
  }
  auto m = std::make_unique<PipeWireMirror>();
  if (!m->open(pipewire_fd, monitors)) return nullptr;
  return m;
}

}  // namespace wayland
