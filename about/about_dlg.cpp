// The About box binds no controls and handles no messages of its own.
#include "about/about_dlg.h"

// No parent: the framework makes the main window, the probe dialog, its owner.
CAboutDlg::CAboutDlg() : CDialog(CAboutDlg::IDD, nullptr) {}

void CAboutDlg::DoDataExchange(CDataExchange*) {}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()
