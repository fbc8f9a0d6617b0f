// The application's main window pointer never outlives the object it names: a start
// that fails after InitInstance pointed it at a dialog on its own stack (DoModal
// could not create the window) ends without the framework touching that object.
#include <gtest/gtest.h>

#include "platform/framework/afx.h"

namespace {

struct FailingStart : CWinApp {
  bool pointed = false;
  BOOL InitInstance() override {
    CWnd dialog_on_the_stack;
    m_pMainWnd = &dialog_on_the_stack;
    pointed = m_pMainWnd != nullptr;
    return FALSE;
  }
};

TEST(FwMainWindow, AFailedStartLeavesNoPointerToItsDialog) {
  FailingStart app;
  char command_line[] = "";
  AfxWinMain(nullptr, nullptr, command_line, SW_SHOWNORMAL);
  EXPECT_TRUE(app.pointed);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

}  // namespace
