// The classic look's edges and faces; see painter.h.
#include "platform/gdi/painter.h"

#include "platform/gdi/gdi_objects.h"

namespace gdi {

// Faces and edges are filled through the DC's state directly: a control's border is
// eight one-pixel lines, drawn ten times a second while a probe runs.
void fill_face(HDC dc, const RECT& rect, int index) {
  if (rect.right <= rect.left || rect.bottom <= rect.top || !GetSysColorBrush(index)) return;
  if (Dc* d = find_dc(dc)) fill_solid(*d, rect, GetSysColor(index));
}

void fill_line(HDC dc, int left, int top, int right, int bottom, int index) {
  RECT r{left, top, right, bottom};
  fill_face(dc, r, index);
}

void fill_colour(HDC dc, const RECT& rect, COLORREF colour) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  if (Dc* d = find_dc(dc)) fill_solid(*d, rect, colour);
}

namespace {

void line(const Dc* d, LONG left, LONG top, LONG right, LONG bottom, int index) {
  if (d && right > left && bottom > top)
    fill_solid(*d, RECT{left, top, right, bottom}, GetSysColor(index));
}

// One line of a bevel: top and left in `tl`, bottom and right in `br` (system colours
// that all exist). Without a DC nothing is drawn, but the rectangle still shrinks.
void bevel(const Dc* d, RECT* r, int tl, int br) {
  if (r->right - r->left < 1 || r->bottom - r->top < 1) return;
  line(d, r->left, r->top, r->right - 1, r->top + 1, tl);      // top
  line(d, r->left, r->top, r->left + 1, r->bottom - 1, tl);    // left
  line(d, r->left, r->bottom - 1, r->right, r->bottom, br);    // bottom
  line(d, r->right - 1, r->top, r->right, r->bottom - 1, br);  // right
  r->left += 1;
  r->top += 1;
  r->right -= 1;
  r->bottom -= 1;
}

}  // namespace

void draw_edge(HDC dc, RECT* rect, Edge edge) {
  const Dc* d = find_dc(dc);
  switch (edge) {
    case Edge::kRaised:
      bevel(d, rect, COLOR_3DHILIGHT, COLOR_3DDKSHADOW);
      bevel(d, rect, COLOR_3DLIGHT, COLOR_3DSHADOW);
      break;
    case Edge::kPressed:
      bevel(d, rect, COLOR_3DSHADOW, COLOR_3DSHADOW);
      break;
    case Edge::kSunken:
      bevel(d, rect, COLOR_3DSHADOW, COLOR_3DHILIGHT);
      bevel(d, rect, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
      break;
    case Edge::kHalfSunken:
      bevel(d, rect, COLOR_3DSHADOW, COLOR_3DHILIGHT);
      break;
    case Edge::kFrame:
      bevel(d, rect, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
      break;
    case Edge::kEtched: {
      int mid = rect->top + (rect->bottom - rect->top) / 2 - 1;
      fill_line(dc, rect->left, mid, rect->right, mid + 1, COLOR_3DSHADOW);
      fill_line(dc, rect->left, mid + 1, rect->right, mid + 2, COLOR_3DHILIGHT);
      break;
    }
  }
}

void draw_focus(HDC dc, const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  DrawFocusRect(dc, &rect);
}

void draw_label(HDC dc, const char* text, RECT rect, UINT format, bool disabled) {
  if (!text || !*text) return;
  if (!disabled) {
    DrawText(dc, text, -1, &rect, format);
    return;
  }
  // Embossed: a white copy one pixel down and right, the grey text over it.
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
  RECT shadow{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
  DrawText(dc, text, -1, &shadow, format);
  SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
  DrawText(dc, text, -1, &rect, format);
  SetTextColor(dc, old);
  SetBkMode(dc, mode);
}

}  // namespace gdi
