// Modal dialogs of the framework on a real X server with a window manager, driven by
// real input (XTest): the ways a run ends, pre-translation of a real press, control
// binding, a second modal dialog with its owner disabled, first placement, the help
// command and the temporary objects of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/api/extensions.h"
#include "platform/framework/afx.h"
#include "platform/framework/apppath.h"
#include "platform/framework/handlemap.h"
#include "script_dialog.h"
#include "xinput.h"

namespace {

using fwtest::CentreOf;
using fwtest::CScriptDialog;

// The test program's application object, as a program has one.
class CTestApp : public CWinApp {
 public:
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

class FwDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(&app_, AfxGetApp());
    ASSERT_TRUE(app_.InitFramework(::GetModuleHandle(nullptr), nullptr, SW_SHOWNORMAL));
  }
  void TearDown() override { app_.m_pMainWnd = nullptr; }
  CTestApp app_;
};

// The main dialog of these tests: records what its pre-translation and handlers see.
class CMainDialog : public CScriptDialog {
 public:
  CMainDialog() : CScriptDialog(IDD_FW_MAIN) {}
  CButton m_btnPress;
  CEdit m_edit;
  CStatic m_notify;
  int m_exchanges = 0;
  bool m_recordPre = false;

  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1) m_log.push_back("pre F1");
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SHIFT) m_log.push_back("pre Shift");
    if (m_recordPre && (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP)) {
      int id = ::GetDlgCtrlID(pMsg->hwnd);
      m_log.push_back(std::string(pMsg->message == WM_LBUTTONDOWN ? "pre down " : "pre up ") +
                      (pMsg->hwnd == m_hWnd ? std::string("dialog") : std::to_string(id)));
    }
    return CScriptDialog::PreTranslateMessage(pMsg);
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CScriptDialog::DoDataExchange(pDX);
    ++m_exchanges;
    DDX_Control(pDX, IDC_FW_PRESS, m_btnPress);
    DDX_Control(pDX, IDC_FW_EDIT, m_edit);
    DDX_Control(pDX, IDC_FW_NOTIFY, m_notify);
  }
  afx_msg void OnPress() { m_log.push_back("OnPress"); }
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam) {
    m_log.push_back("OnSysCommand " + std::to_string(nID & 0xFFF0));
    CScriptDialog::OnSysCommand(nID, lParam);  // the default: close goes on to Cancel
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMainDialog, CScriptDialog)
ON_BN_CLICKED(IDC_FW_PRESS, OnPress)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

HWND Item(CWnd& dlg, int id) { return ::GetDlgItem(dlg.m_hWnd, id); }

RECT PrimaryWorkArea() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfo(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

TEST_F(FwDialog, EndsByOkEnterEscapeAndTheCloseButton) {
  enum Way { kClickOk, kEnter, kEscape, kCloseButton };
  struct Case {
    Way way;
    const char* name;
    INT_PTR result;
    int okCalls;
  };
  const Case cases[] = {
      {kClickOk, "click OK", IDOK, 1},
      {kEnter, "Enter", IDOK, 1},
      {kEscape, "Escape", IDCANCEL, 0},
      {kCloseButton, "close button", IDCANCEL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMainDialog dlg;
    app_.m_pMainWnd = &dlg;
    ::testing::AssertionResult centred = ::testing::AssertionFailure();
    dlg.ThenWaitActive();
    dlg.Then([&] {
      // First placement: the whole frame centred on the primary monitor's work area.
      centred = fwtest::Centred(dlg, PrimaryWorkArea());
      switch (c.way) {
        case kClickOk: {
          POINT p = CentreOf(Item(dlg, IDOK));
          fwtest::Click(p.x, p.y);
          break;
        }
        case kEnter:
          fwtest::TapKey("Return");
          break;
        case kEscape:
          fwtest::TapKey("Escape");
          break;
        case kCloseButton:
          fwtest::RequestClose(tinctra::native_window(dlg.m_hWnd));
          break;
      }
      return true;
    });
    INT_PTR result = dlg.DoModal();
    EXPECT_EQ(c.result, result) << ::testing::PrintToString(dlg.m_log);
    EXPECT_EQ(c.okCalls, dlg.m_okCount);  // the program's OnOK runs, once
    EXPECT_TRUE(centred);
    // The run destroyed the window, unbound the controls and cleared the main window.
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_EQ(nullptr, dlg.m_edit.m_hWnd);
    EXPECT_EQ(nullptr, app_.m_pMainWnd);
    if (c.way == kCloseButton) {
      EXPECT_NE(std::find(dlg.m_log.begin(), dlg.m_log.end(), "OnSysCommand 61536"),
                dlg.m_log.end())
          << ::testing::PrintToString(dlg.m_log);
    }
  }
}

TEST_F(FwDialog, PreTranslationSeesARealPressBeforeTheControlGetsIt) {
  CMainDialog dlg;
  dlg.ThenWaitActive();
  dlg.Then([&] {
    dlg.m_recordPre = true;
    POINT p = CentreOf(Item(dlg, IDC_FW_PRESS));
    fwtest::Click(p.x, p.y);
    return true;
  });
  dlg.Then([&] {  // the button's BN_CLICKED comes with the release
    return std::find(dlg.m_log.begin(), dlg.m_log.end(), "OnPress") != dlg.m_log.end();
  });
  dlg.Then([&] {
    dlg.m_recordPre = false;
    dlg.EndDialog(IDCANCEL);
    return true;
  });
  ASSERT_EQ(IDCANCEL, dlg.DoModal()) << ::testing::PrintToString(dlg.m_log);
  std::vector<std::string> expected = {"pre down " + std::to_string(IDC_FW_PRESS),
                                       "pre up " + std::to_string(IDC_FW_PRESS), "OnPress"};
  EXPECT_EQ(expected, dlg.m_log);
}

TEST_F(FwDialog, DataExchangeBindsTheControls) {
  CMainDialog dlg;
  dlg.Then([&] {
    // Bound: the object is the permanent one of its control, and the framework's
    // procedure is installed, with the control's own kept for its behaviour.
    EXPECT_EQ(&dlg.m_edit, CWnd::FromHandlePermanent(Item(dlg, IDC_FW_EDIT)));
    EXPECT_EQ(&dlg.m_btnPress, CWnd::FromHandlePermanent(Item(dlg, IDC_FW_PRESS)));
    EXPECT_EQ(&dlg.m_notify, CWnd::FromHandlePermanent(Item(dlg, IDC_FW_NOTIFY)));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc),
              ::GetWindowLongPtr(Item(dlg, IDC_FW_EDIT), GWLP_WNDPROC));
    dlg.m_edit.SetWindowText("255 :   0 :  16");
    CString text;
    dlg.m_edit.GetWindowText(text);
    EXPECT_STREQ("255 :   0 :  16", text);
    EXPECT_EQ(IDC_FW_EDIT, dlg.m_edit.GetDlgCtrlID());
    // A second exchange (as OnOK makes) finds the bindings in place.
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(&dlg.m_edit, CWnd::FromHandlePermanent(Item(dlg, IDC_FW_EDIT)));
    // An unbound control gets a temporary object, not a permanent one.
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(Item(dlg, IDOK)));
    EXPECT_NE(nullptr, dlg.GetDlgItem(IDOK));
    dlg.OnOK();  // the framework's OnOK: exchange again, then end with IDOK
    return true;
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(3, dlg.m_exchanges);  // OnInitDialog, UpdateData, OnOK
  EXPECT_EQ(nullptr, dlg.m_btnPress.m_hWnd);
}

class CBadBindingDialog : public CDialog {
 public:
  CBadBindingDialog() : CDialog(IDD_FW_MAIN) {}
  CEdit m_edit;
  CEdit m_missing;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_FW_EDIT, m_edit);
    DDX_Control(pDX, IDC_FW_MISSING, m_missing);
  }
};

TEST_F(FwDialog, AMissingTemplateOrControlEndsTheRunWithMinusOne) {
  CDialog missing(IDD_FW_NOT_THERE);
  EXPECT_EQ(-1, missing.DoModal());
  CBadBindingDialog bad;
  EXPECT_EQ(-1, bad.DoModal());
  EXPECT_EQ(nullptr, bad.m_edit.m_hWnd);
  EXPECT_EQ(nullptr, bad.m_hWnd);
}

TEST_F(FwDialog, SecondModalDialogIsOwnedCentredAndDisablesItsOwner) {
  CMainDialog main;
  app_.m_pMainWnd = &main;
  bool ownerEnabledDuring = true;
  HWND ownerDuring = nullptr;
  ::testing::AssertionResult centredOverOwner = ::testing::AssertionFailure();
  bool mainClicksIgnored = false;
  std::string geometry;
  INT_PTR secondResult = 0;
  HWND mainHwnd = nullptr;
  main.ThenWaitActive();
  main.Then([&] {
    mainHwnd = main.m_hWnd;
    main.m_edit.SetFocus();               // the focus to come back to
    CScriptDialog second(IDD_FW_SECOND);  // no parent: the main window owns it
    second.ThenWaitActive();
    second.ThenWaitFramed();
    second.Then([&] {
      ownerEnabledDuring = ::IsWindowEnabled(main.m_hWnd);
      // A click of a control the second dialog does not handle stays with it, even if
      // its owner's map has an entry for that identifier.
      ::SendMessage(second.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_FW_PRESS, BN_CLICKED), 0);
      ownerDuring = ::GetWindow(second.m_hWnd, GW_OWNER);
      RECT ownerRect;
      ::GetWindowRect(main.m_hWnd, &ownerRect);
      centredOverOwner = fwtest::Centred(second, ownerRect);
      return true;
    });
    // A click on the disabled owner's button does nothing. The click goes to a part of
    // the button the second dialog leaves uncovered; where the manager's frame covers
    // all of it, the second dialog is first moved aside (it stays modal).
    bool moved = false;
    second.Then([&] {
      RECT press;
      ::GetWindowRect(Item(main, IDC_FW_PRESS), &press);
      RECT r;
      ::GetWindowRect(second.m_hWnd, &r);
      geometry = "press " + std::to_string(press.left) + "," + std::to_string(press.top) + "-" +
                 std::to_string(press.right) + "," + std::to_string(press.bottom) + " second " +
                 std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
                 std::to_string(r.right) + "," + std::to_string(r.bottom);
      POINT p{};
      if (fwtest::UncoveredPoint(press, r, &p)) {
        main.m_recordPre = false;
        fwtest::Click(p.x, p.y);
        mainClicksIgnored = true;
        return true;
      }
      if (!moved) {
        ::SetWindowPos(second.m_hWnd, nullptr, press.right + 8, r.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        moved = true;
      }
      return false;
    });
    second.Then([&] {
      fwtest::TapKey("Return");
      return true;
    });
    secondResult = second.DoModal();
    return true;
  });
  main.Then([&] {
    // Back: the owner enabled and active, its focus where it was.
    EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd));
    return ::GetActiveWindow() == main.m_hWnd && ::GetFocus() == main.m_edit.m_hWnd;
  });
  main.Then([&] {
    main.EndDialog(IDOK);
    return true;
  });
  EXPECT_EQ(IDOK, main.DoModal()) << ::testing::PrintToString(main.m_log);
  EXPECT_EQ(IDOK, secondResult);
  EXPECT_FALSE(ownerEnabledDuring);
  EXPECT_NE(nullptr, ownerDuring);
  EXPECT_EQ(mainHwnd, ownerDuring);
  EXPECT_TRUE(centredOverOwner);
  EXPECT_TRUE(mainClicksIgnored) << geometry;
  EXPECT_EQ(std::find(main.m_log.begin(), main.m_log.end(), "OnPress"), main.m_log.end());
}

TEST_F(FwDialog, F1AsksForHelpAndShowsTheFrameworksMessage) {
  CMainDialog dlg;
  app_.m_pMainWnd = &dlg;
  tinctra::HelpRequest before;
  tinctra::last_help_request(&before);
  std::string boxCaption, boxText;
  HWND box = nullptr;
  dlg.ThenWaitActive();
  dlg.Then([&] {
    fwtest::TapKey("F1");
    return true;
  });
  dlg.Then([&] {
    // The message box is modal: this runs from its loop.
    box = ::GetActiveWindow();
    if (box == nullptr || box == dlg.m_hWnd) return false;
    // Return goes in once the X focus is in the box too.
    if (!fwtest::ManagerActive(tinctra::native_window(box))) return false;
    char text[256];
    ::GetWindowText(box, text, sizeof text);
    boxCaption = text;
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      ::GetWindowText(child, text, sizeof text);
      if (std::string(text).find("ﾍﾙﾌﾟ") != std::string::npos) boxText = text;
    }
    fwtest::TapKey("Return");
    return true;
  });
  dlg.Then([&] { return ::GetActiveWindow() == dlg.m_hWnd; });
  // Shift+F1 is not the help command.
  dlg.Then([&] {
    fwtest::PressKey("Shift_L");
    return true;
  });
  dlg.Then([&] {
    if (std::find(dlg.m_log.begin(), dlg.m_log.end(), "pre Shift") == dlg.m_log.end()) {
      return false;
    }
    fwtest::TapKey("F1");
    return true;
  });
  dlg.Then([&] {  // the second F1 has come through
    if (std::count(dlg.m_log.begin(), dlg.m_log.end(), "pre F1") < 2) return false;
    fwtest::ReleaseKey("Shift_L");
    return true;
  });
  dlg.Then([&] {
    dlg.EndDialog(IDCANCEL);
    return true;
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal()) << ::testing::PrintToString(dlg.m_log);

  tinctra::HelpRequest request;
  ASSERT_TRUE(tinctra::last_help_request(&request));
  EXPECT_EQ(before.count + 1, request.count);  // once: F1 was not handled twice
  EXPECT_EQ(tinctra::fw::HelpFilePath(tinctra::fw::ExecutablePath()), request.file);
  EXPECT_EQ(static_cast<UINT>(HELP_CONTEXT), request.command);
  EXPECT_EQ(0x20000u + IDD_FW_MAIN, request.data);
  EXPECT_EQ("ﾍﾙﾌﾟの起動に失敗しました。", boxText);
  EXPECT_EQ("フレームワーク試験", boxCaption);  // the title string of the string table
  EXPECT_STREQ(boxCaption.c_str(), app_.m_pszAppName);
}

class CColourDialog : public CScriptDialog {
 public:
  CColourDialog() : CScriptDialog(IDD_FW_MAIN) {}
  int m_requests = 0;

 protected:
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    ++m_requests;
    return CScriptDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CColourDialog, CScriptDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST_F(FwDialog, ARunLeavesNoTemporaryObjectsBehind) {
  AfxFreeTempObjects(0);
  size_t before = tinctra::fw::TempObjectCount();
  CColourDialog dlg;
  dlg.ThenWaitActive();
  dlg.Then([&] {
    for (int i = 0; i < 20; ++i) {
      ::InvalidateRect(dlg.m_hWnd, nullptr, TRUE);
      ::UpdateWindow(dlg.m_hWnd);
    }
    dlg.EndDialog(IDOK);
    return true;
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_GT(dlg.m_requests, 0);
  EXPECT_EQ(before, tinctra::fw::TempObjectCount());
}

}  // namespace
