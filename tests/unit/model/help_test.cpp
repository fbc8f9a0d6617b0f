// WinHelp: there is no help engine, so it fails, and the request is kept for tests.
#include <gtest/gtest.h>

#include "platform/api/extensions.h"

namespace {

TEST(WinHelp, FailsAndRecordsTheRequest) {
  tinctra::HelpRequest r;
  EXPECT_FALSE(tinctra::last_help_request(&r));
  EXPECT_FALSE(WinHelp(nullptr, "/opt/tinctra/tinctra.HLP", HELP_CONTEXT, 0x20066));
  ASSERT_TRUE(tinctra::last_help_request(&r));
  EXPECT_EQ(r.file, "/opt/tinctra/tinctra.HLP");
  EXPECT_EQ(r.command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(r.data, 0x20066u);
  EXPECT_EQ(r.count, 1);
  EXPECT_FALSE(WinHelp(nullptr, nullptr, HELP_FINDER, 0));
  ASSERT_TRUE(tinctra::last_help_request(&r));
  EXPECT_EQ(r.file, "");
  EXPECT_EQ(r.count, 2);
}

}  // namespace
