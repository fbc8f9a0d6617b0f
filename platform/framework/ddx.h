// Dialog data exchange: DoDataExchange runs a list of DDX_ calls with an exchange object
// that says the direction; DDX_Control binds a wrapper object to a dialog's control.
#pragma once

#include "platform/framework/cwnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;  // TRUE: from the controls to the object
  CWnd* m_pDlgWnd;          // the dialog

  // The control's window for an exchange; marks the exchange failed when there is none.
  HWND PrepareCtrl(int nIDC);
  // Marks the exchange failed; the calls after it do nothing.
  void Fail();
  bool Failed() const { return m_bFailed; }

 private:
  bool m_bFailed = false;
};

// Binds rControl to control nIDC of the dialog and installs the framework's window
// procedure on it. Binding the same object to the same control again does nothing; a
// missing control, or one bound to another object, fails the exchange.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
