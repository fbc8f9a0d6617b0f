// The progress bar's range, position and colours, and the messages that change them,
// apart from any window so that the arithmetic can be tested on its own: PBM_SETRANGE
// takes two 16-bit unsigned bounds and returns the old range packed the same way;
// PBM_SETPOS clamps to the range and returns the old position; the filled width is
// proportional to the position within the range.
#pragma once

#include "platform/api/windows.h"

namespace controls {

struct ProgressState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  COLORREF bar = CLR_DEFAULT;         // CLR_DEFAULT: the highlight colour
  COLORREF background = CLR_DEFAULT;  // CLR_DEFAULT: the button face

  // PBM_SETRANGE: LOWORD(lParam) min, HIWORD(lParam) max; returns the old range.
  LRESULT set_range16(LPARAM lParam);
  // PBM_SETRANGE32; returns the old range as PBM_SETRANGE does.
  LRESULT set_range32(int low, int high);
  // PBM_SETPOS; returns the old position.
  int set_pos(int pos);
  int clamp(int pos) const;
  // The filled part of an interior `width` pixels wide.
  int fill_width(int width) const;
};

}  // namespace controls
