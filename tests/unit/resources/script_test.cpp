// A test binary with a resource script of its own: what windres makes of names given
// as strings, of one string in two languages and of the program's own identifiers and
// pictures, read through the loader from the embedded bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/api/windows.h"
#include "platform/model/icon_image.h"
#include "platform/model/resource_loader.h"
#include "res/resource.h"

namespace {

std::string bytes_of(LPCSTR name, LPCSTR type) {
  HINSTANCE self = GetModuleHandle(nullptr);
  HRSRC r = FindResource(self, name, type);
  if (!r) return "<none>";
  return std::string(static_cast<const char*>(LockResource(LoadResource(self, r))),
                     SizeofResource(self, r));
}

TEST(ResScript, NamesGivenAsStringsMatchInAnyCase) {
  EXPECT_EQ(bytes_of("MyData", MAKEINTRESOURCE(10)), "abc");
  EXPECT_EQ(bytes_of("mydata", MAKEINTRESOURCE(10)), "abc");
  EXPECT_EQ(bytes_of("MYDATA", "#10"), "abc");
  EXPECT_EQ(bytes_of(MAKEINTRESOURCE(200), "custom_type"), "xyz");
  EXPECT_EQ(bytes_of("#200", "Custom_Type"), "xyz");
  EXPECT_EQ(bytes_of(MAKEINTRESOURCE(200), "Custom"), "<none>");
  EXPECT_NE(FindResource(nullptr, "sample_dialog", RT_DIALOG), nullptr);
  EXPECT_EQ(FindResource(nullptr, "sample_dialog", RT_MENU), nullptr);
}

TEST(ResScript, StringsInTwoLanguages) {
  char text[64];
  EXPECT_GT(LoadString(nullptr, IDS_ABOUTBOX, text, sizeof text), 0);
  EXPECT_STREQ(text, "Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)...");
  HINSTANCE self = GetModuleHandle(nullptr);
  LPCSTR block = MAKEINTRESOURCE(IDS_ABOUTBOX / 16 + 1);
  HRSRC english = FindResourceEx(self, RT_STRING, block, MAKELANGID(0x09, 0x01));
  HRSRC japanese = FindResourceEx(self, RT_STRING, block, MAKELANGID(LANG_JAPANESE, 0x01));
  ASSERT_NE(english, nullptr);
  ASSERT_NE(japanese, nullptr);
  EXPECT_NE(english, japanese);
  EXPECT_EQ(FindResource(self, block, RT_STRING), japanese);
}

TEST(ResScript, ProgramPicturesAreAvailableToAnyScript) {
  user::ResourceBytes cur =
      user::group_image(nullptr, MAKEINTRESOURCE(IDC_PROBE_CURSOR), false, 32, 32);
  ASSERT_NE(cur.data, nullptr);
  EXPECT_EQ(cur.size, 308u);
  user::IconImage img;
  ASSERT_TRUE(user::decode_icon_image(cur.data, cur.size, true, &img));
  EXPECT_EQ(img.width, 32);
  EXPECT_EQ(img.hotspot_x, 0);
  EXPECT_EQ(img.pixels[0], 0xFF000000u);  // the black tip
  EXPECT_EQ(img.pixels[31], 0u);          // transparent top-right corner
}

}  // namespace
