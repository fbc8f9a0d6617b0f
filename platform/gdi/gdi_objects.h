// The table behind every GDI handle: brushes, pens, fonts and device contexts live in
// one table and a handle names a slot together with that slot's generation, so a
// stale, foreign or mistyped handle finds nothing instead of freed memory. Stock
// objects sit in the same table, flagged, and are never counted or freed. The table is
// allocated once and never destroyed: static objects of the program delete their
// brushes after main returns, and deleting needs neither the X connection nor any
// other static.
#pragma once

#include <cstdint>

#include "platform/api/windows.h"

namespace gdi {

enum class Kind : uint8_t { none = 0, brush = 1, pen = 2, font = 3, dc = 4 };

struct Dc {
  HWND hwnd = nullptr;
  unsigned long drawable = 0;
  bool own = false;
  bool frame = false;  // a paint DC of ours: its drawing is held until it is released
  unsigned long drawings_before = 0;  // x11::draw::drawings() when it was made
  RECT clip{};                        // client coordinates
  RECT client_on_screen{};            // root coordinates of the client area
  int dx = 0, dy = 0;                 // drawable coordinates of the client origin
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  HFONT font = nullptr;
  COLORREF bk_color = RGB(255, 255, 255);
  COLORREF text_color = RGB(0, 0, 0);
  int bk_mode = OPAQUE;
  POINT position{0, 0};
  RECT device_clip() const {
    return RECT{clip.left + dx, clip.top + dy, clip.right + dx, clip.bottom + dy};
  }
};

struct Object {
  Kind kind = Kind::none;
  bool stock = false;
  uint32_t generation = 0;
  // brush and pen
  COLORREF color = 0;
  bool hollow = false;  // NULL_BRUSH, PS_NULL
  int sys_color = -1;   // a system-colour brush: its COLOR_ index
  int pen_style = PS_SOLID;
  int pen_width = 1;
  // font
  LOGFONT logfont{};
  int realized = -2;  // x11 font id once opened; -1 when that failed
  // device context
  Dc* dc = nullptr;
};

// The object a handle names if it is alive and of `kind` (Kind::none: any kind).
Object* find(const void* handle, Kind kind);
void* insert(const Object& object);  // counted unless object.stock
bool erase(const void* handle);      // false for a stock object or a bad handle
Kind kind_of(const void* handle);

// The stock object of a GetStockObject index, a system-colour brush, or NULL.
void* stock_object(int index);
HBRUSH sys_color_brush(int index);

// What a DC draws with: its selection, or the stock default when that was deleted.
const Object& selected_brush(const Dc& dc);
const Object& selected_pen(const Dc& dc);
Object& selected_font(const Dc& dc);
Dc* find_dc(HDC dc);
// Fills `r` (client coordinates) with `color` through `dc`, as FillRect with a solid
// brush of that colour does (draw.cpp).
void fill_solid(const Dc& dc, const RECT& r, COLORREF color);
// A DC's state, fresh, and its end: a control's paint takes and releases two DCs ten
// times a second, so released ones are kept for the next.
Dc* new_dc();
void delete_dc(Dc* dc);

// The x11 font id of a font object, opened on first use; -1 without a display.
int realize_font(Object& font);
int logical_dpi();

}  // namespace gdi
