// Used only while the platform library lacks gdi::icon_pixels: a 2x2 test icon.
#include "platform/gdi/dc_internal.h"
bool gdi::icon_pixels(HICON icon, int* width, int* height, const uint32_t** argb) {
  static const uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  if (!icon) return false;
  *width = *height = 2;
  *argb = pixels;
  return true;
}
