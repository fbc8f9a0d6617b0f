// Which installed families stand in for the face names that dialog templates and
// programs ask for. fontconfig knows no alias for the Japanese Windows faces. The
// proportional Gothic of the dialogs is shown as Windows links fonts: a Latin face whose
// digits are narrow against its letters, so that a reading fits the edit that the
// dialog's units give it, linked to IPA P Gothic for the Japanese characters. The other
// Gothic and Mincho faces map to the IPA fonts. Pure: the caller asks fontconfig which
// candidate exists.
#pragma once

#include <string>
#include <vector>

namespace gdi {

// One way to show a face: the family its text is measured and drawn in, and the
// families that show the characters it lacks, tried in order before fontconfig's own
// fallbacks.
struct FontChoice {
  std::string family;
  std::vector<std::string> links;
  bool operator==(const FontChoice& o) const { return family == o.family && links == o.links; }
};

// The ways to show `face` (UTF-8), best first: the face itself, then its stand-ins. An
// empty face and the generic dialog faces give the proportional Gothic of IPA. The
// caller falls back to fontconfig's default sans when no family is installed.
std::vector<FontChoice> font_choices(const std::string& face);

}  // namespace gdi
