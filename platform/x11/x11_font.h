// Fonts and text through Xft and fontconfig, in X-free terms for platform/gdi. A font
// is a small integer naming a cached face; characters its face lacks (Japanese in a
// Latin face, say) are drawn and measured with its linked faces, then with fontconfig's
// fallback fonts, so mixed text never shows empty boxes where any installed font has the
// glyph. Without any font from fontconfig, text is drawn in the X server's "fixed" font
// and stderr says so once.
#pragma once

#include <string>
#include <vector>

#include "platform/api/windows.h"
#include "platform/model/font_names.h"

namespace x11::font {

struct Metrics {
  int ascent = 0;
  int descent = 0;
  int em = 0;  // the character height in pixels (the em size)
  int ave_char_width = 0;
  int max_char_width = 0;
  int weight = FW_NORMAL;
};

// The font for a LOGFONT-style request: `height` < 0 is the character height in
// pixels, > 0 the cell height (ascent + descent); the caller turns 0 into a size.
// `choices` are the ways to show `face` (UTF-8), best first (gdi::font_choices gives
// them): the first installed family wins, with its linked families, else fontconfig's
// default sans, else the server's font. Cached per request, by face: a face comes with
// the same choices every time. -1 without a display or any font.
int open(const std::string& face, const std::vector<gdi::FontChoice>& choices, long height,
         long weight, bool italic);
bool metrics(int font, Metrics* out);
std::string family(int font);  // the family of the primary face, "" for a bad font
int text_width(int font, const char* utf8, int bytes);
// Draws with the top of the cell at `top`; nothing outside `clip` changes.
// One of our windows is destroyed: what texts were drawn into it with goes too.
void forget_window(unsigned long window);
void draw_text(unsigned long drawable, const RECT& clip, int font, int x, int top, const char* utf8,
               int bytes, COLORREF color);

}  // namespace x11::font
