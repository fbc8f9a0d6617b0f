// Icon pictures and cursors over XRender; see x11_image.h.
#include "platform/x11/x11_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_draw.h"
#include "platform/x11/x11_draw_send.h"
#include "platform/x11/x11_frame.h"

namespace x11::image {

namespace {

struct Image {
  int width = 0, height = 0;
  Pixmap pixmap = 0;
  Picture picture = 0;           // ARGB32, premultiplied as XRender wants it
  std::vector<uint32_t> pixels;  // on a colormapped screen instead: the ARGB pixels
};

struct Images {
  Display* dpy = nullptr;
  bool render = false;
  // A colormapped screen: XRender's blending into it goes through an 8-bit colour table
  // that knows only the colormap's cells of its start, and gives the transparent parts
  // another colour. Icons are drawn there with core requests, in allocated cells,
  // transparency through a clip mask.
  bool core = false;
  XRenderPictFormat* argb = nullptr;
  XRenderPictFormat* screen = nullptr;
  std::vector<Image> images;
};

Images* images() {
  static Images* s = [] {
    auto* im = new Images;  // process lifetime, like the icons that use it
    im->dpy = x11::display();
    if (!im->dpy) return im;
    int c_class = DefaultVisual(im->dpy, x11::screen())->c_class;
    im->core = c_class != TrueColor && c_class != DirectColor;
    int event_base, error_base;
    im->render = XRenderQueryExtension(im->dpy, &event_base, &error_base);
    if (im->render) {
      im->argb = XRenderFindStandardFormat(im->dpy, PictStandardARGB32);
      im->screen = XRenderFindVisualFormat(im->dpy, DefaultVisual(im->dpy, x11::screen()));
      im->render = im->argb && im->screen;
    }
    return im;
  }();
  return s->dpy && (s->render || s->core) ? s : nullptr;
}

uint32_t premultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
}

// An ARGB32 picture of the pixels, and the pixmap behind it.
bool make_picture(Images* s, int width, int height, const uint32_t* argb, Pixmap* pixmap,
                  Picture* picture) {
  if (width <= 0 || height <= 0 || !argb) return false;
  Display* dpy = s->dpy;
  Pixmap pm = XCreatePixmap(dpy, x11::root(), static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 32);
  // The image's memory is ours (a vector); Xlib must not free it.
  std::vector<uint32_t> data(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < data.size(); ++i) data[i] = premultiply(argb[i]);
  XImage* im =
      XCreateImage(dpy, nullptr, 32, ZPixmap, 0, reinterpret_cast<char*>(data.data()),
                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
  if (!im) {
    XFreePixmap(dpy, pm);
    return false;
  }
  im->byte_order = LSBFirst;  // the vector holds host-order 32-bit values
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  im->byte_order = MSBFirst;
#endif
  GC gc = XCreateGC(dpy, pm, 0, nullptr);
  XPutImage(dpy, pm, gc, im, 0, 0, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  XFreeGC(dpy, gc);
  im->data = nullptr;
  XDestroyImage(im);
  *pixmap = pm;
  *picture = XRenderCreatePicture(dpy, pm, s->argb, 0, nullptr);
  return true;
}

// Draws `image` scaled to cx x cy at (x, y), nearest neighbour, limited to `clip`: one
// image of the screen's pixel values and a mask of the pixels drawn (all, when opaque).
void draw_core(Images* s, unsigned long drawable, const RECT& clip, const Image& image, int x,
               int y, int cx, int cy, bool opaque) {
  Display* dpy = s->dpy;
  long left = std::max<long>(clip.left, x), top = std::max<long>(clip.top, y);
  long right = std::min<long>(clip.right, x + cx), bottom = std::min<long>(clip.bottom, y + cy);
  if (right <= left || bottom <= top) return;
  const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
  int scr = x11::screen();
  XImage* im =
      XCreateImage(dpy, DefaultVisual(dpy, scr), static_cast<unsigned>(DefaultDepth(dpy, scr)),
                   ZPixmap, 0, nullptr, static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
  if (!im) return;
  im->data = static_cast<char*>(std::calloc(static_cast<size_t>(im->bytes_per_line) * h, 1));
  if (!im->data) {
    XDestroyImage(im);
    return;
  }
  const int stride = (w + 7) / 8;
  std::vector<char> mask(static_cast<size_t>(stride * h), 0);
  std::unordered_map<uint32_t, unsigned long> cells;  // one look-up per colour
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      long sx = (left + u - x) * image.width / cx, sy = (top + v - y) * image.height / cy;
      uint32_t p = image.pixels[static_cast<size_t>(sy * image.width + sx)];
      if (opaque) {
        p = premultiply(p);  // as XRender's Src into a window: alpha dropped
      } else if ((p >> 24) < 128) {
        continue;
      }
      uint32_t rgb = p & 0xFFFFFF;
      auto it = cells.find(rgb);
      if (it == cells.end())
        it = cells.emplace(rgb, x11::draw::pixel_of(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)))
                 .first;
      XPutPixel(im, u, v, it->second);
      mask[static_cast<size_t>(v * stride + u / 8)] |= static_cast<char>(1 << (u % 8));
    }
  Pixmap clip_mask = XCreateBitmapFromData(dpy, drawable, mask.data(), static_cast<unsigned>(w),
                                           static_cast<unsigned>(h));
  XGCValues values;
  values.clip_mask = clip_mask;
  values.clip_x_origin = static_cast<int>(left);
  values.clip_y_origin = static_cast<int>(top);
  values.graphics_exposures = False;
  GC gc = XCreateGC(dpy, drawable, GCClipMask | GCClipXOrigin | GCClipYOrigin | GCGraphicsExposures,
                    &values);
  XPutImage(dpy, drawable, gc, im, 0, 0, static_cast<int>(left), static_cast<int>(top),
            static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFreeGC(dpy, gc);
  XFreePixmap(dpy, clip_mask);
  XDestroyImage(im);  // frees the pixel data too
  x11::send::note_drawn();
}

}  // namespace

int upload(int width, int height, const uint32_t* argb) {
  Images* s = images();
  if (!s) return -1;
  Image image;
  image.width = width;
  image.height = height;
  if (s->core) {
    if (width <= 0 || height <= 0 || !argb) return -1;
    image.pixels.assign(argb, argb + static_cast<size_t>(width) * static_cast<size_t>(height));
  } else if (!make_picture(s, width, height, argb, &image.pixmap, &image.picture)) {
    return -1;
  }
  s->images.push_back(image);
  return static_cast<int>(s->images.size()) - 1;
}

void draw(unsigned long drawable, const RECT& clip, int id, int x, int y, int cx, int cy,
          bool opaque) {
  Images* s = images();
  if (!s || id < 0 || id >= static_cast<int>(s->images.size()) || !drawable) return;
  if (clip.right <= clip.left || clip.bottom <= clip.top || cx <= 0 || cy <= 0) return;
  const Image& image = s->images[static_cast<size_t>(id)];
  x11::frame::interrupt(drawable);  // icons are not kept in frames: drawn as they come
  if (s->core) {
    draw_core(s, drawable, clip, image, x, y, cx, cy, opaque);
    return;
  }
  Display* dpy = s->dpy;
  Picture dst = XRenderCreatePicture(dpy, drawable, s->screen, 0, nullptr);
  XRectangle r;
  r.x = static_cast<short>(clip.left);
  r.y = static_cast<short>(clip.top);
  r.width = static_cast<unsigned short>(clip.right - clip.left);
  r.height = static_cast<unsigned short>(clip.bottom - clip.top);
  XRenderSetPictureClipRectangles(dpy, dst, 0, 0, &r, 1);
  bool scaled = cx != image.width || cy != image.height;
  if (scaled) {
    // Destination pixel (u, v) samples source (u * w / cx, v * h / cy), nearest pixel.
    XTransform t{};
    t.matrix[0][0] = XDoubleToFixed(static_cast<double>(image.width) / cx);
    t.matrix[1][1] = XDoubleToFixed(static_cast<double>(image.height) / cy);
    t.matrix[2][2] = XDoubleToFixed(1.0);
    XRenderSetPictureTransform(dpy, image.picture, &t);
    XRenderSetPictureFilter(dpy, image.picture, FilterNearest, nullptr, 0);
  }
  // Src into a destination without alpha drops the source's alpha: the colours as they
  // are, the transparent pixels (0) black, as the colour image alone draws.
  XRenderComposite(dpy, opaque ? PictOpSrc : PictOpOver, image.picture, None, dst, 0, 0, 0, 0, x, y,
                   static_cast<unsigned>(cx), static_cast<unsigned>(cy));
  if (scaled) {
    XTransform identity{};
    identity.matrix[0][0] = identity.matrix[1][1] = identity.matrix[2][2] = XDoubleToFixed(1.0);
    XRenderSetPictureTransform(dpy, image.picture, &identity);
  }
  XRenderFreePicture(dpy, dst);
  x11::send::note_drawn();
}

namespace {
// Without XRender: a two-colour cursor from 1-bit planes, opaque pixels as they are
// light or dark, transparent ones left out.
unsigned long pixmap_cursor(int width, int height, const uint32_t* argb, int hot_x, int hot_y) {
  Display* dpy = x11::display();
  if (!dpy || width <= 0 || height <= 0 || !argb) return 0;
  int stride = (width + 7) / 8;
  std::vector<char> source(static_cast<size_t>(stride * height), 0), mask(source.size(), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t p = argb[y * width + x];
      if ((p >> 24) < 128) continue;
      int lum = static_cast<int>(((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF));
      char bit = static_cast<char>(1 << (x % 8));  // XYBitmap data is LSB first
      mask[static_cast<size_t>(y * stride + x / 8)] |= bit;
      if (lum >= 128 * 10) source[static_cast<size_t>(y * stride + x / 8)] |= bit;
    }
  Window root = x11::root();
  Pixmap src = XCreateBitmapFromData(dpy, root, source.data(), static_cast<unsigned>(width),
                                     static_cast<unsigned>(height));
  Pixmap msk = XCreateBitmapFromData(dpy, root, mask.data(), static_cast<unsigned>(width),
                                     static_cast<unsigned>(height));
  XColor white{}, black{};
  white.red = white.green = white.blue = 0xFFFF;
  white.flags = black.flags = DoRed | DoGreen | DoBlue;
  Cursor c = XCreatePixmapCursor(dpy, src, msk, &white, &black, static_cast<unsigned>(hot_x),
                                 static_cast<unsigned>(hot_y));
  XFreePixmap(dpy, src);
  XFreePixmap(dpy, msk);
  return c;
}
}  // namespace

unsigned long create_cursor(int width, int height, const uint32_t* argb, int hot_x, int hot_y) {
  if (hot_x < 0 || hot_x >= width) hot_x = 0;
  if (hot_y < 0 || hot_y >= height) hot_y = 0;
  Images* s = images();
  if (!s || !s->render) return pixmap_cursor(width, height, argb, hot_x, hot_y);
  Pixmap pm;
  Picture pic;
  if (!make_picture(s, width, height, argb, &pm, &pic)) return 0;
  Cursor c =
      XRenderCreateCursor(s->dpy, pic, static_cast<unsigned>(hot_x), static_cast<unsigned>(hot_y));
  XRenderFreePicture(s->dpy, pic);
  XFreePixmap(s->dpy, pm);
  return c;
}

unsigned long font_cursor(unsigned shape) {
  Display* dpy = x11::display();
  return dpy ? XCreateFontCursor(dpy, shape) : 0;
}

}  // namespace x11::image
