// Dialog base units and the conversion of dialog units to pixels, as the dialog
// manager computes them: the horizontal unit is the average width of the 52 Latin
// letters of the dialog's font, rounded to nearest; the vertical unit is the font's
// height (tmHeight). Pure arithmetic, so that layouts can be checked without a display.
#pragma once

#include "platform/api/windows.h"

namespace user {

struct BaseUnits {
  int x = 0;  // pixels per 4 horizontal dialog units
  int y = 0;  // pixels per 8 vertical dialog units
};

// The 52 letters whose extent gives the average character width.
constexpr const char kAverageWidthLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// `letters_extent`: GetTextExtentPoint32 width of kAverageWidthLetters; `tm_height`:
// the font's tmHeight.
BaseUnits base_units_from_metrics(int letters_extent, int tm_height);

// MulDiv: number * numerator / denominator with a 64-bit product, rounded to nearest
// (halves away from zero); -1 on overflow or a zero denominator.
int mul_div(int number, int numerator, int denominator);

// Dialog units to pixels, each coordinate converted on its own (a width is not the
// difference of two converted edges).
int dlu_to_pixels_x(int dlu, const BaseUnits& units);
int dlu_to_pixels_y(int dlu, const BaseUnits& units);
// MapDialogRect: left/right with the horizontal unit, top/bottom with the vertical one.
RECT map_dialog_rect(const RECT& dlu, const BaseUnits& units);

// The font height (LOGFONT lfHeight, negative: character height) of a template font
// of `point_size` points at `dpi` dots per inch.
LONG font_height_for_points(int point_size, int dpi);

}  // namespace user
