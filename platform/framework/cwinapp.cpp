// CWinThread and CWinApp: the application's start-up and end, its message loop, the
// help command and the framework's message box (see cwinapp.h).
#include "platform/framework/cwinapp.h"

#include <cstring>
#include <string>

#include "platform/framework/apppath.h"
#include "platform/framework/cdialog.h"
#include "platform/framework/fwstate.h"

namespace {
// Carries a program from start to exit code. Constructing the application object registers it in
// the shared module state, where AfxWinMain finds it, fills in its handles and names, and calls
// InitInstance to decide whether the message loop runs. The loop offers each message for
// pre-translation before dispatching it and does idle work while the queue is empty. The
// application's texts are heap copies it owns, made by this helper and freed by the one below.
// Help and message boxes choose their owner window from the current focus or activation, with the
// main window as fallback.
char* Duplicate(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}
// Takes the pointer by reference to null it, so releasing again does nothing. The text must come
// from Duplicate, because it is freed with delete[].
void Release(LPCTSTR& text) {
  delete[] text;
  text = nullptr;
}
}  // namespace

// ------------------------------------------------------------------ CWinThread
BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return 0; }

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) { return tinctra::fw::WalkPreTranslateTree(pMsg); }

BOOL CWinThread::OnIdle(LONG) {
  // Temporary wrappers from the FromHandle calls end here, so such a pointer must not be kept from
  // one message to the next.
  AfxFreeTempObjects(0);
  return FALSE;
}

int CWinThread::Run() {
  tinctra::fw::ModuleState& state = tinctra::fw::State();
  // Only the outermost loop clears the flag; a nested Run leaves it set for the loop around it.
  bool outer = !state.running_loop;
  state.running_loop = true;
  LONG idleCount = 0;
  for (;;) {
    MSG msg;
    // The message stays in the queue here. While there is none, OnIdle gets 0, 1, 2 and so on
    // until it returns FALSE, after which GetMessage waits without using the processor.
    while (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) break;
    }
    if (::GetMessage(&msg, nullptr, 0, 0) <= 0) break;  // WM_QUIT, or the display is gone
    idleCount = 0;
    // A message used by pre-translation, such as a dialog's Tab key, must not be dispatched as
    // well, or it would be handled twice.
    if (!PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  if (outer) state.running_loop = false;
  return ExitInstance();
}

// ------------------------------------------------------------------ CWinApp
BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) {
  if (lpszAppName != nullptr) m_pszCtorAppName = Duplicate(lpszAppName);
  // The object must therefore be constructed before AfxWinMain runs. If several are constructed,
  // the last one is registered.
  tinctra::fw::State().app = this;
}

CWinApp::~CWinApp() {
  tinctra::fw::ModuleState& state = tinctra::fw::State();
  // Leaves the registration alone when another application object has taken it over.
  if (state.app == this) state.app = nullptr;
  Release(m_pszAppName);
  Release(m_pszExeName);
  Release(m_pszHelpFilePath);
  Release(m_pszCtorAppName);
}

BOOL CWinApp::InitFramework(HINSTANCE hInstance, LPTSTR lpCmdLine, int nCmdShow) {
  tinctra::fw::ModuleState& state = tinctra::fw::State();
  if (hInstance == nullptr) hInstance = ::GetModuleHandle(nullptr);
  state.instance = hInstance;
  // A module chosen earlier with AfxSetResourceHandle is kept.
  if (state.resources == nullptr) state.resources = hInstance;
  m_hInstance = hInstance;
  m_lpCmdLine = lpCmdLine;
  m_nCmdShow = nCmdShow;
  // The progress bar is a common control: its class exists once asked for.
  INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);

  std::string path = tinctra::fw::ExecutablePath();
  std::string exeName = tinctra::fw::ExecutableTitle(path);
  // Each name is released before it is set again, so a repeated call does not leak the earlier
  // copies.
  Release(m_pszExeName);
  m_pszExeName = Duplicate(exeName);

  Release(m_pszAppName);
  // The name given to the constructor comes first, then the title string, then the executable's
  // name.
  if (m_pszCtorAppName != nullptr) {
    m_pszAppName = Duplicate(m_pszCtorAppName);
  } else {
    // The title string of the program's own string table, else the executable's name.
    char title[256];
    int n = ::LoadString(state.resources, AFX_IDS_APP_TITLE, title, sizeof title);
    m_pszAppName = Duplicate(n > 0 ? std::string(title, static_cast<size_t>(n)) : exeName);
  }

  Release(m_pszHelpFilePath);
  m_pszHelpFilePath = Duplicate(tinctra::fw::HelpFilePath(path));
  return TRUE;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
  return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const {
  return ::LoadIcon(AfxGetResourceHandle(), lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const {
  return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}
HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const {
  return ::LoadCursor(AfxGetResourceHandle(), lpszResourceName);
}
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const {
  // A null module selects the system's predefined icons, so the name must be one of the IDI_
  // values.
  return ::LoadIcon(nullptr, lpszIconName);
}
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const {
  return ::LoadCursor(nullptr, lpszCursorName);
}

// There is nothing to switch on; TRUE lets start-up code that tests the result carry on.
BOOL CWinApp::Enable3dControls() { return TRUE; }
BOOL CWinApp::Enable3dControlsStatic() { return TRUE; }

void CWinApp::OnHelp() {
  // The dialog that holds the focus (else the active window, else the main window).
  HWND top = tinctra::fw::TopLevelOf(::GetFocus());
  if (top == nullptr) top = ::GetActiveWindow();
  CDialog* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(top));
  // Also reached when the focused top-level window is not a CDialog, since the cast then gives
  // null.
  if (dialog == nullptr) dialog = dynamic_cast<CDialog*>(m_pMainWnd);
  // A help number of 0 means the dialog has no topic of its own, so the help finder opens instead.
  if (dialog != nullptr && dialog->m_nIDHelp != 0) {
    WinHelp(HID_BASE_RESOURCE + dialog->m_nIDHelp, HELP_CONTEXT);
  } else {
    WinHelp(0, HELP_FINDER);
  }
}

void CWinApp::WinHelp(ULONG_PTR dwData, UINT nCmd) {
  HWND owner = tinctra::fw::TopLevelOf(::GetFocus());
  if (owner == nullptr && m_pMainWnd != nullptr) owner = m_pMainWnd->m_hWnd;
  if (!::WinHelp(owner, m_pszHelpFilePath, nCmd, dwData)) {
    AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP);
  }
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
  // Without an icon of its own, an OK or OK/Cancel box warns.
  const UINT iconMask = 0x000000F0;
  const UINT typeMask = 0x0000000F;
  // MB_OK is 0 and MB_OKCANCEL is 1, so both get the warning icon. MB_YESNO is 4 and stays without
  // one, and an icon chosen by the caller is kept.
  if ((nType & iconMask) == 0 && (nType & typeMask) <= MB_OKCANCEL) nType |= MB_ICONEXCLAMATION;
  HWND owner = ::GetActiveWindow();
  if (owner == nullptr && m_pMainWnd != nullptr) owner = m_pMainWnd->m_hWnd;
  // A message box disables just its owner, so the owner has to be the top-level window rather than
  // a child.
  if (owner != nullptr) owner = tinctra::fw::TopLevelOf(owner);
  return ::MessageBox(owner, lpszPrompt, m_pszAppName, nType);
}

// ------------------------------------------------------------------ globals
CWinApp* AfxGetApp() { return tinctra::fw::State().app; }

CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  return app ? app->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
  tinctra::fw::ModuleState& state = tinctra::fw::State();
  // The fallback makes this usable before InitFramework has stored the handle.
  return state.instance ? state.instance : ::GetModuleHandle(nullptr);
}

HINSTANCE AfxGetResourceHandle() {
  tinctra::fw::ModuleState& state = tinctra::fw::State();
  // Storing null with AfxSetResourceHandle therefore returns resource loading to the program's own
  // module.
  return state.resources ? state.resources : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
  tinctra::fw::State().resources = hInstResource;
}

void AfxEnableControlContainer(void*) {}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) return app->DoMessageBox(lpszText, nType, nIDHelp);
  // Without an application object there is no name to show, and a null caption gives the system's
  // default title.
  return ::MessageBox(::GetActiveWindow(), lpszText, nullptr, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  // A missing string leaves the text empty, and the box still appears.
  text.LoadString(nIDPrompt);
  // A help number of -1 stands for the prompt's own number.
  return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
  // This stays the result when there is no application object or InitFramework fails.
  int code = -1;
  CWinApp* app = AfxGetApp();
  if (app != nullptr && app->InitFramework(hInstance, lpCmdLine, nCmdShow)) {
    // FALSE means that no message loop is wanted, for example after a program has run its only
    // dialog. ExitInstance is called here because Run, which otherwise calls it, is skipped.
    if (!app->InitInstance()) {
      if (app->m_pMainWnd != nullptr) app->m_pMainWnd->DestroyWindow();
      code = app->ExitInstance();
    } else {
      code = app->Run();
    }
  }
  // Clears temporary wrappers made since the last idle pass, or during a start-up that never
  // reached the loop.
  AfxFreeTempObjects(0);
  return code;
}
