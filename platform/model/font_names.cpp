// The table of face stand-ins; see font_names.h.
#include "platform/model/font_names.h"

#include <cctype>

namespace gdi {

namespace {

// Lower-cases ASCII, folds full-width ASCII (U+FF01..U+FF5E) and the ideographic space
// to their narrow forms and drops spaces, so "ＭＳ Ｐゴシック", "MS P Gothic" and
// "ms pgothic" compare equal; other characters stay as they are.
std::string fold(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0xEF && i + 2 < s.size()) {
      unsigned c1 = static_cast<unsigned char>(s[i + 1]);
      unsigned c2 = static_cast<unsigned char>(s[i + 2]);
      unsigned cp = ((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F);
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        char narrow = static_cast<char>(cp - 0xFF01 + 0x21);
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(narrow)));
        i += 3;
        continue;
      }
    }
    if (c == 0xE3 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        static_cast<unsigned char>(s[i + 2]) == 0x80) {  // U+3000
      i += 3;
      continue;
    }
    if (c == ' ') {
      ++i;
      continue;
    }
    out += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    ++i;
  }
  return out;
}

// The Latin face of the proportional Gothic and the Japanese faces linked to it. Linux
// Biolinum's digits are narrow against its letters: "255 : 255 : 255" fits the colour
// edit at 96, 120, 144 and 192 dpi, where IPA P Gothic's wide digits overflow it at
// every one of them.
const FontChoice kLinkedPGothic{"Linux Biolinum O", {"IPAPGothic", "IPAGothic"}};

struct StandIn {
  const char* face;  // folded
  std::vector<FontChoice> choices;
};

const std::vector<StandIn>& stand_ins() {
  static const auto* table = new std::vector<StandIn>{
      {"msp\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf",
       {kLinkedPGothic, {"IPAPGothic", {}}, {"IPAGothic", {}}}},  // ＭＳ Ｐゴシック
      {"mspgothic", {kLinkedPGothic, {"IPAPGothic", {}}, {"IPAGothic", {}}}},
      {"ms\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf",
       {{"IPAGothic", {}}, {"IPAPGothic", {}}}},  // ＭＳ ゴシック
      {"msgothic", {{"IPAGothic", {}}, {"IPAPGothic", {}}}},
      {"msuigothic", {{"IPAPGothic", {}}, {"IPAGothic", {}}}},
      {"msp\xe6\x98\x8e\xe6\x9c\x9d",
       {{"IPAPMincho", {}}, {"IPAMincho", {}}, {"IPAPGothic", {}}}},  // ＭＳ Ｐ明朝
      {"mspmincho", {{"IPAPMincho", {}}, {"IPAMincho", {}}, {"IPAPGothic", {}}}},
      {"ms\xe6\x98\x8e\xe6\x9c\x9d",
       {{"IPAMincho", {}}, {"IPAPMincho", {}}, {"IPAGothic", {}}}},  // ＭＳ 明朝
      {"msmincho", {{"IPAMincho", {}}, {"IPAPMincho", {}}, {"IPAGothic", {}}}},
      {"", {{"IPAPGothic", {}}}},
      {"system", {{"IPAPGothic", {}}}},
      {"msshelldlg", {{"IPAPGothic", {}}}},
      {"msshelldlg2", {{"IPAPGothic", {}}}},
      {"mssansserif", {{"IPAPGothic", {}}}},
  };
  return *table;
}

}  // namespace

std::vector<FontChoice> font_choices(const std::string& face) {
  std::vector<FontChoice> out;
  if (!face.empty()) out.push_back(FontChoice{face, {}});
  std::string key = fold(face);
  for (const StandIn& s : stand_ins()) {
    if (key != s.face) continue;
    out.insert(out.end(), s.choices.begin(), s.choices.end());
    break;
  }
  return out;
}

}  // namespace gdi
