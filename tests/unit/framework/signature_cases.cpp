// Message maps that must compile (CASE_GOOD) and ones that must not: each BAD case binds
// a handler whose signature does not fit its entry, or names a base map that is not the
// class's base.
#include "platform/framework/afx.h"

class CCaseDlg : public CDialog {
 public:
  CCaseDlg() : CDialog(100) {}

 protected:
  afx_msg void OnClicked() {}
  afx_msg void OnSysCommand(UINT, LPARAM) {}
  afx_msg void OnTimer(UINT) {}
  afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return nullptr; }
  afx_msg HCURSOR OnQueryDragIcon() { return nullptr; }
  afx_msg void OnWithArgument(int) {}
  afx_msg int OnReturnsInt() { return 0; }
  afx_msg void OnTimerWide(UINT_PTR) {}
  afx_msg void OnCtlColorVoid(CDC*, CWnd*, UINT) {}
  afx_msg void OnSysCommandOneArg(UINT) {}
  afx_msg HICON OnDragIconWrong(int) { return nullptr; }
  DECLARE_MESSAGE_MAP()
};

class CUnrelated : public CWnd {};

#if defined(CASE_BAD_BASE)
BEGIN_MESSAGE_MAP(CCaseDlg, CUnrelated)
#else
BEGIN_MESSAGE_MAP(CCaseDlg, CDialog)
#endif
#if defined(CASE_GOOD) || defined(CASE_BAD_BASE)
ON_WM_SYSCOMMAND()
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(1, OnClicked)
ON_EN_SETFOCUS(2, OnClicked)
ON_COMMAND(3, CDialog::OnOK)
#elif defined(CASE_BAD_CLICKED)
ON_BN_CLICKED(1, OnWithArgument)
#elif defined(CASE_BAD_TIMER)
#define OnTimer OnTimerWide
ON_WM_TIMER()
#elif defined(CASE_BAD_CTLCOLOR)
#define OnCtlColor OnCtlColorVoid
ON_WM_CTLCOLOR()
#elif defined(CASE_BAD_SYSCOMMAND)
#define OnSysCommand OnSysCommandOneArg
ON_WM_SYSCOMMAND()
#elif defined(CASE_BAD_DRAGICON)
#define OnQueryDragIcon OnDragIconWrong
ON_WM_QUERYDRAGICON()
#endif
END_MESSAGE_MAP()
