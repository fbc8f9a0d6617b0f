// Which installed families stand in for the face names that dialog templates and
// programs ask for. fontconfig knows no alias for the Japanese Windows faces, so the
// Gothic and Mincho faces map to the IPA fonts (Debian's fonts-ipafont-*), which share
// their metrics. Pure: the caller asks fontconfig which candidate exists.
#pragma once

#include <string>
#include <vector>

namespace gdi {

// The families to try for `face` (UTF-8), best first: the face itself, then its stand-
// ins. An empty face and the generic dialog faces give the proportional Gothic. The
// caller falls back to fontconfig's default sans when none is installed.
std::vector<std::string> font_family_candidates(const std::string& face);

}  // namespace gdi
