// CWinApp: the application object. Constructing it registers it as the current
// application; the framework's entry point (AfxWinMain) initialises the framework, runs
// InitInstance, then the message loop (Run) if InitInstance returned TRUE, and ends with
// ExitInstance.
#pragma once

#include "platform/framework/cwnd.h"

class CWinThread : public CCmdTarget {
 public:
  CWinThread() = default;

  CWnd* m_pMainWnd = nullptr;  // cleared by the framework when its window is destroyed

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The message loop; returns ExitInstance's result when WM_QUIT arrives.
  virtual int Run();
  // Offers a queued message to the PreTranslateMessage of its target window and of that
  // window's parents up to its top-level window; TRUE when one of them used it.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Idle-time work (frees the temporary objects); TRUE to be called again.
  virtual BOOL OnIdle(LONG lCount);
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }
};

class CWinApp : public CWinThread {
 public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Set by the framework's initialisation: the title (constructor argument, else string
  // AFX_IDS_APP_TITLE, else the executable's name without its extension), the
  // executable's name, and the help file (the executable's path with ".HLP" as its
  // extension).
  LPCTSTR m_pszAppName = nullptr;
  LPCTSTR m_pszExeName = nullptr;
  LPCTSTR m_pszHelpFilePath = nullptr;
  HINSTANCE m_hInstance = nullptr;
  LPTSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadIcon(LPCTSTR lpszResourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
  HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;

  // The system draws dialog controls in 3-D itself; these only report success.
  BOOL Enable3dControls();
  BOOL Enable3dControlsStatic();

  // Asks the help engine for the help file at dwData; shows the framework's message
  // when the engine cannot be started.
  virtual void WinHelp(ULONG_PTR dwData, UINT nCmd = HELP_CONTEXT);
  // The framework's message box, captioned with the application title.
  virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);

  // ID_HELP: the help context of the dialog that holds the focus.
  afx_msg void OnHelp();

  // The initialisation that AfxWinMain runs before InitInstance (also for tests).
  BOOL InitFramework(HINSTANCE hInstance, LPTSTR lpCmdLine, int nCmdShow);

  DECLARE_MESSAGE_MAP()

 private:
  LPCTSTR m_pszCtorAppName = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
// Ole control containment: no template of ours holds such a control; nothing to do.
void AfxEnableControlContainer(void* pOccManager = nullptr);
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// The framework's entry point, called by main.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// Frees the temporary window, context, menu and GDI objects made since the given mark
// (0: all of them); the framework calls it at idle time.
void AfxFreeTempObjects(unsigned long mark = 0);
unsigned long AfxTempObjectMark();
