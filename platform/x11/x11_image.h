// Pictures and cursors from ARGB pixels, in X-free terms for platform/gdi: an icon's
// pixels are uploaded to the server once and composited with their alpha (XRender) on
// every draw, so transparency costs no read of the destination; cursors are made from
// the same pixels, or taken from the standard X cursor font.
#pragma once

#include <cstdint>

#include "platform/api/windows.h"

namespace x11::image {

// Uploads `width` x `height` pixels (0xAARRGGBB, rows top to bottom, not premultiplied)
// and returns an id for draw(); -1 without a display or XRender.
int upload(int width, int height, const uint32_t* argb);
// Composites image `id` over `drawable` with its top-left at (x, y), scaled to cx x cy,
// limited to `clip`. `opaque` copies the pixels, alpha ignored (the colour image alone).
void draw(unsigned long drawable, const RECT& clip, int id, int x, int y, int cx, int cy,
          bool opaque);

// An X cursor from ARGB pixels with the given hotspot; 0 on failure.
unsigned long create_cursor(int width, int height, const uint32_t* argb, int hot_x, int hot_y);
// A cursor of the standard X cursor font (a shape number from X11/cursorfont.h).
unsigned long font_cursor(unsigned shape);

}  // namespace x11::image
