// Editing and selection rules of the single-line edit; see edit_text.h.
#include "platform/model/edit_text.h"

namespace controls {

namespace {

// Keeps a UTF-8 line with a caret and an anchor, both byte offsets, and edits it by whole
// characters. The selection is what lies between the two, in either order, and is empty when they
// meet. Movement and deletion find their offsets with the boundary helpers, so that no character
// is split. Callers that count in characters are converted by char_index and byte_offset. Each
// edit leaves caret and anchor together at the place of the change.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The classes a double-click or Ctrl+arrow keeps together.
enum class CharClass { kBlank, kWord, kPunct };

// `i` must be below the size and at the start of a character, since only that one byte is looked
// at.
CharClass class_at(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || c == '\t') return CharClass::kBlank;
  if (c >= 0x80) return CharClass::kWord;  // letters of other scripts
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
    return CharClass::kWord;
  return CharClass::kPunct;
}

}  // namespace

size_t EditText::next_boundary(size_t offset) const {
  if (offset >= text_.size()) return text_.size();
  ++offset;
  while (offset < text_.size() && continuation(static_cast<unsigned char>(text_[offset]))) ++offset;
  return offset;
}

size_t EditText::prev_boundary(size_t offset) const {
  if (offset == 0) return 0;
  if (offset > text_.size()) offset = text_.size();
  --offset;
  while (offset > 0 && continuation(static_cast<unsigned char>(text_[offset]))) --offset;
  return offset;
}

// Moves an offset inside a character back to its start: in a text of one 3-byte character, 1 and 2
// become 0, while 3 is the end and stays.
size_t EditText::clamp_boundary(size_t offset) const {
  if (offset >= text_.size()) return text_.size();
  while (offset > 0 && continuation(static_cast<unsigned char>(text_[offset]))) --offset;
  return offset;
}

size_t EditText::char_index(size_t offset) const {
  size_t n = 0;
  for (size_t i = 0; i < offset && i < text_.size(); ++i) {
    if (!continuation(static_cast<unsigned char>(text_[i]))) ++n;
  }
  return n;
}

size_t EditText::byte_offset(size_t chars) const {
  size_t i = 0;
  for (size_t n = 0; n < chars && i < text_.size(); ++n) i = next_boundary(i);
  return i;
}

void EditText::set_text(const std::string& text) {
  text_ = text;
  caret_ = anchor_ = 0;
}

void EditText::set_selection_chars(long start, long end) {
  // A start of -1 drops the selection where the caret is, whatever `end` says. Otherwise a
  // negative or too large value means the end of the text, so 0 and -1 select everything.
  if (start == -1) {
    anchor_ = caret_;
    return;
  }
  size_t count = char_count();
  size_t s = start < 0 || static_cast<size_t>(start) > count ? count : static_cast<size_t>(start);
  size_t e = end < 0 || static_cast<size_t>(end) > count ? count : static_cast<size_t>(end);
  anchor_ = byte_offset(s);
  caret_ = byte_offset(e);
}

void EditText::select_all() {
  anchor_ = 0;
  caret_ = text_.size();
}

void EditText::move(Motion motion, bool extend) {
  size_t to = caret_;
  switch (motion) {
    case Motion::kLeft:
      // Without Shift, a selection collapses to its start.
      to = (!extend && has_selection()) ? sel_start() : prev_boundary(caret_);
      break;
    case Motion::kRight:
      to = (!extend && has_selection()) ? sel_end() : next_boundary(caret_);
      break;
    case Motion::kWordLeft:
      to = caret_;
      // Blanks to the left go first, then one run of a single class: in "foo  bar" the caret goes
      // from 8 to 5, then to 0.
      while (to > 0 && class_at(text_, prev_boundary(to)) == CharClass::kBlank)
        to = prev_boundary(to);
      if (to > 0) {
        CharClass c = class_at(text_, prev_boundary(to));
        while (to > 0 && class_at(text_, prev_boundary(to)) == c) to = prev_boundary(to);
      }
      break;
    case Motion::kWordRight:
      // The reverse order, run first and blanks after, so that the caret lands on the start of the
      // next word: 0 goes to 5 in "foo  bar".
      to = caret_;
      if (to < text_.size()) {
        CharClass c = class_at(text_, to);
        while (to < text_.size() && class_at(text_, to) == c) to = next_boundary(to);
      }
      while (to < text_.size() && class_at(text_, to) == CharClass::kBlank) to = next_boundary(to);
      break;
    case Motion::kHome:
      to = 0;
      break;
    case Motion::kEnd:
      to = text_.size();
      break;
  }
  caret_ = to;
  if (!extend) anchor_ = caret_;
}

void EditText::place(size_t offset, bool extend) {
  caret_ = clamp_boundary(offset);
  if (!extend) anchor_ = caret_;
}

void EditText::select_word(size_t offset) {
  if (text_.empty()) {
    caret_ = anchor_ = 0;
    return;
  }
  size_t at = clamp_boundary(offset);
  // Past the end there is no character to classify, so the last one is taken.
  if (at >= text_.size()) at = prev_boundary(text_.size());
  CharClass c = class_at(text_, at);
  size_t start = at;
  while (start > 0 && class_at(text_, prev_boundary(start)) == c) start = prev_boundary(start);
  size_t end = next_boundary(at);
  while (end < text_.size() && class_at(text_, end) == c) end = next_boundary(end);
  anchor_ = start;
  caret_ = end;
}

bool EditText::insert(const std::string& s) {
  std::string clean;
  for (unsigned char c : s) {
    // Control characters, tabs and line breaks among them, are dropped; bytes from 0x80 up pass,
    // as they belong to multi-byte characters.
    if (c >= 0x20 && c != 0x7F) clean += static_cast<char>(c);
  }
  if (clean.empty() && !has_selection()) return false;
  // Keep within the limit, cutting on a character boundary.
  size_t room = limit_chars;
  // Selected characters are about to go, so they do not count: with a limit of 5 and "bc" selected
  // in "abcde", 3 are kept and "xyz" is cut to "xy".
  size_t kept = char_count() - (char_index(sel_end()) - char_index(sel_start()));
  room = kept >= room ? 0 : room - kept;
  size_t cut = 0, chars = 0;
  while (cut < clean.size() && chars < room) {
    ++cut;
    while (cut < clean.size() && continuation(static_cast<unsigned char>(clean[cut]))) ++cut;
    ++chars;
  }
  clean.resize(cut);
  if (clean.empty() && !has_selection()) return false;
  // Taken before the replace, because sel_start() depends on the caret and anchor that are reset
  // after it.
  size_t start = sel_start();
  text_.replace(start, sel_end() - start, clean);
  caret_ = anchor_ = start + clean.size();
  return true;
}

bool EditText::erase_selection() {
  if (!has_selection()) return false;
  size_t start = sel_start();
  text_.erase(start, sel_end() - start);
  caret_ = anchor_ = start;
  return true;
}

bool EditText::erase_back() {
  // A selection is deleted by itself; the character before the caret goes only when nothing was
  // selected.
  if (erase_selection()) return true;
  if (caret_ == 0) return false;
  size_t from = prev_boundary(caret_);
  text_.erase(from, caret_ - from);
  caret_ = anchor_ = from;
  return true;
}

bool EditText::erase_forward() {
  if (erase_selection()) return true;
  if (caret_ >= text_.size()) return false;
  size_t to = next_boundary(caret_);
  text_.erase(caret_, to - caret_);
  anchor_ = caret_;
  return true;
}

}  // namespace controls
