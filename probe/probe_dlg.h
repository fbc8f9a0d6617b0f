// The probe dialog, Tinctra's main window. A press on the probe icon starts a probe:
// the dialog takes the mouse capture and, ten times a second until the button comes up,
// reads the pixel under the pointer and shows its position, its colour as text, three
// bars and a swatch. The radix button switches the colour text between decimal and
// hexadecimal; the system menu opens the About box.
#pragma once

#include "platform/framework/afx.h"
#include "res/resource.h"

class CProbeDlg : public CDialog {
 public:
  explicit CProbeDlg(CWnd* pParent = nullptr);
  ~CProbeDlg() override = default;

  enum { IDD = IDD_PROBE_DIALOG };

  // The controls, in the order in which they are bound.
  CProgressCtrl m_progBlue;
  CProgressCtrl m_progGreen;
  CProgressCtrl m_progRed;
  CButton m_btnOk;
  CButton m_btnRadix;
  CEdit m_editSwatch;
  CEdit m_editPosition;
  CEdit m_editColor;
  CStatic m_picProbe;
  CStatic m_labelRed;
  CStatic m_labelGreen;
  CStatic m_labelBlue;

  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  HICON m_hIcon;  // the application icon, shared with the system and never freed

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSetfocusEditSwatch();
  afx_msg void OnBtnRadix();

  DECLARE_MESSAGE_MAP()
};
