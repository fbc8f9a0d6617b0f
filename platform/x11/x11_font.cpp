// Xft fonts with linked faces and per-character fallback; see x11_font.h. A text is cut
// into runs of characters that one face can show; each run is measured and drawn with
// that face. Where fontconfig gives no font at all, text falls back to a core font of
// the X server, which every server has.
#include "platform/x11/x11_font.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_draw.h"
#include "platform/x11/x11_draw_send.h"
#include "platform/x11/x11_frame.h"

namespace x11::font {

namespace {

constexpr FT_UInt kNoGlyph = ~FT_UInt{0};

struct Face {
  FcPattern* pattern = nullptr;  // the request after configuration, for fallbacks
  // [0] the primary face, [1, links] the linked faces, then fallbacks as needed. A
  // linked face is opened when a character first needs it (nullptr until then): most
  // texts never leave the primary, and an opened face maps its font file.
  std::vector<XftFont*> fonts;
  size_t links = 0;
  std::vector<FcPattern*> link_match;  // per linked face: fontconfig's match, until opened
  XFontStruct* core = nullptr;         // instead of `fonts`, when fontconfig gives no font
  FcFontSet* fallbacks = nullptr;
  std::vector<int> fallback_font;  // per fallbacks entry: index in fonts, -1 unopened
  std::unordered_map<FcChar32, int> font_of_char;
  // Which of `fonts` shows each ASCII character, -1 until first asked: digits and
  // letters are cut into runs without asking fontconfig about every character.
  std::array<int, 128> ascii_font;
  // The advance of each ASCII character in its face, -1 until first measured. A text's
  // width is the sum of its glyphs' advances (Xft applies no kerning), so a text of
  // ASCII characters is measured without asking Xft.
  std::array<int, 128> ascii_advance;
  // The glyph of each ASCII character in its face (kNoGlyph until first drawn), so that
  // such runs are drawn by glyph without decoding them and asking Xft for each.
  std::array<FT_UInt, 128> ascii_glyph;
  // The widths of the texts measured last: a control's text is measured to lay it out
  // and again to draw it, and a display that ticks shows the same texts again.
  struct Width {
    std::string text;
    int width = 0;
  };
  std::array<Width, 8> widths;
  size_t next_width = 0;
  Metrics metrics;
  std::string family;
  Face() {
    ascii_font.fill(-1);
    ascii_advance.fill(-1);
    ascii_glyph.fill(kNoGlyph);
  }
};

struct Fonts {
  Display* dpy = nullptr;
  std::vector<Face> faces;
  std::map<std::tuple<std::string, long, long, bool>, int> by_request;
  std::map<std::string, bool> family_installed;
  // One XftDraw (a Picture of the window) for each window texts are drawn in, kept
  // until the window goes: moving one between windows costs a Picture's free, creation
  // and clip every time, and a tick draws into two windows in turn.
  std::unordered_map<Drawable, XftDraw*> draws;
  XFontStruct* core = nullptr;  // the server's font, opened on first need
  bool core_tried = false;
  GC core_gc = nullptr;
};

Fonts* fonts() {
  static Fonts* f = [] {
    auto* fs = new Fonts;  // process lifetime: faces are shared by every font handle
    fs->dpy = x11::display();
    return fs;
  }();
  return f->dpy ? f : nullptr;
}

bool installed(Fonts* fs, const std::string& family) {
  auto it = fs->family_installed.find(family);
  if (it != fs->family_installed.end()) return it->second;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, p, os);
  bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  fs->family_installed[family] = found;
  return found;
}

int fc_weight(long weight) {
  if (weight <= 0) weight = FW_NORMAL;
  return FcWeightFromOpenType(static_cast<int>(std::min(weight, 1000L)));
}

FcPattern* request(const std::string& family, double pixels, long weight, bool italic) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddDouble(p, FC_PIXEL_SIZE, pixels);
  FcPatternAddInteger(p, FC_WEIGHT, fc_weight(weight));
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The program's texts are Japanese: among the fonts that could stand in for a face or
  // show a character it lacks, prefer those made for Japanese, so that kanji never come
  // out in a Chinese font's shapes.
  FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  // On a colormapped screen the server blends antialiased glyphs through an 8-bit colour
  // table that knows only the cells of its start, and fills the space around them with
  // another colour: Xft's own drawing there (core requests, glyphs without shades) reads.
  if (!x11::draw::format().valid()) FcPatternAddBool(p, XFT_RENDER, FcFalse);
  return p;
}

// Fontconfig's match for a request, with the screen's and the user's settings applied;
// `configured` gets the request so configured, when asked for.
FcPattern* match_request(Fonts* fs, FcPattern* req, FcPattern** configured) {
  FcPattern* p = FcPatternDuplicate(req);
  XftDefaultSubstitute(fs->dpy, x11::screen(), p);
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, p, &result);
  if (configured)
    *configured = p;
  else
    FcPatternDestroy(p);
  return match;
}

XftFont* open_matched(Fonts* fs, FcPattern* req, FcPattern** configured) {
  FcPattern* match = match_request(fs, req, configured);
  XftFont* font = match ? XftFontOpenPattern(fs->dpy, match) : nullptr;  // owns match
  if (!font && match) FcPatternDestroy(match);
  return font;
}

// Whether linked face `i` shows `c`, told by its match's character set and opening it
// the first time it does. Xft answers from the same set once the face is open.
bool linked_has(Fonts* fs, Face& f, size_t i, FcChar32 c) {
  if (f.fonts[i]) return XftCharExists(fs->dpy, f.fonts[i], c);
  FcPattern*& match = f.link_match[i - 1];
  if (!match) return false;  // could not be opened
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch && !FcCharSetHasChar(cs, c))
    return false;
  f.fonts[i] = XftFontOpenPattern(fs->dpy, match);  // owns match once open
  if (!f.fonts[i]) FcPatternDestroy(match);
  match = nullptr;
  return f.fonts[i] && XftCharExists(fs->dpy, f.fonts[i], c);
}

// The face index in `f.fonts` that shows `c`: the primary face, else the first linked
// face that has it, else a fallback opened on first need; 0 (the primary, which draws
// its missing-glyph box) when no installed font has it.
int font_for_char(Fonts* fs, Face& f, FcChar32 c) {
  if (XftCharExists(fs->dpy, f.fonts[0], c)) return 0;
  for (size_t i = 1; i <= f.links; ++i)
    if (linked_has(fs, f, i, c)) return static_cast<int>(i);
  auto it = f.font_of_char.find(c);
  if (it != f.font_of_char.end()) return it->second;
  int chosen = 0;
  if (!f.fallbacks) {
    FcResult result;
    f.fallbacks = FcFontSort(nullptr, f.pattern, FcTrue, nullptr, &result);
    if (f.fallbacks) f.fallback_font.assign(static_cast<size_t>(f.fallbacks->nfont), -1);
  }
  for (int i = 0; f.fallbacks && i < f.fallbacks->nfont; ++i) {
    FcCharSet* cs = nullptr;
    if (FcPatternGetCharSet(f.fallbacks->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch ||
        !FcCharSetHasChar(cs, c))
      continue;
    if (f.fallback_font[static_cast<size_t>(i)] < 0) {
      FcPattern* rendered = FcFontRenderPrepare(nullptr, f.pattern, f.fallbacks->fonts[i]);
      XftFont* font = rendered ? XftFontOpenPattern(fs->dpy, rendered) : nullptr;
      if (!font) {
        if (rendered) FcPatternDestroy(rendered);
        continue;
      }
      f.fonts.push_back(font);
      f.fallback_font[static_cast<size_t>(i)] = static_cast<int>(f.fonts.size()) - 1;
    }
    chosen = f.fallback_font[static_cast<size_t>(i)];
    break;
  }
  f.font_of_char[c] = chosen;
  return chosen;
}

int font_for(Fonts* fs, Face& f, FcChar32 c) {
  if (c >= f.ascii_font.size()) return font_for_char(fs, f, c);
  int& known = f.ascii_font[c];
  if (known < 0) known = font_for_char(fs, f, c);
  return known;
}

struct Run {
  int font;
  const char* text;
  int bytes;
};

std::vector<Run> runs(Fonts* fs, Face& f, const char* s, int bytes) {
  std::vector<Run> out;
  int i = 0;
  while (i < bytes) {
    FcChar32 c;
    int len = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(s + i), &c, bytes - i);
    if (len <= 0) {  // a malformed byte: shown by the primary face on its own
      len = 1;
      c = 0xFFFD;
    }
    int font = font_for(fs, f, c);
    if (!out.empty() && out.back().font == font && out.back().text + out.back().bytes == s + i)
      out.back().bytes += len;
    else
      out.push_back(Run{font, s + i, len});
    i += len;
  }
  return out;
}

int run_width(Fonts* fs, Face& f, const Run& r) {
  XGlyphInfo info;
  XftTextExtentsUtf8(fs->dpy, f.fonts[static_cast<size_t>(r.font)],
                     reinterpret_cast<const FcChar8*>(r.text), r.bytes, &info);
  return info.xOff;
}

Face* face_of(int font) {
  Fonts* fs = fonts();
  if (!fs || font < 0 || font >= static_cast<int>(fs->faces.size())) return nullptr;
  return &fs->faces[static_cast<size_t>(font)];
}

int width_of(Fonts* fs, Face& f, const char* s, int bytes) {
  const size_t n = static_cast<size_t>(bytes);
  int ascii_width = 0;
  size_t i = 0;
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= f.ascii_advance.size()) break;
    int& advance = f.ascii_advance[c];
    if (advance < 0) advance = run_width(fs, f, Run{font_for(fs, f, c), s + i, 1});
    ascii_width += advance;
  }
  if (i == n) return ascii_width;
  for (const Face::Width& known : f.widths)
    if (known.text.size() == n && std::memcmp(known.text.data(), s, n) == 0) return known.width;
  int w = 0;
  for (const Run& r : runs(fs, f, s, bytes)) w += run_width(fs, f, r);
  Face::Width& slot = f.widths[f.next_width];
  f.next_width = (f.next_width + 1) % f.widths.size();
  slot.text.assign(s, n);
  slot.width = w;
  return w;
}

// The text as the core font's characters: UCS-2 for a two-byte (ISO 10646) font, else
// Latin-1; what the font cannot encode becomes '?'.
std::vector<XChar2b> core_chars(const XFontStruct* font, const char* s, int bytes) {
  std::vector<XChar2b> out;
  const bool two_byte = font->max_byte1 > 0;
  for (int i = 0; i < bytes;) {
    FcChar32 c;
    int len = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(s + i), &c, bytes - i);
    if (len <= 0) {
      len = 1;
      c = '?';
    }
    if (c > (two_byte ? 0xFFFFu : 0xFFu)) c = '?';
    out.push_back(
        XChar2b{static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c & 0xFF)});
    i += len;
  }
  return out;
}

// A core font of the server: the Unicode "fixed" where the server has it, else the
// "fixed" that every X server builds in.
XFontStruct* core_font(Fonts* fs) {
  if (!fs->core_tried) {
    fs->core_tried = true;
    for (const char* name :
         {"-misc-fixed-medium-r-semicondensed--13-*-*-*-c-60-iso10646-1", "fixed"}) {
      x11::ErrorTrap trap;  // a font the server lacks is an error, not a reason to exit
      fs->core = XLoadQueryFont(fs->dpy, name);
      trap.ok();
      if (fs->core) break;
    }
  }
  return fs->core;
}

// Says once for the whole run that fontconfig gave no font, and what text is drawn in
// instead, so that a missing font is not mistaken for a fault of the program.
void report_no_font(const std::vector<gdi::FontChoice>& wanted, const XFontStruct* core) {
  static bool said = false;
  if (said) return;
  said = true;
  std::string names;
  auto add = [&names](const std::string& family) {
    if (names.find(family) == std::string::npos) names += family + ", ";
  };
  for (const gdi::FontChoice& c : wanted) {
    add(c.family);
    for (const std::string& l : c.links) add(l);
  }
  std::fprintf(stderr, "tinctra: fontconfig gives no font (%sor any other): %s\n", names.c_str(),
               core ? "text is drawn in the X server's font \"fixed\""
                    : "the X server has no font either, so no text is drawn");
  std::fflush(stderr);
}

}  // namespace

int open(const std::string& face, const std::vector<gdi::FontChoice>& choices, long height,
         long weight, bool italic) {
  Fonts* fs = fonts();
  if (!fs) return -1;
  auto key = std::make_tuple(face, height, weight, italic);
  auto cached = fs->by_request.find(key);
  if (cached != fs->by_request.end()) return cached->second;

  gdi::FontChoice choice{"sans-serif", {}};
  for (const gdi::FontChoice& candidate : choices) {
    if (installed(fs, candidate.family)) {
      choice = candidate;
      break;
    }
  }
  const std::string& family = choice.family;
  double pixels = height < 0 ? -static_cast<double>(height) : static_cast<double>(height);
  if (pixels < 1) pixels = 1;
  FcPattern* req = request(family, pixels, weight, italic);
  FcPattern* configured = nullptr;
  XftFont* font = open_matched(fs, req, &configured);
  if (font && height > 0 && font->ascent + font->descent > 0 &&
      font->ascent + font->descent != height) {
    // A cell height: scale the em so that ascent + descent comes out at the request.
    double em = pixels * pixels / (font->ascent + font->descent);
    FcPattern* req2 = request(family, std::round(em), weight, italic);
    FcPattern* configured2 = nullptr;
    if (XftFont* font2 = open_matched(fs, req2, &configured2)) {
      XftFontClose(fs->dpy, font);
      FcPatternDestroy(configured);
      font = font2;
      configured = configured2;
      pixels = std::round(em);
    } else if (configured2) {
      FcPatternDestroy(configured2);
    }
    FcPatternDestroy(req2);
  }
  FcPatternDestroy(req);
  Face f;
  if (!font) {
    if (configured) FcPatternDestroy(configured);
    XFontStruct* core = core_font(fs);
    report_no_font(choices, core);
    if (!core) return -1;
    f.core = core;
    f.family = "fixed";
    f.metrics.ascent = core->ascent;
    f.metrics.descent = core->descent;
    f.metrics.em = core->ascent + core->descent;
    f.metrics.max_char_width = core->max_bounds.width;
    XChar2b x{0, 'x'};
    f.metrics.ave_char_width = XTextWidth16(core, &x, 1);
    f.metrics.weight = FW_NORMAL;
  } else {
    f.pattern = configured;
    f.fonts.push_back(font);
    // The linked faces at the primary's size, for the characters it lacks. One that is
    // not installed is left out: fontconfig would answer with some other face.
    for (const std::string& link : choice.links) {
      if (!installed(fs, link)) continue;
      FcPattern* lreq = request(link, pixels, weight, italic);
      FcPattern* linked = match_request(fs, lreq, nullptr);
      FcPatternDestroy(lreq);
      if (!linked) continue;
      f.fonts.push_back(nullptr);
      f.link_match.push_back(linked);
      ++f.links;
    }
    FcChar8* fam = nullptr;
    if (FcPatternGetString(font->pattern, FC_FAMILY, 0, &fam) == FcResultMatch)
      f.family = reinterpret_cast<const char*>(fam);
    f.metrics.ascent = font->ascent;
    f.metrics.descent = font->descent;
    f.metrics.em = static_cast<int>(std::lround(pixels));
    f.metrics.max_char_width = font->max_advance_width;
    XGlyphInfo info;
    XftTextExtentsUtf8(fs->dpy, font, reinterpret_cast<const FcChar8*>("x"), 1, &info);
    f.metrics.ave_char_width = info.xOff;
    int fw = 0;
    f.metrics.weight = FcPatternGetInteger(font->pattern, FC_WEIGHT, 0, &fw) == FcResultMatch
                           ? static_cast<int>(FcWeightToOpenType(fw))
                           : static_cast<int>(weight > 0 ? weight : FW_NORMAL);
  }
  fs->faces.push_back(std::move(f));
  int id = static_cast<int>(fs->faces.size()) - 1;
  fs->by_request[key] = id;
  return id;
}

bool metrics(int font, Metrics* out) {
  Face* f = face_of(font);
  if (!f) return false;
  *out = f->metrics;
  return true;
}

std::string family(int font) {
  Face* f = face_of(font);
  return f ? f->family : std::string();
}

int text_width(int font, const char* utf8, int bytes) {
  Face* f = face_of(font);
  if (!f || !utf8 || bytes <= 0) return 0;
  if (f->core) {
    std::vector<XChar2b> chars = core_chars(f->core, utf8, bytes);
    return XTextWidth16(f->core, chars.data(), static_cast<int>(chars.size()));
  }
  return width_of(fonts(), *f, utf8, bytes);
}

void draw_text(unsigned long drawable, const RECT& clip, int font, int x, int top, const char* utf8,
               int bytes, COLORREF color) {
  Face* f = face_of(font);
  if (!f || !drawable || !utf8 || bytes <= 0) return;
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  x11::frame::Op op;
  op.kind = x11::frame::Op::kText;
  op.color = color;
  op.clip = clip;
  op.font = font;
  op.x = x;
  op.top = top;
  op.utf8.assign(utf8, static_cast<size_t>(bytes));
  // Glyphs may reach past their advances and their cell: a cell height on each side
  // takes in any overhang a face has.
  const int h = std::max(1, f->metrics.ascent + f->metrics.descent);
  const int width = text_width(font, utf8, bytes);
  op.rect =
      RECT{std::max<LONG>(clip.left, x - h), std::max<LONG>(clip.top, top - h),
           std::min<LONG>(clip.right, x + width + h), std::min<LONG>(clip.bottom, top + 2 * h)};
  if (x11::frame::record(drawable, std::move(op))) return;
  x11::frame::forget(drawable);
  x11::send::text(drawable, clip, font, x, top, op.utf8, color);
}

void forget_window(unsigned long window) {
  Fonts* fs = fonts();
  if (!fs) return;
  auto it = fs->draws.find(window);
  if (it == fs->draws.end()) return;
  XftDrawDestroy(it->second);  // its Picture outlives the window until freed
  fs->draws.erase(it);
}

}  // namespace x11::font

namespace x11::send {

void text(unsigned long drawable, const RECT& clip, int font, int x, int top,
          const std::string& utf8_text, COLORREF color) {
  using namespace x11::font;
  Face* f = face_of(font);
  Fonts* fs = fonts();
  const char* utf8 = utf8_text.data();
  const int bytes = static_cast<int>(utf8_text.size());
  if (!f || !drawable || bytes <= 0) return;
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  XRectangle r;
  r.x = static_cast<short>(clip.left);
  r.y = static_cast<short>(clip.top);
  r.width = static_cast<unsigned short>(clip.right - clip.left);
  r.height = static_cast<unsigned short>(clip.bottom - clip.top);
  if (f->core) {
    if (!fs->core_gc) {
      XGCValues v;
      v.font = f->core->fid;
      fs->core_gc = XCreateGC(fs->dpy, drawable, GCFont, &v);
    }
    XSetForeground(fs->dpy, fs->core_gc, x11::draw::pixel_of(color));
    XSetClipRectangles(fs->dpy, fs->core_gc, 0, 0, &r, 1, Unsorted);
    std::vector<XChar2b> chars = core_chars(f->core, utf8, bytes);
    XDrawString16(fs->dpy, drawable, fs->core_gc, x, top + f->metrics.ascent, chars.data(),
                  static_cast<int>(chars.size()));
    note_drawn();
    return;
  }
  int scr = x11::screen();
  if (fs->draws.size() >= 64 && !fs->draws.count(drawable)) {
    // Texts drawn into windows not ours (the desktop's), which no destruction of ours
    // forgets: bounded all the same.
    for (auto& [window, d] : fs->draws) XftDrawDestroy(d);
    fs->draws.clear();
  }
  XftDraw*& draw = fs->draws[drawable];
  if (!draw)
    draw = XftDrawCreate(fs->dpy, drawable, DefaultVisual(fs->dpy, scr),
                         DefaultColormap(fs->dpy, scr));
  if (!draw) {
    fs->draws.erase(drawable);
    return;
  }
  XftDrawSetClipRectangles(draw, 0, 0, &r, 1);  // Xft sends nothing for the same clip
  XRenderColor rc;
  rc.red = static_cast<unsigned short>(GetRValue(color) * 257);
  rc.green = static_cast<unsigned short>(GetGValue(color) * 257);
  rc.blue = static_cast<unsigned short>(GetBValue(color) * 257);
  rc.alpha = 0xFFFF;
  XftColor xc;
  // On a true-colour visual Xft computes the pixel itself: no round trip. On a
  // colormapped one the cell is the drawing layer's, allocated once for the colour.
  const bool true_colour = x11::draw::format().valid();
  if (!true_colour) {
    xc.pixel = x11::draw::pixel_of(color);
    xc.color = rc;
  } else if (!XftColorAllocValue(fs->dpy, DefaultVisual(fs->dpy, scr),
                                 DefaultColormap(fs->dpy, scr), &rc, &xc)) {
    return;
  }
  int baseline = top + f->metrics.ascent;
  const std::vector<Run> cut = runs(fs, *f, utf8, bytes);
  for (size_t i = 0; i < cut.size(); ++i) {
    const Run& run = cut[i];
    XftFont* xf = f->fonts[static_cast<size_t>(run.font)];
    FT_UInt glyphs[64];
    bool ascii = run.bytes <= 64;
    for (int k = 0; ascii && k < run.bytes; ++k) {
      const unsigned char c = static_cast<unsigned char>(run.text[k]);
      if (c >= f->ascii_glyph.size()) {
        ascii = false;
        break;
      }
      FT_UInt& g = f->ascii_glyph[c];
      if (g == kNoGlyph) g = XftCharIndex(fs->dpy, xf, c);
      glyphs[k] = g;
    }
    if (ascii)
      XftDrawGlyphs(draw, &xc, xf, x, baseline, glyphs, run.bytes);
    else
      XftDrawStringUtf8(draw, &xc, xf, x, baseline, reinterpret_cast<const FcChar8*>(run.text),
                        run.bytes);
    if (i + 1 < cut.size()) x += run_width(fs, *f, run);
  }
  note_drawn();
  if (true_colour)
    XftColorFree(fs->dpy, DefaultVisual(fs->dpy, scr), DefaultColormap(fs->dpy, scr), &xc);
}

}  // namespace x11::send
