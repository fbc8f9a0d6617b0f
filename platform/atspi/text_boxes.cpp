// Character rectangles from the layout that draws the text (text_boxes.h): measured
// with the control's own font through the same GDI calls its painting makes.
#include "platform/atspi/text_boxes.h"

#include <algorithm>
#include <string>

#include "platform/atspi/text_offsets.h"
#include "platform/atspi/tree.h"
#include "platform/controls/control_common.h"
#include "platform/model/text_layout.h"

namespace atspi {

namespace {

// A DC of the control with its font selected.
class FontDC {
 public:
  // The font that SelectObject displaces is kept in old_ so that the destructor can put it back.
  // Without a DC nothing is selected and old_ stays null.
  explicit FontDC(HWND h) : h_(h), dc_(GetDC(h)) {
    HFONT f = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
    if (dc_) old_ = SelectObject(dc_, controls::control_font(f));
  }
  // The old font goes back in before the DC is released, so the control's font is no longer
  // selected into it.
  ~FontDC() {
    if (!dc_) return;
    SelectObject(dc_, old_);
    ReleaseDC(h_, dc_);
  }
  // An empty string, a missing DC and a failed measurement give 0, so callers can measure an empty
  // prefix without a test of their own.
  int width(const std::string& s) const {
    SIZE sz{};
    if (!dc_ || s.empty() || !GetTextExtentPoint32(dc_, s.data(), static_cast<int>(s.size()), &sz))
      return 0;
    return sz.cx;
  }
  int line_height() const {
    TEXTMETRIC tm{};
    return dc_ && GetTextMetrics(dc_, &tm) ? tm.tmHeight : 0;
  }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND h_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// The result is sized to the character count first, so an early return or break leaves empty
// rectangles, never a short vector.
std::vector<RECT> edit_boxes(HWND h, const std::string& text) {
  const int n = char_count(text);
  std::vector<RECT> out(static_cast<size_t>(n), RECT{});
  FontDC dc(h);
  if (!dc) return out;
  const int height = dc.line_height();
  for (int i = 0; i < n; ++i) {
    const LRESULT p = SendMessage(h, EM_POSFROMCHAR, static_cast<WPARAM>(i), 0);
    if (p == -1) break;
    // The casts to short keep the sign: a character scrolled off to the left has a negative
    // position, and 0xFFF6 must read as -10, not 65526.
    const int x = static_cast<short>(LOWORD(p)), y = static_cast<short>(HIWORD(p));
    out[static_cast<size_t>(i)] = RECT{x, y, x + dc.width(char_range(text, i, i + 1)), y + height};
    if (i > 0) out[static_cast<size_t>(i - 1)].right = x;  // kerning and all, as drawn
  }
  return out;
}

std::vector<RECT> static_boxes(HWND h, const std::string& text) {
  const int n = char_count(text);
  std::vector<RECT> out(static_cast<size_t>(n), RECT{});
  FontDC dc(h);
  RECT rc{};
  if (!dc || !GetClientRect(h, &rc)) return out;
  // One byte more than the length leaves room for the terminating null; the resize below then cuts
  // the string to what was really copied.
  std::string raw(static_cast<size_t>(std::max(0, GetWindowTextLength(h))) + 1, '\0');
  raw.resize(
      static_cast<size_t>(std::max(0, GetWindowText(h, &raw[0], static_cast<int>(raw.size())))));
  const UINT format = controls::static_text_format(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)));
  const int box_width = rc.right - rc.left;
  auto measure = [&](const std::string& s) { return dc.width(s); };
  // The layout gets the raw caption, marks included, while the rectangles are counted in `text`,
  // from which text_of has removed them.
  std::vector<gdi::TextLine> lines = gdi::layout_text(raw, format, box_width, measure);
  const int height = dc.line_height();
  int y = rc.top;
  // A client area 20 high with a line height of 14 starts the text 3 pixels down; other formats
  // start at the top.
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
    y = rc.top + (rc.bottom - rc.top - height) / 2;
  // The lines hold the text's characters in order, less the breaks: each line's
  // characters are found in the text from where the last line ended.
  int at = 0;
  for (const gdi::TextLine& line : lines) {
    int x = rc.left;
    if (format & DT_CENTER) {
      x = rc.left + (box_width - line.width) / 2;
    } else if (format & DT_RIGHT) {
      x = rc.right - line.width;
    }
    // An empty line takes no characters from the text, but still moves y down by one line.
    const int len = char_count(line.text);
    if (len > 0) {
      const uint32_t first = char_at(line.text, 0);
      while (at < n && char_at(text, at) != first) ++at;
    }
    // Both edges come from prefixes of the line, so rounding doesn't add up: prefix widths of 7
    // and 15 put the second character at 7 to 15.
    for (int k = 0; k < len && at < n; ++k, ++at) {
      const int left = dc.width(char_range(line.text, 0, k));
      const int right = dc.width(char_range(line.text, 0, k + 1));
      out[static_cast<size_t>(at)] = RECT{x + left, y, x + right, y + height};
    }
    y += height;
  }
  return out;
}

}  // namespace

// Offsets are counted on the well-formed text. Roles other than text and label have no layout here
// and get empty rectangles, one per character.
std::vector<RECT> char_boxes(HWND h) {
  const std::string text = well_formed(text_of(h));
  switch (role_of(h)) {
    case kRoleText:
      return edit_boxes(h, text);
    case kRoleLabel:
      return static_boxes(h, text);
    default:
      return std::vector<RECT>(static_cast<size_t>(char_count(text)), RECT{});
  }
}

}  // namespace atspi
