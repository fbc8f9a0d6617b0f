// The one painter of the classic look: faces, 3-D edges and the focus rectangle, used
// by every control, the dialog manager's message box and the popup menu, so that all of
// them agree on the colours of each edge. Edges are one-pixel lines drawn with the
// system colour brushes (stock objects: nothing to free).
#pragma once

#include "platform/api/windows.h"

namespace gdi {

enum class Edge {
  kRaised,      // a push button at rest, a popup menu: outer 3DHILIGHT/3DDKSHADOW, inner
                // 3DLIGHT/3DSHADOW
  kPressed,     // a pushed push button: one 3DSHADOW line all round
  kSunken,      // an edit field or bar with a border: outer 3DSHADOW/3DHILIGHT, inner
                // 3DDKSHADOW/3DLIGHT
  kHalfSunken,  // SS_SUNKEN, a thin bar frame: one 3DSHADOW/3DHILIGHT line
  kFrame,       // one COLOR_WINDOWFRAME line: the default button's heavier border
  kEtched,      // a menu separator's groove: 3DSHADOW then 3DHILIGHT
};

// Draws `edge` along the inside of `*rect` and shrinks `*rect` to what is left inside.
void draw_edge(HDC dc, RECT* rect, Edge edge);

// Fills `rect` with the system colour `index`.
void fill_face(HDC dc, const RECT& rect, int index);

// A one-pixel line (a filled rectangle) in system colour `index`.
void fill_line(HDC dc, int left, int top, int right, int bottom, int index);

// Fills `rect` with `colour` (its low 24 bits), as a solid brush of it would, without
// making one.
void fill_colour(HDC dc, const RECT& rect, COLORREF colour);

inline void offset_rect(RECT* r, int dx, int dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

// The dotted focus rectangle (XOR: drawing it twice erases it).
void draw_focus(HDC dc, const RECT& rect);

// Text drawn with its '&' mnemonics, in `colour`, transparent or on the DC's bk colour
// as the DC's mode says; for a disabled control the classic embossed grey.
void draw_label(HDC dc, const char* text, RECT rect, UINT format, bool disabled);

}  // namespace gdi
