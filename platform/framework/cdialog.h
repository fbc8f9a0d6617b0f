// CDialog: a dialog run modally by the framework from a template of the resource
// module (or one in memory). DoModal disables the owner, creates the dialog with the
// framework's window procedure installed, places it, runs the framework's own modal
// loop, which offers every queued message to the pre-translation of the windows it is
// aimed at, and at the end destroys the window through the virtual DestroyWindow.
#pragma once

#include "platform/framework/cwnd.h"

class CDialog : public CWnd {
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Uses a template in memory instead of the resource module's (it must outlive the run).
  BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);

  // Runs the dialog; returns the code given to EndDialog, or -1 when the template cannot
  // be loaded or the dialog cannot be created.
  virtual INT_PTR DoModal();
  // Ends the modal run with nResult once the current message has been handled.
  void EndDialog(int nResult);

  // WM_INITDIALOG: exchanges data into the controls (UpdateData(FALSE)); TRUE lets the
  // system focus the first tab stop.
  virtual BOOL OnInitDialog();
  // IDOK: UpdateData(TRUE), then EndDialog(IDOK). IDCANCEL: EndDialog(IDCANCEL).
  virtual void OnOK();
  virtual void OnCancel();

  // The dialog keyboard handling (IsDialogMessage) for keyboard and mouse messages of the
  // dialog and its controls, and F1 as the help command; TRUE for a message it used.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;

  UINT m_nIDHelp = 0;                    // help context offset: the template number
  LPCTSTR m_lpszTemplateName = nullptr;  // the template (MAKEINTRESOURCE of its number)
  LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
  CWnd* m_pParentWnd = nullptr;

  // The dialog procedure the framework creates its dialogs with.
  static INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // The owner DoModal gives the dialog: the parent's top-level window, else the
  // application's main window unless that is this dialog or has no window.
  HWND PreModalOwner() const;
  INT_PTR m_nModalResult = -1;
  bool m_bContinueModal = false;
  bool m_bInInitDialog = false;

  DECLARE_MESSAGE_MAP()

 private:
  void RunModalLoop(unsigned long tempMark);
  LPCDLGTEMPLATE m_lpRunTemplate = nullptr;  // the template of the run in progress
};
