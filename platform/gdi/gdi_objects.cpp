// The handle table, stock objects, system colours and the object calls of the API
// (CreateSolidBrush, CreatePen, CreateFontIndirect, GetStockObject, SelectObject,
// DeleteObject); see gdi_objects.h.
#include "platform/gdi/gdi_objects.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/gdi/dc_internal.h"
#include "platform/model/font_names.h"
#include "platform/x11/x11_draw.h"
#include "platform/x11/x11_font.h"

namespace gdi {

namespace {

// Handle bits: slot index + 1 in 0..19, kind in 20..23, generation from bit 24. The
// kind bits make every handle larger than 0xFFFF, so (HBRUSH)(COLOR_x + 1) values never
// collide with a real handle.
constexpr int kIndexBits = 20;
// Also the largest number of slots, 0xFFFFF, because index + 1 has to fit in these bits.
constexpr uintptr_t kIndexMask = (uintptr_t{1} << kIndexBits) - 1;

constexpr int kSysColors = 31;

// `stock` and `sys_brushes` hold ready-made handles rather than objects, with null at an index
// that has none; `live` counts non-stock objects only.
struct Table {
  std::vector<Object> slots;
  std::deque<size_t> free_slots;  // FIFO, so a freed slot is reused as late as possible
  int live = 0;
  void* stock[18] = {};
  void* sys_brushes[kSysColors] = {};
};

// The very first object, a brush in slot 0 with generation 1, gets 0x01100001. Storing index + 1
// keeps the low bits nonzero, so a null handle can't name slot 0.
void* encode(size_t index, const Object& o) {
  uintptr_t v = (static_cast<uintptr_t>(o.generation) << 24) |
                (static_cast<uintptr_t>(o.kind) << kIndexBits) | (index + 1);
  return reinterpret_cast<void*>(v);
}

// Only splits the bits, and fails just when the index part is zero. The index may lie past the
// table and the kind may match no enumerator, so find() has to check both against the slot.
bool decode(const void* handle, size_t* index, Kind* kind, uint32_t* generation) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  if ((v & kIndexMask) == 0) return false;
  *index = (v & kIndexMask) - 1;
  *kind = static_cast<Kind>((v >> kIndexBits) & 0xF);
  *generation = static_cast<uint32_t>(v >> 24);
  return true;
}

// Takes the table as a parameter because table() calls it while its own static is still being
// initialised; going through table() there would re-enter that initialisation. The object is
// copied and the generation it carries is ignored.
void* insert_into(Table& t, const Object& object) {
  size_t index;
  if (!t.free_slots.empty()) {
    index = t.free_slots.front();
    t.free_slots.pop_front();
  } else {
    // Reached only when no freed slot is waiting, so a table at its limit still serves inserts
    // after a deletion.
    if (t.slots.size() >= kIndexMask) return nullptr;
    index = t.slots.size();
    t.slots.emplace_back();
  }
  // Read before the copy below overwrites the slot. erase() leaves the old generation behind, so a
  // slot last used with generation 5 now gets 6 and handles carrying 5 stop matching. After
  // 0xFFFFFF it restarts at 1.
  uint32_t generation = t.slots[index].generation + 1;
  if (generation == 0 || generation > 0xFFFFFFu) generation = 1;  // fits any pointer width
  t.slots[index] = object;
  t.slots[index].generation = generation;
  if (!object.stock) ++t.live;
  return encode(index, t.slots[index]);
}

Object make_brush(COLORREF color, bool stock) {
  Object o;
  o.kind = Kind::brush;
  o.stock = stock;
  o.color = color;
  return o;
}

Object make_pen(int style, int width, COLORREF color, bool stock) {
  Object o;
  o.kind = Kind::pen;
  o.stock = stock;
  o.pen_style = style;
  // A width of 0 or less becomes 1, so CreatePen(PS_SOLID, 0, c) gives a one-pixel pen.
  o.pen_width = width < 1 ? 1 : width;
  o.color = color;
  o.hollow = style == PS_NULL;
  return o;
}

Object make_font(const char* face, LONG height, LONG weight) {
  Object o;
  o.kind = Kind::font;
  o.stock = true;
  o.logfont.lfHeight = height;
  o.logfont.lfWeight = weight;
  o.logfont.lfCharSet = SHIFTJIS_CHARSET;
  // Copies at most size - 1 bytes into a zeroed LOGFONT, so the last byte stays 0 and the name is
  // terminated even when cut short.
  std::strncpy(o.logfont.lfFaceName, face, sizeof o.logfont.lfFaceName - 1);
  return o;
}

// The classic colours of the system palette; index 25 has no colour.
constexpr COLORREF kSysColorValues[kSysColors] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(192, 192, 192),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    0,                   // (none)
    RGB(0, 0, 255),      // COLOR_HOTLIGHT
    RGB(16, 132, 208),   // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),      // COLOR_MENUHILIGHT
    RGB(192, 192, 192),  // COLOR_MENUBAR
};

bool sys_color_exists(int index) { return index >= 0 && index < kSysColors && index != 25; }

// Built on the first call, which fills in all stock objects and system-colour brushes before any
// other handle can be given out.
Table& table() {
  static Table* t = [] {
    auto* tb = new Table;  // never freed: see gdi_objects.h
    const COLORREF grays[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                               RGB(64, 64, 64), RGB(0, 0, 0)};
    // Relies on the five brush indices being consecutive and in the same order as `grays`, from
    // white to black.
    for (int i = WHITE_BRUSH; i <= BLACK_BRUSH; ++i)
      tb->stock[i] = insert_into(*tb, make_brush(grays[i], true));
    Object hollow = make_brush(0, true);
    hollow.hollow = true;
    tb->stock[NULL_BRUSH] = insert_into(*tb, hollow);
    tb->stock[WHITE_PEN] = insert_into(*tb, make_pen(PS_SOLID, 1, RGB(255, 255, 255), true));
    tb->stock[BLACK_PEN] = insert_into(*tb, make_pen(PS_SOLID, 1, RGB(0, 0, 0), true));
    tb->stock[NULL_PEN] = insert_into(*tb, make_pen(PS_NULL, 1, 0, true));
    // Fonts of height 0 take the default size (9 points) at the display's resolution.
    const char* gothic =
        "\xef\xbc\xad\xef\xbc\xb3 "
        "\xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";  // ＭＳ Ｐゴシック
    const char* fixed =
        "\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";  // ＭＳ
                                                                                      // ゴシック
    tb->stock[10] = insert_into(*tb, make_font(fixed, 0, FW_NORMAL));  // OEM_FIXED_FONT
    tb->stock[11] = insert_into(*tb, make_font(fixed, 0, FW_NORMAL));  // ANSI_FIXED_FONT
    tb->stock[ANSI_VAR_FONT] = insert_into(*tb, make_font(gothic, 0, FW_NORMAL));
    tb->stock[SYSTEM_FONT] = insert_into(*tb, make_font(gothic, 0, FW_NORMAL));
    // The same handle, not a copy: both indices share one object and therefore one realized font
    // id.
    tb->stock[DEVICE_DEFAULT_FONT] = tb->stock[SYSTEM_FONT];
    tb->stock[16] = insert_into(*tb, make_font(fixed, 0, FW_NORMAL));  // SYSTEM_FIXED_FONT
    tb->stock[DEFAULT_GUI_FONT] = insert_into(*tb, make_font(gothic, 0, FW_NORMAL));
    for (int i = 0; i < kSysColors; ++i) {
      // Index 25 is skipped, so its entry in `sys_brushes` stays null.
      if (!sys_color_exists(i)) continue;
      Object b = make_brush(kSysColorValues[i], true);
      b.sys_color = i;
      tb->sys_brushes[i] = insert_into(*tb, b);
    }
    return tb;
  }();
  return *t;
}

}  // namespace

// The pointer leads into the slot vector, so it holds only until an insert makes that vector grow;
// keep the handle and look it up again instead. Kind and generation must both match the slot: once
// slot 0 has been freed and refilled, 0x01100001 meets generation 2 and yields null.
Object* find(const void* handle, Kind kind) {
  size_t index;
  Kind k;
  uint32_t generation;
  if (!decode(handle, &index, &k, &generation)) return nullptr;
  Table& t = table();
  if (index >= t.slots.size()) return nullptr;
  Object& o = t.slots[index];
  if (o.kind == Kind::none || o.kind != k || o.generation != generation) return nullptr;
  if (kind != Kind::none && o.kind != kind) return nullptr;
  return &o;
}

void* insert(const Object& object) { return insert_into(table(), object); }

// Resetting the slot sets its kind to none, so a second erase of the same handle fails in find()
// and the slot can't enter the free list twice.
bool erase(const void* handle) {
  Object* o = find(handle, Kind::none);
  if (!o || o->stock) return false;
  Table& t = table();
  size_t index = (reinterpret_cast<uintptr_t>(handle) & kIndexMask) - 1;
  // Has to come before the reset below, which clears the slot's only pointer to the DC state.
  if (o->dc) delete_dc(o->dc);
  // Carried across the reset so that the next insert into this slot counts on from it; starting
  // again from 0 would make old handles valid once more.
  uint32_t generation = o->generation;
  *o = Object();
  o->generation = generation;
  t.free_slots.push_back(index);
  --t.live;
  return true;
}

Kind kind_of(const void* handle) {
  Object* o = find(handle, Kind::none);
  return o ? o->kind : Kind::none;
}

void* stock_object(int index) {
  if (index < 0 || index >= 18) return nullptr;
  return table().stock[index];
}

HBRUSH sys_color_brush(int index) {
  if (!sys_color_exists(index)) return nullptr;
  return static_cast<HBRUSH>(table().sys_brushes[index]);
}

int live_object_count() { return table().live; }

namespace {
// Released DCs beyond this many are deleted instead of kept.
constexpr size_t kSpareDcs = 8;
// Never freed, like the table: the DCs it holds stay reachable to the end.
std::vector<Dc*>& spare_dcs() {
  static auto* spare = new std::vector<Dc*>;
  return *spare;
}
}  // namespace

// A spare DC is reset here, when it is taken, so no selection, colour or clip from its last use
// carries over.
Dc* new_dc() {
  std::vector<Dc*>& spare = spare_dcs();
  if (spare.empty()) return new Dc;
  Dc* d = spare.back();
  spare.pop_back();
  *d = Dc{};
  return d;
}

// `dc` must not be null, since new_dc() writes through whatever the list holds; erase() tests for
// that first. The handle table is not touched here.
void delete_dc(Dc* dc) {
  std::vector<Dc*>& spare = spare_dcs();
  if (spare.size() < kSpareDcs)
    spare.push_back(dc);
  else
    delete dc;
}

Dc* find_dc(HDC dc) {
  Object* o = find(dc, Kind::dc);
  return o ? o->dc : nullptr;
}

// A null or deleted selection ends at the stock brush. That second look-up can be dereferenced
// unchecked because erase() refuses stock objects.
const Object& selected_brush(const Dc& dc) {
  if (Object* o = find(dc.brush, Kind::brush)) return *o;
  return *find(stock_object(WHITE_BRUSH), Kind::brush);
}

const Object& selected_pen(const Dc& dc) {
  if (Object* o = find(dc.pen, Kind::pen)) return *o;
  return *find(stock_object(BLACK_PEN), Kind::pen);
}

// Not const, unlike the brush and pen versions, because realize_font() stores the opened id in the
// object.
Object& selected_font(const Dc& dc) {
  if (Object* o = find(dc.font, Kind::font)) return *o;
  return *find(stock_object(SYSTEM_FONT), Kind::font);
}

// The resolution is asked for once and kept for the life of the process; a result of zero or less
// counts as 96.
int logical_dpi() {
  static int dpi = static_cast<int>(std::lround(x11::draw::dpi()));
  return dpi > 0 ? dpi : 96;
}

int realize_font(Object& font) {
  // -2 means not tried yet. A remembered -1 is returned as well, so a font that failed with a
  // display present is not opened again.
  if (font.realized != -2) return font.realized;
  const LOGFONT& lf = font.logfont;
  long height = lf.lfHeight;
  // 9 points at 96 dpi is 9 * 96 / 72 = 12, passed as -12; a negative LOGFONT height means
  // character height rather than cell height.
  if (height == 0) height = -std::lround(9.0 * logical_dpi() / 72.0);
  std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
  int id = x11::font::open(face, font_choices(face), height, lf.lfWeight, lf.lfItalic != 0);
  // Without a display nothing is cached, so a later call can still succeed.
  if (id >= 0 || x11::draw::available()) font.realized = id;
  return id;
}

}  // namespace gdi

// ---------------------------------------------------------------- the API

HBRUSH CreateSolidBrush(COLORREF color) {
  // Only the low 24 bits paint: CLR_INVALID (0xFFFFFFFF) makes a white brush.
  return static_cast<HBRUSH>(gdi::insert(gdi::make_brush(color, false)));
}

// Styles outside PS_SOLID to PS_NULL are drawn solid instead of being refused.
HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_NULL) style = PS_SOLID;
  return static_cast<HPEN>(gdi::insert(gdi::make_pen(style, width, color, false)));
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  gdi::Object o;
  o.kind = gdi::Kind::font;
  o.logfont = *lf;
  // The caller's face name may fill the whole array without a terminator, so the last byte is
  // forced to 0. The font itself is opened later, by realize_font().
  o.logfont.lfFaceName[sizeof o.logfont.lfFaceName - 1] = 0;
  return static_cast<HFONT>(gdi::insert(o));
}

HGDIOBJ GetStockObject(int index) { return gdi::stock_object(index); }

// An index without a colour gives 0, which can't be told apart from black.
DWORD GetSysColor(int index) {
  return gdi::sys_color_exists(index) ? gdi::kSysColorValues[index] : 0;
}

// These brushes are flagged stock, so DeleteObject returns FALSE for them and they stay usable.
HBRUSH GetSysColorBrush(int index) { return gdi::sys_color_brush(index); }

BOOL DeleteObject(HGDIOBJ object) {
  gdi::Kind kind = gdi::kind_of(object);
  // erase() would accept a DC handle too, so the kinds are limited here; a DC can't be ended
  // through DeleteObject.
  if (kind != gdi::Kind::brush && kind != gdi::Kind::pen && kind != gdi::Kind::font) return FALSE;
  // A DC that still has it selected falls back to the stock default when it draws.
  return gdi::erase(object) ? TRUE : FALSE;
}

// The object's kind decides which selection is replaced. Only the handle is stored, with no
// reference count, and the returned one may be null or name an object deleted since. A COLOR_x + 1
// value is no table handle, so it gives null and changes nothing.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d) return nullptr;
  HGDIOBJ previous = nullptr;
  switch (gdi::kind_of(object)) {
    case gdi::Kind::brush:
      previous = d->brush;
      d->brush = static_cast<HBRUSH>(object);
      break;
    case gdi::Kind::pen:
      previous = d->pen;
      d->pen = static_cast<HPEN>(object);
      break;
    case gdi::Kind::font:
      previous = d->font;
      d->font = static_cast<HFONT>(object);
      break;
    default:
      return nullptr;
  }
  return previous;
}

// Returns the stored handle as it is, without the fallback to a stock object that selected_brush()
// and its siblings apply.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  gdi::Dc* d = gdi::find_dc(dc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_BRUSH:
      return d->brush;
    case OBJ_PEN:
      return d->pen;
    case OBJ_FONT:
      return d->font;
    default:
      return nullptr;
  }
}

// Stale and foreign handles come back from kind_of() as none and give 0.
int GetObjectType(HGDIOBJ object) {
  switch (gdi::kind_of(object)) {
    case gdi::Kind::brush:
      return OBJ_BRUSH;
    case gdi::Kind::pen:
      return OBJ_PEN;
    case gdi::Kind::font:
      return OBJ_FONT;
    case gdi::Kind::dc:
      return OBJ_DC;
    default:
      return 0;
  }
}
