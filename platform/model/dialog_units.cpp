// Base-unit arithmetic of the dialog manager; see dialog_units.h.
#include "platform/model/dialog_units.h"

#include <cstdint>
#include <cstdlib>

namespace user {

// Derives a font's base units and scales dialog units by them, everything passing through mul_div
// so that it rounds alike. An extent of 338 gives 338 / 26 = 13, then (13 + 1) / 2 = 7. Both units
// are kept at 1 or more, so that a font without usable metrics does not collapse a layout to
// nothing.
BaseUnits base_units_from_metrics(int letters_extent, int tm_height) {
  BaseUnits u;
  // (extent / 26 + 1) / 2 is extent / 52 rounded to nearest, in integers.
  u.x = (letters_extent / 26 + 1) / 2;
  u.y = tm_height;
  if (u.x <= 0) u.x = 1;
  if (u.y <= 0) u.y = 1;
  return u;
}

int mul_div(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  int64_t d = denominator;
  bool negative = (product < 0) != (d < 0);
  int64_t a = std::llabs(product), b = std::llabs(d);
  // Rounding works on magnitudes, the sign being put back after: 50 * 7 / 4 becomes (350 + 2) / 4
  // = 88, and -50 gives -88.
  int64_t q = (a + b / 2) / b;
  int64_t result = negative ? -q : q;
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}

int dlu_to_pixels_x(int dlu, const BaseUnits& units) { return mul_div(dlu, units.x, 4); }
int dlu_to_pixels_y(int dlu, const BaseUnits& units) { return mul_div(dlu, units.y, 8); }

RECT map_dialog_rect(const RECT& dlu, const BaseUnits& units) {
  RECT r;
  r.left = dlu_to_pixels_x(dlu.left, units);
  r.right = dlu_to_pixels_x(dlu.right, units);
  r.top = dlu_to_pixels_y(dlu.top, units);
  r.bottom = dlu_to_pixels_y(dlu.bottom, units);
  return r;
}

LONG font_height_for_points(int point_size, int dpi) { return -mul_div(point_size, dpi, 72); }

}  // namespace user
