// The application object: it runs the probe dialog modally as the main window, and the
// program ends when the dialog does.
#pragma once

#include "platform/framework/afx.h"

class CProbeApp : public CWinApp {
 public:
  CProbeApp();
  ~CProbeApp() override = default;

  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CProbeApp theApp;
