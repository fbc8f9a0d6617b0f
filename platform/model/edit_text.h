// The text of a single-line edit control with its caret and selection, apart from any
// window: the editing and selecting rules of the Edit class (typing replaces the
// selection, Shift+arrows extend it, a double-click selects a word, EM_SETSEL's
// arguments) so that they can be tested on their own. Positions are byte offsets into
// the UTF-8 text, always on character boundaries; EM_SETSEL and EM_GETSEL count
// characters, and char_index/byte_offset convert.
#pragma once

#include <cstddef>
#include <string>

namespace controls {

class EditText {
 public:
  enum class Motion { kLeft, kRight, kWordLeft, kWordRight, kHome, kEnd };

  const std::string& text() const { return text_; }
  size_t caret() const { return caret_; }
  size_t anchor() const { return anchor_; }
  size_t sel_start() const { return caret_ < anchor_ ? caret_ : anchor_; }
  size_t sel_end() const { return caret_ < anchor_ ? anchor_ : caret_; }
  bool has_selection() const { return caret_ != anchor_; }
  std::string selected() const { return text_.substr(sel_start(), sel_end() - sel_start()); }

  // Replaces the whole text; the caret goes to the start with nothing selected.
  void set_text(const std::string& text);

  // EM_SETSEL in characters: start -1 removes the selection (the caret stays), end -1
  // (or past the end) means the end of the text; the caret goes to `end`.
  void set_selection_chars(long start, long end);
  void select_all();
  void move(Motion motion, bool extend);
  // A click at a position: the caret there, the selection extended with Shift.
  void place(size_t offset, bool extend);
  // The word (or run of blanks or of punctuation) around `offset`.
  void select_word(size_t offset);

  // Typing and pasting: replace the selection with `s` (control characters and line
  // breaks dropped, as a single-line edit does). False when nothing changed.
  bool insert(const std::string& s);
  bool erase_back();     // Backspace: the selection, else the character before the caret
  bool erase_forward();  // Delete: the selection, else the character after the caret
  bool erase_selection();

  // Character positions and byte offsets.
  size_t char_index(size_t offset) const;
  size_t byte_offset(size_t chars) const;
  size_t char_count() const { return char_index(text_.size()); }
  size_t next_boundary(size_t offset) const;
  size_t prev_boundary(size_t offset) const;

  size_t limit_chars = 30000;  // EM_LIMITTEXT; the default of a new edit

 private:
  size_t clamp_boundary(size_t offset) const;
  std::string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
};

}  // namespace controls
