// Text through a DC: TextOut, DrawText (alignment, wrapping, '&' prefixes), and the
// measurements the dialog manager and controls lay out with. Glyphs come from the DC's
// font through x11_font, with fallback faces for characters the font lacks.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/gdi_objects.h"
#include "platform/model/text_layout.h"
#include "platform/x11/x11_draw.h"
#include "platform/x11/x11_font.h"

namespace gdi {
namespace {

// Draws and measures text for a device context. The handle is resolved to a Dc, the font selected
// there is realised into a FontUse, and its id and metrics serve the rest of the call. TextOut
// hands its string straight to draw_line, while DrawText first splits, places and clips its lines.
// Positions stay in client coordinates until a drawing call, where the DC's dx and dy are added.
struct FontUse {
  int id = -1;
  x11::font::Metrics m;
  int height() const { return m.ascent + m.descent; }
};

// True only when the font was realised and its metrics were read; on false `out` may be half
// filled, so callers leave before using it.
bool font_of(const Dc& d, FontUse* out) {
  Object& font = selected_font(d);
  out->id = realize_font(font);
  return out->id >= 0 && x11::font::metrics(out->id, &out->m);
}

int width(const FontUse& f, const std::string& s) {
  return x11::font::text_width(f.id, s.data(), static_cast<int>(s.size()));
}

// A negative count means zero-terminated; a null text has length 0 whatever the count, which lets
// DrawText build an empty string from it.
int length_of(LPCSTR text, int count) {
  if (!text) return 0;
  return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

// One line with its top-left at client (x, y): the cells first when the mode is opaque.
void draw_line(const Dc& d, const FontUse& f, const RECT& clip, int x, int y, const std::string& s,
               int line_width) {
  RECT dev_clip{clip.left + d.dx, clip.top + d.dy, clip.right + d.dx, clip.bottom + d.dy};
  if (d.bk_mode == OPAQUE)
    x11::draw::fill_rect(d.drawable, dev_clip,
                         RECT{x + d.dx, y + d.dy, x + line_width + d.dx, y + f.height() + d.dy},
                         d.bk_color);
  x11::font::draw_text(d.drawable, dev_clip, f.id, x + d.dx, y + d.dy, s.data(),
                       static_cast<int>(s.size()), d.text_color);
}

// Bytes in the UTF-8 character at `i`, judged by its lead byte: 0xE3 gives 3. The cap keeps a
// character cut off by the end of the string in range; a stray continuation byte counts as 1.
int char_length(const std::string& s, int i) {
  unsigned char c = static_cast<unsigned char>(s[static_cast<size_t>(i)]);
  int n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return std::min(n, static_cast<int>(s.size()) - i);
}

RECT intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

}  // namespace
}  // namespace gdi

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  gdi::Dc* d = gdi::find_dc(dc);
  gdi::FontUse f;
  if (!d || !text || count < 0 || !gdi::font_of(*d, &f)) return FALSE;
  std::string s(text, static_cast<size_t>(count));
  gdi::draw_line(*d, f, d->clip, x, y, s, gdi::width(f, s));
  return TRUE;
}

// Returns the height of the text drawn (with DT_VCENTER or DT_BOTTOM, from the top of
// the rectangle to the bottom of the text), 0 on failure.
int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  gdi::Dc* d = gdi::find_dc(dc);
  gdi::FontUse f;
  if (!d || !rect || !gdi::font_of(*d, &f)) return 0;
  std::string s(text ? text : "", static_cast<size_t>(gdi::length_of(text, count)));
  const int box_width = static_cast<int>(rect->right - rect->left);
  // One line as it stands (a control's text, drawn ten times a second) needs no layout.
  std::vector<gdi::TextLine> laid_out;
  gdi::TextLine single;
  const gdi::TextLine* lines = &single;
  size_t line_count = 1;
  if ((format & DT_SINGLELINE) && (format & DT_NOPREFIX)) {
    // Measured before the string is moved out. `underlined` stays empty on this path, as no
    // prefixes are looked for.
    single.width = gdi::width(f, s);
    single.text = std::move(s);
  } else {
    auto measure = [&](const std::string& t) { return gdi::width(f, t); };
    laid_out = gdi::layout_text(s, format, box_width, measure);
    lines = laid_out.data();
    line_count = laid_out.size();
  }
  const int line_height = f.height();
  const int total = line_height * static_cast<int>(line_count);

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (size_t i = 0; i < line_count; ++i) widest = std::max(widest, lines[i].width);
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }

  long y = rect->top;
  // Vertical alignment applies to single lines only. In a box 20 high, a 14-pixel line starts 3
  // down with DT_VCENTER and the call returns 17.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rect->top + (rect->bottom - rect->top - line_height) / 2;
    else if (format & DT_BOTTOM)
      y = rect->bottom - line_height;
  }
  RECT clip = (format & DT_NOCLIP) ? d->clip : gdi::intersect(d->clip, *rect);
  // One row below the baseline when the descent has room for it; with a descent of 1 the bar takes
  // the cell's last row instead.
  const int underline_y = f.m.ascent + (f.m.descent >= 2 ? 1 : 0);
  for (size_t i = 0; i < line_count; ++i) {
    const gdi::TextLine& l = lines[i];
    long x = rect->left;
    // A line wider than its box gets a negative offset: 130 centred in 100 starts 15 left of the
    // box, and the clip trims it unless DT_NOCLIP is set.
    if (format & DT_CENTER)
      x = rect->left + (box_width - l.width) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - l.width;
    gdi::draw_line(*d, f, clip, static_cast<int>(x), static_cast<int>(y), l.text, l.width);
    // Each `u` is a byte offset into the line, so the width of the text before it gives the bar's
    // start.
    for (int u : l.underlined) {
      int ux = gdi::width(f, l.text.substr(0, static_cast<size_t>(u)));
      int uw = gdi::width(f, l.text.substr(static_cast<size_t>(u),
                                           static_cast<size_t>(gdi::char_length(l.text, u))));
      RECT bar{x + ux + d->dx, y + underline_y + d->dy, x + ux + uw + d->dx,
               y + underline_y + 1 + d->dy};
      RECT dev_clip{clip.left + d->dx, clip.top + d->dy, clip.right + d->dx, clip.bottom + d->dy};
      x11::draw::fill_rect(d->drawable, dev_clip, bar, d->text_color);
    }
    y += line_height;
  }
  return static_cast<int>(y - rect->top);
}

BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
  gdi::Dc* d = gdi::find_dc(dc);
  gdi::FontUse f;
  if (!d || !size || count < 0 || (count > 0 && !text) || !gdi::font_of(*d, &f)) return FALSE;
  size->cx = count ? x11::font::text_width(f.id, text, count) : 0;
  size->cy = f.height();
  return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
  gdi::Dc* d = gdi::find_dc(dc);
  gdi::FontUse f;
  if (!d || !tm || !gdi::font_of(*d, &f)) return FALSE;
  *tm = TEXTMETRIC{};
  tm->tmHeight = f.height();
  tm->tmAscent = f.m.ascent;
  tm->tmDescent = f.m.descent;
  // The part of the cell beyond the em: ascent 11, descent 3 and em 12 give 2. A font whose em
  // exceeds its height reports 0.
  tm->tmInternalLeading = std::max(0, f.height() - f.m.em);
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = f.m.ave_char_width;
  tm->tmMaxCharWidth = f.m.max_char_width;
  tm->tmWeight = f.m.weight;
  return TRUE;
}
