// Start-up of Tinctra: the framework's entry point finds theApp and calls InitInstance,
// which runs the probe dialog to its end. The program reads no command line and keeps
// no settings.
#include "app/probe_app.h"

#include "probe/globals.h"
#include "probe/probe_dlg.h"

BEGIN_MESSAGE_MAP(CProbeApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

// No name: the framework takes the title from the executable's name.
CProbeApp::CProbeApp() : CWinApp(nullptr) {}

// Constructed before the brushes of the probe dialog (see probe/globals.h).
CProbeApp theApp __attribute__((init_priority(TINCTRA_INIT_APP)));

BOOL CProbeApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControlsStatic();

  CProbeDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();  // OK and Cancel end the program alike

  // No message loop of the application's own: the dialog was the whole run.
  return FALSE;
}
