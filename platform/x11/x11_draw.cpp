// Drawing primitives and the pixel read over Xlib; see x11_draw.h. Fills go through a
// GC of their colour, from a few kept for the colours in use (a tick's fills of the
// face, the bars and the swatch then change no GC state but the swatch's new colour);
// other drawing goes through one GC whose state is changed only when it differs.
#include "platform/x11/x11_draw.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/x11/backend.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_draw_send.h"
#include "platform/x11/x11_frame.h"
#include "platform/x11/x11_io.h"
#include "platform/x11/x11_reply.h"

namespace x11::send {
unsigned long g_drawings = 0;  // drawing requests made
}  // namespace x11::send

namespace x11::draw {

namespace {

// Colours kept allocated at once on a colormapped visual: the dialog's dozen and room for
// the colours a probe shows.
constexpr size_t kColormapCache = 64;

struct State {
  Display* dpy = nullptr;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 0;
  gdi::PixelFormat format;
  GC gc = nullptr;
  int function = GXcopy;
  bool clipped = false;
  RECT clip{};
  int line_width = 0;
  // The cells allocated to draw with on a visual that is not true colour, by colour.
  struct Cell {
    unsigned long pixel;
    unsigned long used;  // draws counted when last used
  };
  std::unordered_map<unsigned long, Cell> colormap_pixels;
  unsigned long draws = 0;
  // The components the server reports for each level of a true-colour visual, by
  // visual id; null where it gave none (the masks are scaled then).
  std::unordered_map<uint32_t, std::unique_ptr<gdi::ChannelLevels>> levels;
  bool default_levels_asked = false;
  // The GCs of fills, each of one pixel value, the one used longest ago given the next
  // new colour.
  struct FillGc {
    GC gc;
    unsigned long pixel;
    unsigned long used;
  };
  std::vector<FillGc> fill_gcs;
  unsigned long fills = 0;
};

constexpr size_t kFillGcs = 8;

State* state() {
  static State* s = [] {
    auto* st = new State;  // lives as long as the process: X resources go with it
    st->dpy = x11::display();
    if (!st->dpy) return st;
    int scr = x11::screen();
    st->root = RootWindow(st->dpy, scr);
    st->visual = DefaultVisual(st->dpy, scr);
    st->depth = DefaultDepth(st->dpy, scr);
    if (st->visual->c_class == TrueColor || st->visual->c_class == DirectColor) {
      st->format.red_mask = st->visual->red_mask;
      st->format.green_mask = st->visual->green_mask;
      st->format.blue_mask = st->visual->blue_mask;
    }
    XGCValues values;
    values.graphics_exposures = False;
    st->gc = XCreateGC(st->dpy, st->root, GCGraphicsExposures, &values);
    return st;
  }();
  return s->dpy ? s : nullptr;
}

bool intersect(const RECT& a, const RECT& b, RECT* out) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  return out->left < out->right && out->top < out->bottom;
}

bool inside(const RECT& r, long x, long y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void set_function(State* s, int function) {
  if (s->function == function) return;
  XSetFunction(s->dpy, s->gc, function);
  s->function = function;
}

void set_clip(State* s, const RECT* clip) {
  if (!clip) {
    if (s->clipped) XSetClipMask(s->dpy, s->gc, None);
    s->clipped = false;
    return;
  }
  if (s->clipped && s->clip.left == clip->left && s->clip.top == clip->top &&
      s->clip.right == clip->right && s->clip.bottom == clip->bottom)
    return;
  XRectangle r;
  r.x = static_cast<short>(clip->left);
  r.y = static_cast<short>(clip->top);
  r.width = static_cast<unsigned short>(std::max<long>(0, clip->right - clip->left));
  r.height = static_cast<unsigned short>(std::max<long>(0, clip->bottom - clip->top));
  XSetClipRectangles(s->dpy, s->gc, 0, 0, &r, 1, YXBanded);
  s->clipped = true;
  s->clip = *clip;
}

// The cell nearest to `color` among those the colormap holds now, for a colormap
// that has no free cell left: any program may have filled it.
unsigned long nearest_cell(State* s, Colormap cmap, COLORREF color) {
  int cells = s->visual->map_entries;
  if (cells <= 0 || cells > 4096) return BlackPixel(s->dpy, x11::screen());
  std::vector<XColor> all(static_cast<size_t>(cells));
  for (int i = 0; i < cells; ++i) all[static_cast<size_t>(i)].pixel = static_cast<unsigned long>(i);
  {
    x11::ErrorTrap trap;
    XQueryColors(s->dpy, cmap, all.data(), cells);
    if (!trap.ok()) return BlackPixel(s->dpy, x11::screen());
  }
  long best = -1;
  unsigned long pixel = BlackPixel(s->dpy, x11::screen());
  for (const XColor& xc : all) {
    long dr = (xc.red >> 8) - GetRValue(color), dg = (xc.green >> 8) - GetGValue(color),
         db = (xc.blue >> 8) - GetBValue(color);
    long d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < best) {
      best = d;
      pixel = xc.pixel;
    }
  }
  return pixel;
}

unsigned long pixel_for(State* s, COLORREF color) {
  if (s->format.valid()) return gdi::pixel_from_color(color, s->format);
  // A colormapped visual: a shared read-only cell of the colour, allocated once per
  // value (no program can change it) and freed again when many others came after it,
  // so that a probe's ever-new swatch colours do not fill the colormap; when it is
  // full, the nearest cell it holds.
  unsigned long key = color & 0xFFFFFF;
  ++s->draws;
  auto it = s->colormap_pixels.find(key);
  if (it != s->colormap_pixels.end()) {
    it->second.used = s->draws;
    return it->second.pixel;
  }
  Colormap cmap = DefaultColormap(s->dpy, x11::screen());
  if (s->colormap_pixels.size() >= kColormapCache) {
    auto oldest = s->colormap_pixels.begin();
    for (auto i = s->colormap_pixels.begin(); i != s->colormap_pixels.end(); ++i)
      if (i->second.used < oldest->second.used) oldest = i;
    XFreeColors(s->dpy, cmap, &oldest->second.pixel, 1, 0);
    s->colormap_pixels.erase(oldest);
  }
  XColor xc{};
  xc.red = static_cast<unsigned short>(GetRValue(color) * 257);
  xc.green = static_cast<unsigned short>(GetGValue(color) * 257);
  xc.blue = static_cast<unsigned short>(GetBValue(color) * 257);
  xc.flags = DoRed | DoGreen | DoBlue;
  // Another program's cell is never kept: it may change, and a cell may come free.
  if (!XAllocColor(s->dpy, cmap, &xc)) return nearest_cell(s, cmap, color);
  s->colormap_pixels[key] = State::Cell{xc.pixel, s->draws};
  return xc.pixel;
}

void set_foreground(State* s, COLORREF color) {
  XSetForeground(s->dpy, s->gc, pixel_for(s, color));  // Xlib skips an unchanged value
}

GC fill_gc(State* s, COLORREF color) {
  const unsigned long pixel = pixel_for(s, color);
  ++s->fills;
  State::FillGc* oldest = nullptr;
  for (State::FillGc& f : s->fill_gcs) {
    if (f.pixel == pixel) {
      f.used = s->fills;
      return f.gc;
    }
    if (!oldest || f.used < oldest->used) oldest = &f;
  }
  if (s->fill_gcs.size() < kFillGcs) {
    XGCValues values;
    values.graphics_exposures = False;
    values.foreground = pixel;
    GC gc = XCreateGC(s->dpy, s->root, GCGraphicsExposures | GCForeground, &values);
    s->fill_gcs.push_back({gc, pixel, s->fills});
    return gc;
  }
  XSetForeground(s->dpy, oldest->gc, pixel);
  oldest->pixel = pixel;
  oldest->used = s->fills;
  return oldest->gc;
}

}  // namespace

bool available() { return state() != nullptr; }
unsigned long root_drawable() { return state() ? state()->root : 0; }
int depth() { return state() ? state()->depth : 24; }

namespace {

// Levels a channel may have for its table: 10 bits, as on a depth-30 screen. A visual
// with more is scaled; so are visuals past the first few (a server may list many).
constexpr unsigned long kMaxLevels = 1024;
constexpr size_t kMaxVisualTables = 16;

// The component the server reports for every level of each channel of a true-colour
// visual, asked once per visual with one QueryColors of every level: scaling a level
// (5 or 6 bits on depth 16, 10 on depth 30) to 8 bits by rounding is one off where the
// server replicates the high bits, for 10 of the 64 green levels of depth 16. The
// default visual's colormap is asked; another visual's through a colormap made for the
// question and freed at once. Null when the server answers nothing usable.
const gdi::ChannelLevels* levels_of(State* s, uint32_t visual, const gdi::PixelFormat& f) {
  auto found = s->levels.find(visual);
  if (found != s->levels.end()) return found->second.get();
  if (s->levels.size() >= kMaxVisualTables) return nullptr;
  std::unique_ptr<gdi::ChannelLevels>& slot = s->levels[visual];
  const unsigned long masks[3] = {f.red_mask, f.green_mask, f.blue_mask};
  unsigned long counts[3], n = 0;
  for (int i = 0; i < 3; ++i) {
    counts[i] = gdi::channel_levels(masks[i]);
    if (counts[i] == 0 || counts[i] > kMaxLevels) return nullptr;
    n = std::max(n, counts[i]);
  }
  std::vector<uint32_t> pixels(n);
  for (unsigned long level = 0; level < n; ++level) {
    uint32_t p = 0;
    for (int i = 0; i < 3; ++i)
      p |= static_cast<uint32_t>((std::min(level, counts[i] - 1) << __builtin_ctzl(masks[i])) &
                                 masks[i]);
    pixels[level] = p;
  }
  xcb_connection_t* c = XGetXCBConnection(s->dpy);
  const bool is_default = visual == XVisualIDFromVisual(s->visual);
  xcb_colormap_t cmap = static_cast<xcb_colormap_t>(DefaultColormap(s->dpy, x11::screen()));
  if (!is_default) {
    // Errors (a visual of no screen's root) go to the handler; the question then fails.
    cmap = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, cmap, static_cast<xcb_window_t>(s->root),
                        visual);
  }
  auto cookie = xcb_query_colors(c, cmap, static_cast<uint32_t>(n), pixels.data());
  if (!is_default) xcb_free_colormap(c, cmap);
  auto r = x11::reply(c, xcb_query_colors_reply, cookie);
  x11::xlib_takes_back(s->dpy);
  if (r && static_cast<unsigned long>(xcb_query_colors_colors_length(r.get())) == n) {
    const xcb_rgb_t* rgb = xcb_query_colors_colors(r.get());
    auto table = std::make_unique<gdi::ChannelLevels>();
    for (unsigned long level = 0; level < counts[0]; ++level)
      table->red.push_back(static_cast<unsigned char>(rgb[level].red >> 8));
    for (unsigned long level = 0; level < counts[1]; ++level)
      table->green.push_back(static_cast<unsigned char>(rgb[level].green >> 8));
    for (unsigned long level = 0; level < counts[2]; ++level)
      table->blue.push_back(static_cast<unsigned char>(rgb[level].blue >> 8));
    slot = std::move(table);
  }
  return slot.get();
}

}  // namespace

const gdi::PixelFormat& format() {
  static const gdi::PixelFormat none;
  State* s = state();
  if (!s) return none;
  if (!s->default_levels_asked && s->visual->c_class == TrueColor) {
    s->default_levels_asked = true;
    s->format.levels =
        levels_of(s, static_cast<uint32_t>(XVisualIDFromVisual(s->visual)), s->format);
  }
  return s->format;
}

unsigned long pixel_of(COLORREF color) {
  State* s = state();
  return s ? pixel_for(s, color) : 0;
}

int screen_width() { return state() ? DisplayWidth(state()->dpy, x11::screen()) : 0; }
int screen_height() { return state() ? DisplayHeight(state()->dpy, x11::screen()) : 0; }

double dpi() {
  State* s = state();
  if (!s) return 96.0;
  if (const char* v = XGetDefault(s->dpy, "Xft", "dpi")) {
    double d = std::atof(v);
    if (d > 0) return d;
  }
  int mm = DisplayHeightMM(s->dpy, x11::screen());
  if (mm <= 0) return 96.0;
  return DisplayHeight(s->dpy, x11::screen()) * 25.4 / mm;
}

void fill_rect(unsigned long drawable, const RECT& clip, const RECT& r, COLORREF color) {
  State* s = state();
  RECT area;
  if (!s || !drawable || !intersect(clip, r, &area)) return;
  x11::frame::Op op;
  op.rect = area;
  op.color = color;
  if (x11::frame::record(drawable, std::move(op))) return;
  x11::frame::forget(drawable);
  x11::send::fills(drawable, {area}, color);
}

void begin_frame(unsigned long drawable, const RECT& area) { x11::frame::begin(drawable, area); }
void end_frame(unsigned long drawable) { x11::frame::end(drawable); }

namespace {
void put_points(State* s, unsigned long drawable, const RECT& clip, const POINT* points,
                int count) {
  std::vector<XPoint> xp;
  xp.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    if (!inside(clip, points[i].x, points[i].y)) continue;
    xp.push_back(XPoint{static_cast<short>(points[i].x), static_cast<short>(points[i].y)});
  }
  if (xp.empty()) return;
  set_clip(s, nullptr);
  XDrawPoints(s->dpy, drawable, s->gc, xp.data(), static_cast<int>(xp.size()), CoordModeOrigin);
  x11::send::note_drawn();
}
}  // namespace

void draw_points(unsigned long drawable, const RECT& clip, const POINT* points, int count,
                 COLORREF color) {
  State* s = state();
  if (!s || !drawable) return;
  x11::frame::interrupt(drawable);
  set_function(s, GXcopy);
  set_foreground(s, color);
  put_points(s, drawable, clip, points, count);
}

void invert_points(unsigned long drawable, const RECT& clip, const POINT* points, int count) {
  State* s = state();
  if (!s || !drawable) return;
  x11::frame::interrupt(drawable);
  set_function(s, GXxor);
  XSetForeground(s->dpy, s->gc,
                 s->format.valid()
                     ? (s->format.red_mask | s->format.green_mask | s->format.blue_mask)
                     : (1ul << s->depth) - 1);
  put_points(s, drawable, clip, points, count);
  set_function(s, GXcopy);
}

void draw_wide_line(unsigned long drawable, const RECT& clip, int x0, int y0, int x1, int y1,
                    int width, COLORREF color) {
  State* s = state();
  if (!s || !drawable) return;
  x11::frame::interrupt(drawable);
  set_function(s, GXcopy);
  set_foreground(s, color);
  if (s->line_width != width) {
    XSetLineAttributes(s->dpy, s->gc, static_cast<unsigned>(width), LineSolid, CapButt, JoinMiter);
    s->line_width = width;
  }
  set_clip(s, &clip);
  XDrawLine(s->dpy, drawable, s->gc, x0, y0, x1, y1);
  x11::send::note_drawn();
}

namespace {
// The colour a pixel value of a colormapped visual shows, asked afresh on every read:
// other programs may change their cells at any time, and a colormap may be installed
// or replaced. What the screen shows goes through the installed colormap, which is the
// drawable's own when it is installed (a program with a colormap of its own has it
// installed while it has the focus), else the first installed one. The drawable's
// colormap and the installed list are asked together (one round trip), then the cell.
COLORREF colormap_color(State* s, unsigned long drawable, unsigned long pixel) {
  xcb_connection_t* c = XGetXCBConnection(s->dpy);
  const bool is_root = drawable == s->root;
  xcb_get_window_attributes_cookie_t attributes{};
  if (!is_root) attributes = xcb_get_window_attributes(c, static_cast<xcb_window_t>(drawable));
  auto installed = xcb_list_installed_colormaps(c, static_cast<xcb_window_t>(s->root));
  xcb_colormap_t own = static_cast<xcb_colormap_t>(DefaultColormap(s->dpy, x11::screen()));
  if (!is_root) {
    if (auto a = x11::reply(c, xcb_get_window_attributes_reply, attributes)) own = a->colormap;
  }
  xcb_colormap_t cmap = own;
  if (auto list = x11::reply(c, xcb_list_installed_colormaps_reply, installed)) {
    const xcb_colormap_t* maps = xcb_list_installed_colormaps_cmaps(list.get());
    int n = xcb_list_installed_colormaps_cmaps_length(list.get());
    bool own_installed = false;
    for (int i = 0; i < n; ++i) own_installed = own_installed || maps[i] == own;
    if (!own_installed && n > 0) cmap = maps[0];
  }
  if (cmap == XCB_NONE) return CLR_INVALID;
  uint32_t value = static_cast<uint32_t>(pixel);
  auto r = x11::reply(c, xcb_query_colors_reply, xcb_query_colors(c, cmap, 1, &value));
  if (!r || xcb_query_colors_colors_length(r.get()) != 1) return CLR_INVALID;
  const xcb_rgb_t* rgb = xcb_query_colors_colors(r.get());
  return RGB(rgb->red >> 8, rgb->green >> 8, rgb->blue >> 8);
}

// The masks of a visual, from the connection's setup; null for none (a pixmap's image).
// The visual found last is kept: a probe reads the same windows again and again.
const xcb_visualtype_t* visual_of(const xcb_setup_t* setup, xcb_visualid_t id) {
  static const xcb_visualtype_t* last = nullptr;
  if (!id) return nullptr;
  if (last && last->visual_id == id) return last;
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
    for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
         xcb_depth_next(&depths))
      for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == id) return last = v.data;
  return nullptr;
}

// The one pixel of a 1 x 1 Z-format image of `depth`, laid out as the setup says; false
// when the image is not what that layout needs.
bool pixel_of(const xcb_setup_t* setup, uint8_t depth, const uint8_t* data, int length,
              unsigned long* pixel) {
  int bpp = 0;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) bpp = f.data->bits_per_pixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  const int bytes = bpp < 8 ? 1 : bpp / 8;
  if (length < bytes) return false;
  const bool lsb_first = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  unsigned long v = 0;
  if (bpp == 1) {
    v = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST ? data[0] & 1 : data[0] >> 7;
  } else if (bpp == 4) {
    v = lsb_first ? data[0] & 0x0f : data[0] >> 4;
  } else {
    for (int i = 0; i < bytes; ++i)
      v |= static_cast<unsigned long>(data[lsb_first ? i : bytes - 1 - i]) << (8 * i);
  }
  if (depth < 32) v &= (1ul << depth) - 1;
  *pixel = v;
  return true;
}

}  // namespace

// One GetImage request, through XCB: a failed one (a window gone, a point off the
// screen) comes back as an error in place of the reply, with no handler involved, and
// the wait for the reply reads the socket only when it is readable. The reply carries
// the drawable's own visual, so a depth-32 or other non-default window converts by its
// own masks.
namespace {

xcb_get_image_cookie_t ask_pixel(xcb_connection_t* c, unsigned long drawable, int x, int y) {
  return xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(drawable),
                       static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1, ~0u);
}

// The colour of a GetImage reply of `drawable`; CLR_INVALID for none.
COLORREF colour_of(State* s, unsigned long drawable, x11::Reply<xcb_get_image_reply_t> image) {
  if (!image) return CLR_INVALID;
  xcb_connection_t* c = XGetXCBConnection(s->dpy);
  const xcb_setup_t* setup = xcb_get_setup(c);
  unsigned long pixel = 0;
  const bool ok = pixel_of(setup, image->depth, xcb_get_image_data(image.get()),
                           xcb_get_image_data_length(image.get()), &pixel);
  gdi::PixelFormat f;
  if (const xcb_visualtype_t* v = visual_of(setup, image->visual)) {
    f.red_mask = v->red_mask;
    f.green_mask = v->green_mask;
    f.blue_mask = v->blue_mask;
    if (v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && ok && f.valid())
      f.levels = levels_of(s, v->visual_id, f);
  }
  image.reset();
  if (!ok) return CLR_INVALID;
  if (f.valid()) return gdi::color_from_pixel(pixel, f);
  COLORREF colour = colormap_color(s, drawable, pixel);
  x11::xlib_takes_back(s->dpy);
  return colour;
}

}  // namespace

COLORREF read_pixel(unsigned long drawable, int x, int y) {
  State* s = state();
  if (!s || !drawable) return CLR_INVALID;
  x11::frame::flush_all();  // what is held for our windows shows in the read
  xcb_connection_t* c = XGetXCBConnection(s->dpy);
  auto image = x11::reply(c, xcb_get_image_reply, ask_pixel(c, drawable, x, y));
  x11::xlib_takes_back(s->dpy);
  return colour_of(s, drawable, std::move(image));
}

// The drawable's pixel is asked for only to learn that the window is still there and
// viewable: its answer is a redirected window's own content, before the compositor has
// blended it with what lies below (translucency, shadows). Both requests go out
// together, one round trip.
COLORREF read_shown_pixel(unsigned long drawable, int x, int y, int root_x, int root_y) {
  State* s = state();
  if (!s || !drawable) return CLR_INVALID;
  x11::frame::flush_all();
  xcb_connection_t* c = XGetXCBConnection(s->dpy);
  auto own = ask_pixel(c, drawable, x, y);
  auto shown = ask_pixel(c, s->root, root_x, root_y);
  auto own_image = x11::reply(c, xcb_get_image_reply, own);
  auto shown_image = x11::reply(c, xcb_get_image_reply, shown);
  x11::xlib_takes_back(s->dpy);
  if (!own_image) return CLR_INVALID;
  return colour_of(s, s->root, std::move(shown_image));
}

// The window core keeps the monitor list, refreshed when RandR reports a change, so a
// read costs no request of its own for it.
bool on_a_monitor(int root_x, int root_y) {
  // Points off the root need no test here: the read itself fails with BadMatch there.
  if (!state()) return false;
  const std::vector<x11::Monitor>& list = x11::monitors();
  if (list.empty()) return true;
  for (const x11::Monitor& m : list)
    if (inside(m.rect, root_x, root_y)) return true;
  return false;
}

void forget_monitors() { x11::refresh_monitors(); }

unsigned long drawings() { return x11::send::g_drawings; }

void flush() {
  if (state()) x11::flush();
}

}  // namespace x11::draw

namespace x11::send {

void note_drawn() { ++g_drawings; }

void fills(unsigned long drawable, const std::vector<RECT>& rects, COLORREF color) {
  x11::draw::State* s = x11::draw::state();
  if (!s || !drawable || rects.empty()) return;
  GC gc = x11::draw::fill_gc(s, color);
  // Kept for its storage (a tick sends a few fills), and never freed.
  static auto& xr = *new std::vector<XRectangle>;
  xr.clear();
  for (const RECT& r : rects)
    xr.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                            static_cast<unsigned short>(r.right - r.left),
                            static_cast<unsigned short>(r.bottom - r.top)});
  XFillRectangles(s->dpy, drawable, gc, xr.data(), static_cast<int>(xr.size()));
  note_drawn();
}

}  // namespace x11::send
