// The application title and the help file path derived from the executable's path, and
// the framework's initialisation that sets them.
#include "platform/framework/apppath.h"

#include <gtest/gtest.h>

#include "platform/framework/afx.h"

namespace {

TEST(FwAppPath, TitleAndHelpFile) {
  struct Case {
    const char* path;
    const char* title;
    const char* help;
  };
  const Case cases[] = {
      {"/usr/bin/tinctra", "tinctra", "/usr/bin/tinctra.HLP"},
      {"/opt/x/tinctra.exe", "tinctra", "/opt/x/tinctra.HLP"},
      {"/home/u/my.tools/tinctra", "tinctra", "/home/u/my.tools/tinctra.HLP"},
      {"/a/b.c.d", "b.c", "/a/b.c.HLP"},
      {"/a/.hidden", ".hidden", "/a/.hidden.HLP"},
      {"relative", "relative", "relative.HLP"},
      {"/a/Tinctra 2/色.bin", "色", "/a/Tinctra 2/色.HLP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.title, tinctra::fw::ExecutableTitle(c.path)) << c.path;
    EXPECT_EQ(c.help, tinctra::fw::HelpFilePath(c.path)) << c.path;
  }
}

TEST(FwAppPath, WithoutATitleStringTheExecutablesNameIsTheTitle) {
  // This binary has no resources: no string 0xE000.
  CWinApp app;
  ASSERT_TRUE(app.InitFramework(nullptr, nullptr, SW_SHOWNORMAL));
  std::string path = tinctra::fw::ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_STREQ("fw_unit_test", app.m_pszAppName);
  EXPECT_STREQ("fw_unit_test", app.m_pszExeName);
  EXPECT_EQ(path + ".HLP", app.m_pszHelpFilePath);
}

}  // namespace
