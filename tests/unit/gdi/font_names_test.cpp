// The Japanese Windows faces map to the IPA families; other faces pass through.
#include "platform/gdi/font_names.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<std::string>;

TEST(GdiFontNames, StandIns) {
  const char* pgothic =
      "\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";
  const char* gothic = "\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";
  EXPECT_EQ(gdi::font_family_candidates(pgothic), (V{pgothic, "IPAPGothic", "IPAGothic"}));
  EXPECT_EQ(gdi::font_family_candidates("MS P Gothic"),
            (V{"MS P Gothic", "IPAPGothic", "IPAGothic"}));
  EXPECT_EQ(gdi::font_family_candidates("MS PGothic"),
            (V{"MS PGothic", "IPAPGothic", "IPAGothic"}));
  EXPECT_EQ(gdi::font_family_candidates(gothic), (V{gothic, "IPAGothic", "IPAPGothic"}));
  EXPECT_EQ(gdi::font_family_candidates("MS Shell Dlg"), (V{"MS Shell Dlg", "IPAPGothic"}));
  // An empty name adds no blank entry; the list holds just the default family.
  EXPECT_EQ(gdi::font_family_candidates(""), (V{"IPAPGothic"}));
  EXPECT_EQ(gdi::font_family_candidates("DejaVu Sans"), (V{"DejaVu Sans"}));
}

}  // namespace
