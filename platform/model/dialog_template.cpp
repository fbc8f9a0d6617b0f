// Reads DLGTEMPLATE/DLGITEMTEMPLATE and DLGTEMPLATEEX/DLGITEMTEMPLATEEX. The layouts:
// a header, then WORD-aligned menu, class and title fields (0x0000, 0xFFFF + ordinal,
// or a zero-terminated UTF-16 string), the font when DS_SETFONT is set, then each item
// DWORD-aligned (offsets count from the template's start) with its class, title and
// creation data.
#include "platform/model/dialog_template.h"

#include <cstring>

#include "platform/model/utf8.h"

namespace user {
namespace {

// Turns a template's bytes into a DialogTemplateData in one forward pass. Reader holds the
// position and a failure flag that stays set: once a read would pass the end, later reads give 0
// and move nothing, so the parser can read a run of fields and test ok() once after it. The header
// decides between the two layouts, and that choice then orders the fields of every item. The
// result is built in a local and moved to the caller only when the whole template has been read.
class Reader {
 public:
  Reader(const BYTE* base, size_t size) : base_(base), size_(size) {}
  bool ok() const { return ok_; }
  size_t offset() const { return pos_; }

  WORD word() {
    if (!need(2)) return 0;
    WORD v;
    // Copied rather than cast, since the base pointer need not be aligned for a WORD.
    std::memcpy(&v, base_ + pos_, 2);
    pos_ += 2;
    return v;
  }
  DWORD dword() {
    DWORD lo = word();
    DWORD hi = word();
    return lo | (hi << 16);
  }
  BYTE byte() {
    if (!need(1)) return 0;
    return base_[pos_++];
  }
  void align(size_t to) {
    // Counted from the base, not from the memory address: position 30 aligned to 4 skips 2 bytes,
    // and 32 skips none.
    size_t rem = pos_ % to;
    if (rem) skip(to - rem);
  }
  void skip(size_t n) {
    if (need(n)) pos_ += n;
  }
  const BYTE* here() const { return base_ + pos_; }

  // A zero-terminated UTF-16 string.
  std::string string() {
    std::vector<WCHAR> units;
    for (;;) {
      WORD c = word();
      if (!ok_ || c == 0) break;
      units.push_back(c);
    }
    return utf16_to_utf8(units.data(), units.size());
  }

  // A menu, class or title field.
  TemplateName name() {
    TemplateName n;
    WORD first = word();
    if (!ok_) return n;
    if (first == 0xFFFF) {
      n.is_ordinal = true;
      n.ordinal = word();
      return n;
    }
    if (first == 0) return n;
    // The word just read was the string's first character, so step back and let string() read it
    // again.
    pos_ -= 2;
    n.text = string();
    return n;
  }

 private:
  bool need(size_t n) {
    // Compared by subtraction because pos_ never exceeds size_; adding a huge n to pos_ could wrap
    // round and pass.
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return false;
    }
    return true;
  }
  const BYTE* base_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

std::string utf16_to_utf8(const WCHAR* text, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // A pair carries 10 bits in each half above 0x10000: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600. The low half is consumed here as well.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
  return out;
}

const char* predefined_class_name(WORD ordinal) {
  switch (ordinal) {
    case 0x80:
      return "Button";
    case 0x81:
      return "Edit";
    case 0x82:
      return "Static";
    case 0x83:
      return "ListBox";
    case 0x84:
      return "ScrollBar";
    case 0x85:
      return "ComboBox";
    default:
      return nullptr;
  }
}

bool parse_dialog_template(const void* data, size_t size, DialogTemplateData* out) {
  if (!data || !out) return false;
  DialogTemplateData t;
  Reader r(static_cast<const BYTE*>(data), size);

  WORD cdit = 0;
  {
    WORD ver = r.word();
    WORD sig = r.word();
    // In the plain layout these four bytes are the style, so they are only peeked at; a fresh
    // Reader then starts again from offset 0.
    t.extended = r.ok() && ver == 1 && sig == 0xFFFF;
  }
  r = Reader(static_cast<const BYTE*>(data), size);
  if (t.extended) {
    r.skip(4);  // dlgVer, signature
    t.help_id = r.dword();
    t.ex_style = r.dword();
    t.style = r.dword();
  } else {
    t.style = r.dword();
    t.ex_style = r.dword();
  }
  cdit = r.word();
  t.x = static_cast<short>(r.word());
  t.y = static_cast<short>(r.word());
  t.cx = static_cast<short>(r.word());
  t.cy = static_cast<short>(r.word());
  t.menu = r.name();
  t.class_name = r.name();
  TemplateName title = r.name();
  t.title = title.text;  // an ordinal title means nothing for a dialog
  if (t.style & DS_SETFONT) {
    t.has_font = true;
    t.point_size = r.word();
    if (t.extended) {
      WORD weight = r.word();
      t.weight = weight ? weight : FW_NORMAL;
      t.italic = r.byte();
      t.charset = r.byte();
    }
    t.face = r.string();
  }
  // Checked before the item loop, as a failed read leaves zeros in the fields above.
  if (!r.ok()) return false;

  for (WORD i = 0; i < cdit; ++i) {
    DialogItemTemplate item;
    // Items start on a DWORD boundary, and the creation data or strings of the one before can end
    // anywhere.
    r.align(4);
    if (t.extended) {
      item.help_id = r.dword();
      item.ex_style = r.dword();
      item.style = r.dword();
    } else {
      item.style = r.dword();
      item.ex_style = r.dword();
    }
    item.x = static_cast<short>(r.word());
    item.y = static_cast<short>(r.word());
    item.cx = static_cast<short>(r.word());
    item.cy = static_cast<short>(r.word());
    if (t.extended) {
      item.id = static_cast<int>(r.dword());
    } else {
      item.id = static_cast<short>(r.word());  // 0xFFFF is -1
    }
    item.class_name = r.name();
    item.title = r.name();
    WORD extra = r.word();
    if (!r.ok()) return false;
    if (t.extended) {
      // extraCount counts the bytes that follow it.
      item.creation_data = extra ? r.here() : nullptr;
      // creation_data points into the caller's buffer and is not copied, so that buffer must
      // outlive the parsed items. The skip that follows checks the length; if it runs past the
      // end, the item is dropped with the whole parse.
      item.creation_size = extra;
      r.skip(extra);
    } else if (extra > 2) {
      // The first WORD of DIALOG creation data is its size, itself included.
      item.creation_data = r.here();
      item.creation_size = static_cast<WORD>(extra - 2);
      r.skip(extra - 2);
    }
    if (!r.ok()) return false;
    t.items.push_back(std::move(item));
  }
  *out = std::move(t);
  return true;
}

}  // namespace user
