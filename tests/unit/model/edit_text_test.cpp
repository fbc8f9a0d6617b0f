// The single-line edit's text rules: selection by keys and clicks, words, typing over
// a selection, the limit, and EM_SETSEL in characters over UTF-8 text.
#include "platform/model/edit_text.h"

#include <gtest/gtest.h>

namespace {

using controls::EditText;
using M = EditText::Motion;

TEST(EditText, ShiftArrowsExtendAndPlainArrowsCollapse) {
  EditText e;
  e.set_text("255 :   0 :  16");
  e.move(M::kEnd, false);
  e.move(M::kLeft, true);
  e.move(M::kLeft, true);
  EXPECT_EQ(e.selected(), "16");
  e.move(M::kLeft, false);  // collapses to the selection's start
  EXPECT_FALSE(e.has_selection());
  EXPECT_EQ(e.caret(), 13u);
  e.move(M::kHome, true);
  EXPECT_EQ(e.selected(), "255 :   0 :  ");
  e.move(M::kRight, false);
  EXPECT_EQ(e.caret(), 13u);
}

TEST(EditText, WordsAndWordMotions) {
  EditText e;
  e.set_text("255 :   0 :  16");
  e.select_word(1);
  EXPECT_EQ(e.selected(), "255");
  e.select_word(4);
  EXPECT_EQ(e.selected(), ":");
  e.select_word(14);
  EXPECT_EQ(e.selected(), "16");
  e.select_word(100);  // past the end: the last word
  EXPECT_EQ(e.selected(), "16");
  e.place(0, false);
  e.move(M::kWordRight, false);
  EXPECT_EQ(e.caret(), 4u);
  e.move(M::kWordLeft, false);
  EXPECT_EQ(e.caret(), 0u);
  EditText empty;
  empty.select_word(0);
  EXPECT_FALSE(empty.has_selection());
}

TEST(EditText, TypingReplacesTheSelectionWithinTheLimit) {
  EditText e;
  e.set_text("ff0010");
  e.set_selection_chars(2, 4);
  EXPECT_TRUE(e.insert("99"));
  EXPECT_EQ(e.text(), "ff9910");
  EXPECT_EQ(e.caret(), 4u);
  EXPECT_TRUE(e.insert("a\r\nb\tc"));  // line breaks and controls are dropped
  EXPECT_EQ(e.text(), "ff99abc10");
  e.limit_chars = 10;
  EXPECT_TRUE(e.insert("xyz"));
  EXPECT_EQ(e.text(), "ff99abcx10");
  EXPECT_FALSE(e.insert("q"));
  EXPECT_TRUE(e.erase_back());
  EXPECT_EQ(e.text(), "ff99abc10");
  e.move(M::kEnd, false);
  EXPECT_FALSE(e.erase_forward());
  e.select_all();
  EXPECT_TRUE(e.erase_back());
  EXPECT_EQ(e.text(), "");
}

TEST(EditText, CharacterPositionsOverUtf8) {
  EditText e;
  e.set_text("絶対座標 x");
  EXPECT_EQ(e.char_count(), 6u);
  e.set_selection_chars(1, 3);
  EXPECT_EQ(e.selected(), "対座");
  EXPECT_EQ(e.char_index(e.sel_start()), 1u);
  e.set_selection_chars(0, -1);  // everything
  EXPECT_EQ(e.selected(), "絶対座標 x");
  e.set_selection_chars(-1, 0);  // removes the selection, the caret stays
  EXPECT_FALSE(e.has_selection());
  EXPECT_EQ(e.caret(), e.text().size());
  e.set_selection_chars(4, 2);  // reversed: the caret at 2
  EXPECT_EQ(e.selected(), "座標");
  EXPECT_EQ(e.char_index(e.caret()), 2u);
  e.place(1, false);  // inside a character: back to its start
  EXPECT_EQ(e.caret(), 0u);
  e.move(M::kRight, true);
  EXPECT_EQ(e.selected(), "絶");
  EXPECT_TRUE(e.erase_back());
  EXPECT_EQ(e.text(), "対座標 x");
}

}  // namespace
