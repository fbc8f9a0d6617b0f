// The requests behind recorded drawing (x11_frame.h): fills of one colour, and a text,
// sent at once to the server's output buffer.
#pragma once

#include <string>
#include <vector>

#include "platform/api/windows.h"

namespace x11::send {

// A drawing request went to the output buffer (x11::draw::drawings() counts them).
void note_drawn();

// One fill request for all of `rects` (already clipped), in `color`.
void fills(unsigned long drawable, const std::vector<RECT>& rects, COLORREF color);
void text(unsigned long drawable, const RECT& clip, int font, int x, int top,
          const std::string& utf8, COLORREF color);

}  // namespace x11::send
