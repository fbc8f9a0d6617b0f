// The About box: the application icon, name, version and rights notice over an OK
// button. All its behaviour is the framework's dialog handling.
#pragma once

#include "platform/framework/afx.h"
#include "res/resource.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override = default;

  enum { IDD = IDD_ABOUTBOX };

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  DECLARE_MESSAGE_MAP()
};
