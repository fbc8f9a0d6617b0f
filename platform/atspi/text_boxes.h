// Where each character of a control's text is drawn, for the Text interface's
// extents: an edit answers from its own layout (EM_POSFROMCHAR, which follows its
// scrolling), a static's text is laid out as DrawText lays it out for that control.
// Internal to platform/atspi.
#pragma once

#include <vector>

#include "platform/api/windows.h"

namespace atspi {

// One rectangle per character of text_of(h), in the control's client coordinates; a
// character that is not drawn (a space dropped at a line break) gets an empty one.
std::vector<RECT> char_boxes(HWND h);

}  // namespace atspi
