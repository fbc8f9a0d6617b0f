// The application's start-up and end through the framework's entry point: the title
// and help file derived from the executable, InitInstance with its dialog as the main
// window, no message loop when it returns FALSE, ExitInstance, and the main window
// reference cleared when the dialog's window goes.
#include <gtest/gtest.h>

#include <string>

#include "platform/framework/afx.h"
#include "platform/framework/apppath.h"
#include "script_dialog.h"
#include "xinput.h"

namespace {

class CRunApp : public CWinApp {
 public:
  std::vector<std::string> calls;
  INT_PTR dialogResult = 0;
  CWnd* mainDuringRun = nullptr;
  CWnd* mainAfterRun = reinterpret_cast<CWnd*>(1);

  BOOL InitInstance() override {
    calls.push_back("InitInstance");
    AfxEnableControlContainer();
    EXPECT_TRUE(Enable3dControlsStatic());
    fwtest::CScriptDialog dlg(IDD_FW_MAIN);
    m_pMainWnd = &dlg;
    dlg.ThenWaitActive();
    dlg.Then([&] {
      mainDuringRun = m_pMainWnd;
      fwtest::TapKey("Escape");
      return true;
    });
    dialogResult = dlg.DoModal();
    mainAfterRun = m_pMainWnd;
    return FALSE;
  }
  BOOL OnIdle(LONG) override {
    calls.push_back("OnIdle");  // a message loop would idle: there must be none
    return FALSE;
  }
  int ExitInstance() override {
    calls.push_back("ExitInstance");
    return CWinApp::ExitInstance();
  }
};

TEST(FwApp, StartUpRunsTheDialogAndEndsWithoutAMessageLoop) {
  CRunApp app;
  ASSERT_EQ(&app, AfxGetApp());
  int code = AfxWinMain(::GetModuleHandle(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_EQ(0, code);
  EXPECT_EQ((std::vector<std::string>{"InitInstance", "ExitInstance"}), app.calls);
  EXPECT_EQ(IDCANCEL, app.dialogResult);
  EXPECT_NE(nullptr, app.mainDuringRun);
  EXPECT_EQ(nullptr, app.mainAfterRun);

  // The title string of this binary's string table is the title.
  std::string path = tinctra::fw::ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_STREQ("フレームワーク試験", app.m_pszAppName);
  EXPECT_STREQ("fw_ui_test", app.m_pszExeName);
  EXPECT_EQ(path + ".HLP", std::string(app.m_pszHelpFilePath));
  EXPECT_EQ(AfxGetInstanceHandle(), app.m_hInstance);
}

TEST(FwApp, ANameGivenToTheConstructorIsTheTitle) {
  CWinApp app("名前");
  ASSERT_TRUE(app.InitFramework(nullptr, nullptr, SW_SHOWNORMAL));
  EXPECT_STREQ("名前", app.m_pszAppName);
}

TEST(FwApp, TheLastApplicationObjectGoneLeavesNoneCurrent) {
  { CWinApp app; }
  EXPECT_EQ(nullptr, AfxGetApp());
  EXPECT_EQ(nullptr, AfxGetMainWnd());
}

}  // namespace
