// Dialog templates as they are stored in resources (DIALOG and DIALOGEX), parsed into
// plain structures that the dialog manager builds windows from. Pure: no window, no
// font; every read is bounds-checked, so a truncated or malformed template is refused
// rather than read past its end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/api/windows.h"

namespace user {

// A class, menu or title field: either a resource ordinal (0xFFFF, n) or a string.
struct TemplateName {
  bool is_ordinal = false;
  WORD ordinal = 0;
  std::string text;  // UTF-8
  bool empty() const { return !is_ordinal && text.empty(); }
};

struct DialogItemTemplate {
  DWORD help_id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  int id = 0;                          // DIALOG stores a WORD: 0xFFFF is -1; DIALOGEX a DWORD
  TemplateName class_name;             // ordinals 0x80.. are the predefined classes
  TemplateName title;                  // an ordinal names a resource (an icon for SS_ICON)
  const BYTE* creation_data = nullptr;
  WORD creation_size = 0;
};

struct DialogTemplateData {
  bool extended = false;
  DWORD help_id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  TemplateName menu;
  TemplateName class_name;
  std::string title;
  bool has_font = false;  // DS_SETFONT
  WORD point_size = 0;
  WORD weight = FW_NORMAL;
  BYTE italic = 0;
  BYTE charset = DEFAULT_CHARSET;
  std::string face;
  std::vector<DialogItemTemplate> items;
};

// Parses `size` bytes at `data` (pass a generous bound when the size is unknown, as
// for CreateDialogIndirectParam). False when the data is not a whole template.
bool parse_dialog_template(const void* data, size_t size, DialogTemplateData* out);

// The class name of a predefined class ordinal (0x80 "Button" ... 0x85 "ComboBox"), or
// NULL for an unknown ordinal.
const char* predefined_class_name(WORD ordinal);

// UTF-16 (as stored in resources) to UTF-8; lone surrogates become U+FFFD.
std::string utf16_to_utf8(const WCHAR* text, size_t count);

}  // namespace user
