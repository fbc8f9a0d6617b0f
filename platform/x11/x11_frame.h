// Frames: what is drawn into one of our own windows through one device context, kept
// until the context is released and then sent as the fewest requests that draw the
// pixels that change. A control repaints whole whenever it is asked to (a ticking
// display asks ten times a second), and most of the time nothing of it has changed:
// then nothing is sent. When something has, only the area of the operations that
// differ from those of the frame before is drawn again, with one fill request for each
// colour.
//
// What is on screen is known only while nothing else has touched the window: an
// expose, the caret, a move or resize, an operation that is not recorded (points, wide
// lines, icons) or a read of the screen make a window's next frame be sent whole.
// Other programs can draw into any window without our knowing; the next change of ours
// there repaints what it covers, as it always did.
#pragma once

#include <string>

#include "platform/api/windows.h"

namespace x11::frame {

struct Op {
  enum Kind { kFill, kText } kind = kFill;
  RECT rect{};  // kFill: the area filled, clipped; kText: all the text may touch, clipped
  COLORREF color = 0;
  RECT clip{};  // kText: the clip it is drawn with
  int font = -1, x = 0, top = 0;
  std::string utf8;
  bool operator==(const Op& o) const;
};

// A device context of one of our windows, limited to `area`, is made and released.
void begin(unsigned long drawable, const RECT& area);
void end(unsigned long drawable);
// Keeps `op` (moved from) for the open frame of `drawable`; false when there is none
// (or it sends as it goes), and `op` is left as it was: the caller draws it now, after
// forget().
bool record(unsigned long drawable, Op&& op);
// Something not recorded is about to draw into `drawable`: what its open frame holds is
// sent first, the rest of the frame goes out as it is drawn, and what the window shows
// is no longer known.
void interrupt(unsigned long drawable);
// The window's pixels are no longer what we drew last (exposed, moved, resized,
// unmapped, destroyed, or drawn into outside a frame).
void forget(unsigned long drawable);
// One of our windows was destroyed, unmapped, moved, resized or restacked: the parts of
// our other windows it uncovers are exposed, and until the server's Expose arrives
// nothing says which, so no window's pixels are known.
void forget_all();
// Every open frame sends what it holds, before the screen is read.
void flush_all();

}  // namespace x11::frame
