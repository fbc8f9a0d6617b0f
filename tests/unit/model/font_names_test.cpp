// The dialogs' proportional Gothic maps to a Latin face linked to IPA P Gothic, the
// other Japanese Windows faces to the IPA families; other faces pass through.
#include "platform/model/font_names.h"

#include <gtest/gtest.h>

namespace {

using C = std::vector<gdi::FontChoice>;

TEST(GdiFontNames, StandIns) {
  const char* pgothic =
      "\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";
  const char* gothic = "\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";
  const gdi::FontChoice linked{"Linux Biolinum O", {"IPAPGothic", "IPAGothic"}};
  // Without the Latin face, the IPA faces alone still show every character.
  for (const char* face : {pgothic, "MS P Gothic", "MS PGothic", "ms pgothic"})
    EXPECT_EQ(gdi::font_choices(face),
              (C{{face, {}}, linked, {"IPAPGothic", {}}, {"IPAGothic", {}}}))
        << face;
  EXPECT_EQ(gdi::font_choices(gothic), (C{{gothic, {}}, {"IPAGothic", {}}, {"IPAPGothic", {}}}));
  EXPECT_EQ(gdi::font_choices("MS Shell Dlg"), (C{{"MS Shell Dlg", {}}, {"IPAPGothic", {}}}));
  EXPECT_EQ(gdi::font_choices(""), (C{{"IPAPGothic", {}}}));
  EXPECT_EQ(gdi::font_choices("DejaVu Sans"), (C{{"DejaVu Sans", {}}}));
}

}  // namespace
