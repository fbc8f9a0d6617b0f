// A video source of our own on a private PipeWire: a 64x32 BGRx frame in shared memory
// whose pixel at column c, row r is red 0x40, green 5r, blue 3c, sent ten times a
// second. It prints its node id on stdout once it is there. Modes: "good", or "lying",
// whose chunks claim a stride and size far beyond their memory (what any client feeding
// a node may send).
//   pw_source MODE
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <cstdio>
#include <cstring>

namespace {

// Runs a PipeWire stream as the driver of its graph, all from one main loop. main offers a single
// format and connects; once the format is agreed, on_param answers with the buffers wanted, and
// on_state reports the node when the stream first pauses. From then on a timer tick triggers a
// cycle, which brings on_process to fill and queue one buffer. The callbacks get no user data and
// share the globals instead, so g_stream must be set before the stream connects.
constexpr uint32_t kWidth = 64, kHeight = 32, kStride = kWidth * 4;
bool g_lying = false;
pw_stream* g_stream = nullptr;
bool g_said = false;

void on_process(void*) {
  pw_buffer* b = pw_stream_dequeue_buffer(g_stream);
  // No free buffer: this tick's frame is skipped.
  if (!b) return;
  spa_data& d = b->buffer->datas[0];
  if (d.data && d.maxsize >= kStride * kHeight) {
    auto* p = static_cast<uint8_t*>(d.data);
    for (uint32_t r = 0; r < kHeight; ++r)
      for (uint32_t c = 0; c < kWidth; ++c) {
        // Column 10 of row 2 starts at byte 2 * 256 + 40 = 552 and holds 30, 10, 0x40, 0. The
        // largest values, 3 * 63 = 189 and 5 * 31 = 155, fit a byte.
        uint8_t* px = p + r * kStride + c * 4;
        px[0] = static_cast<uint8_t>(3 * c), px[1] = static_cast<uint8_t>(5 * r), px[2] = 0x40,
        px[3] = 0;
      }
    d.chunk->offset = 0;
    // Only the description lies: the pixels above are written within the real 8192 bytes in both
    // modes.
    d.chunk->stride = g_lying ? (1 << 20) : static_cast<int32_t>(kStride);
    d.chunk->size = g_lying ? 0x7FFFFFF0u : kStride * kHeight;
  }
  // Queued even when left unfilled, or the pool would lose the buffer.
  pw_stream_queue_buffer(g_stream, b);
}

void on_state(void*, pw_stream_state, pw_stream_state state, const char*) {
  // The stream can pause again later; g_said keeps the id to one line.
  if (state == PW_STREAM_STATE_PAUSED && !g_said) {
    g_said = true;
    std::printf("%u\n", pw_stream_get_node_id(g_stream));
    // Into a pipe stdout is block-buffered, so a waiting reader would not see the id without this.
    std::fflush(stdout);
  }
}

void on_param(void*, uint32_t id, const spa_pod* param) {
  // A null param means the format was cleared.
  if (id != SPA_PARAM_Format || !param) return;
  uint8_t space[256];
  spa_pod_builder b = SPA_POD_BUILDER_INIT(space, sizeof space);
  spa_pod_frame f;
  spa_pod_builder_push_object(&b, &f, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
  spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_buffers, 0);
  spa_pod_builder_int(&b, 4);
  spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_blocks, 0);
  spa_pod_builder_int(&b, 1);
  spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_size, 0);
  spa_pod_builder_int(&b, kStride * kHeight);
  spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_stride, 0);
  spa_pod_builder_int(&b, kStride);
  spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_dataType, 0);
  spa_pod_frame choice;
  spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Flags, 0);
  // The data type is a mask of allowed types, hence the shift; memfd alone is allowed.
  spa_pod_builder_int(&b, 1 << SPA_DATA_MemFd);
  spa_pod_builder_pop(&b, &choice);
  const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &f))};
  pw_stream_update_params(g_stream, params, 1);
}

void on_tick(void*, uint64_t) { pw_stream_trigger_process(g_stream); }

}  // namespace

int main(int argc, char** argv) {
  g_lying = argc > 1 && std::strcmp(argv[1], "lying") == 0;
  pw_init(&argc, &argv);
  pw_main_loop* main_loop = pw_main_loop_new(nullptr);
  pw_loop* loop = pw_main_loop_get_loop(main_loop);
  g_stream = pw_stream_new_simple(
      loop, "tinctra-test-source",
      pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                        PW_KEY_MEDIA_CATEGORY, "Source", nullptr),
      [] {
        // Static because the stream keeps the pointer after the lambda returns.
        static pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.process = on_process;
        e.state_changed = on_state;
        e.param_changed = on_param;
        return &e;
      }(),
      nullptr);
  uint8_t space[512];
  spa_pod_builder b = SPA_POD_BUILDER_INIT(space, sizeof space);
  spa_video_info_raw info{};
  info.format = SPA_VIDEO_FORMAT_BGRx;
  info.size = SPA_RECTANGLE(kWidth, kHeight);
  info.framerate = SPA_FRACTION(10, 1);
  const spa_pod* params[] = {spa_format_video_raw_build(&b, SPA_PARAM_EnumFormat, &info)};
  pw_stream_connect(
      g_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
  spa_source* timer = pw_loop_add_timer(loop, on_tick, nullptr);
  // 100 ms, used both as the first delay and as the period.
  timespec interval{0, 100 * 1000 * 1000};
  pw_loop_update_timer(loop, timer, &interval, &interval, false);
  pw_main_loop_run(main_loop);
  return 0;
}
