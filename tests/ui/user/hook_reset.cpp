// Every window-core test ends without a message hook: a test stopped by a failed
// assertion leaves its hook behind, holding references to its locals, and the next
// test's messages would call it.
#include <gtest/gtest.h>
// X after gtest: Xlib's macros clash with gtest's names.
#include "harness.h"

namespace {

class HookReset : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { coretest::g_hook = nullptr; }
};

const bool g_hook_reset = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new HookReset);
  return true;
}();

}  // namespace
