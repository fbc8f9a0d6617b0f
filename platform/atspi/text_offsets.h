// Character offsets into UTF-8 window texts, as the accessibility interfaces count
// them (one per code point), and the text units a screen reader asks for (character,
// word, line). Pure functions: every offset a client sends is clamped here, whatever
// it is.
#pragma once

#include <cstdint>
#include <string>

namespace atspi {

// The text with every malformed sequence replaced by U+FFFD: D-Bus carries only
// well-formed UTF-8, and libdbus ends the program on anything else.
std::string well_formed(const std::string& utf8);

int char_count(const std::string& utf8);  // of a well-formed text
// Characters [start, end) of the text, clamped to it; end < 0 means to the end.
std::string char_range(const std::string& utf8, int32_t start, int32_t end);
// The code point at a character offset, 0 outside the text.
uint32_t char_at(const std::string& utf8, int32_t offset);
// The byte offset of a character offset, clamped to the text, and back.
size_t byte_of(const std::string& utf8, int32_t offset);
int32_t char_of(const std::string& utf8, size_t byte);

// The unit of text around `offset` (character offsets; [*start, *end)):
enum class Unit { kChar, kWord, kLine };
// The unit containing offset (`which` 0), the one before it (-1) or after it (1);
// an empty range at the edge when there is none.
void unit_at(const std::string& utf8, int32_t offset, Unit unit, int which, int32_t* start,
             int32_t* end);

// Captions show "&&" as "&" and underline the character after a single "&": what a
// reader hears is the caption without the marks.
std::string without_mnemonics(const std::string& caption);

}  // namespace atspi
