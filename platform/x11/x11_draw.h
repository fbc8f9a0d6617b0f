// Drawing primitives and pixel reads on X drawables, in X-free terms for platform/gdi:
// drawables are X ids as plain integers, colours are COLORREF values, coordinates are
// the drawable's own, and every call is clipped to the rectangle it is given. Pixel
// values are computed from the default visual's masks (pixel_format.h), so nothing
// here waits for the server except read_pixel, which makes exactly one round trip, and
// the first use of a true-colour visual's levels (format(), a read), which asks the
// server once for the components of every level.
#pragma once

#include "platform/api/windows.h"
#include "platform/model/pixel_format.h"

namespace x11::draw {

bool available();               // the display can be opened
unsigned long root_drawable();  // 0 without a display
int depth();                    // of the default visual
// The default visual's channel masks, with the server's components of its levels; not
// valid() on a visual that is not true colour.
const gdi::PixelFormat& format();
unsigned long pixel_of(COLORREF color);  // for the default visual, no round trip
int screen_width();
int screen_height();
// Xft.dpi where the resource is set, else the screen's own resolution (as Xft does).
double dpi();

// Frames (x11_frame.h): a device context of one of our windows, limited to `area`, is
// made and released; what is drawn in between goes out at the end, only where it
// changes what the window shows.
void begin_frame(unsigned long drawable, const RECT& area);
void end_frame(unsigned long drawable);
// Fills `r` intersected with `clip`.
void fill_rect(unsigned long drawable, const RECT& clip, const RECT& r, COLORREF color);
// Sets single pixels; those outside `clip` are left out.
void draw_points(unsigned long drawable, const RECT& clip, const POINT* points, int count,
                 COLORREF color);
// Inverts single pixels (XOR with all planes): drawing the same points twice restores them.
void invert_points(unsigned long drawable, const RECT& clip, const POINT* points, int count);
// A line `width` pixels wide with butt ends, for pens wider than one pixel.
void draw_wide_line(unsigned long drawable, const RECT& clip, int x0, int y0, int x1, int y1,
                    int width, COLORREF color);

// The colour shown at (x, y) of `drawable` (a window or the root), read with one 1x1
// image request; CLR_INVALID when the server refuses (a vanished or unviewable window,
// a point outside it or off the screen). Components are those the server reports for
// the levels of the drawable's own visual.
COLORREF read_pixel(unsigned long drawable, int x, int y);
// Under a compositing manager: the colour the root shows at (root_x, root_y), where the
// compositor has blended the windows, when (x, y) of `drawable` can be read at all (the
// window is still there and viewable); CLR_INVALID otherwise. One round trip.
COLORREF read_shown_pixel(unsigned long drawable, int x, int y, int root_x, int root_y);

// Whether a root point lies on a monitor (the window core's RandR list; the whole root
// when RandR reports none). forget_monitors() reads the list again at once.
bool on_a_monitor(int root_x, int root_y);
void forget_monitors();

// Drawing requests made so far, counted: a device context that drew directly sends
// them at its release (flush()), one that only measured or read sends nothing.
unsigned long drawings();
void flush();

}  // namespace x11::draw
