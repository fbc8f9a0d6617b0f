// CDialog: the modal run, the framework's dialog procedure and the dialog's default
// handlers (see cdialog.h).
#include "platform/framework/cdialog.h"

#include "platform/api/extensions.h"
#include "platform/framework/cwinapp.h"
#include "platform/framework/dlgplace.h"
#include "platform/framework/fwstate.h"

namespace {
// The dialog being created by DoModal: its window is attached on the first message the
// dialog procedure sees, before WM_INITDIALOG.
CDialog* g_creating = nullptr;

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}
}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate),
      m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)),
      m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
  }
}

CDialog::~CDialog() = default;

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
  if (lpDialogTemplate == nullptr) return FALSE;
  m_lpDialogTemplate = lpDialogTemplate;
  m_pParentWnd = pParentWnd;
  return TRUE;
}

HWND CDialog::PreModalOwner() const {
  if (m_pParentWnd != nullptr && m_pParentWnd->m_hWnd != nullptr) {
    return tinctra::fw::TopLevelOf(m_pParentWnd->m_hWnd);
  }
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  if (main == nullptr || main == this || main->m_hWnd == nullptr) return nullptr;
  if (!::IsWindow(main->m_hWnd)) return nullptr;
  return tinctra::fw::TopLevelOf(main->m_hWnd);
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd != nullptr) return -1;  // already running
  LPCDLGTEMPLATE templ = m_lpDialogTemplate;
  if (templ == nullptr) {
    HINSTANCE module = AfxGetResourceHandle();
    if (m_lpszTemplateName == nullptr) return -1;
    HRSRC resource = ::FindResource(module, m_lpszTemplateName, RT_DIALOG);
    if (resource == nullptr) return -1;
    HGLOBAL data = ::LoadResource(module, resource);
    templ = static_cast<LPCDLGTEMPLATE>(::LockResource(data));
    if (templ == nullptr) return -1;
  }

  HWND owner = PreModalOwner();
  // Taken before the owner is disabled, which takes the focus from its controls.
  HWND focusBefore = ::GetFocus();
  bool enableOwner = false;
  if (owner != nullptr && ::IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    enableOwner = true;
  }
  unsigned long tempMark = AfxTempObjectMark();

  m_nModalResult = -1;
  m_bContinueModal = true;
  m_lpRunTemplate = templ;
  CDialog* outerCreating = g_creating;
  g_creating = this;
  HWND hwnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), templ, owner, &AfxDlgProc,
                                          reinterpret_cast<LPARAM>(this));
  if (g_creating == this) g_creating = outerCreating;
  m_lpRunTemplate = nullptr;

  INT_PTR result = -1;
  if (hwnd != nullptr && m_hWnd == hwnd) {
    if (m_bContinueModal && !(GetStyle() & WS_VISIBLE)) ShowWindow(SW_SHOWNORMAL);
    RunModalLoop(tempMark);
    result = m_nModalResult;
  } else if (hwnd != nullptr) {
    ::DestroyWindow(hwnd);  // created, but never reached our dialog procedure
  }

  // Enable and activate the owner before the dialog goes, so that activation returns to
  // it rather than to some other program's window.
  if (enableOwner) ::EnableWindow(owner, TRUE);
  if (owner != nullptr && ::IsWindow(owner)) ::SetActiveWindow(owner);
  if (m_hWnd != nullptr) DestroyWindow();
  tinctra::fw::PruneDeadWindows();
  if (focusBefore != nullptr && ::IsWindow(focusBefore) && owner != nullptr &&
      tinctra::fw::TopLevelOf(focusBefore) == owner) {
    // Through the dialog manager when the owner is a dialog, so that it also remembers
    // this control as the one to focus when it is activated again.
    if (dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(owner)) != nullptr) {
      ::SendMessage(owner, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focusBefore), TRUE);
    } else {
      ::SetFocus(focusBefore);
    }
  }
  m_bContinueModal = false;
  AfxFreeTempObjects(tempMark);
  return result;
}

void CDialog::RunModalLoop(unsigned long tempMark) {
  CWinApp* app = AfxGetApp();
  bool idle = true;
  while (m_bContinueModal) {
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) {
      m_bContinueModal = false;
      break;
    }
    MSG msg;
    if (idle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // Nothing queued: free the temporary objects made during this run; those of the
      // code that started it are still in use up the stack.
      AfxFreeTempObjects(tempMark);
      idle = false;
    }
    BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    if (got == -1) {
      m_nModalResult = -1;
      m_bContinueModal = false;
      break;
    }
    if (got == 0) {
      // WM_QUIT ends the run and goes on to the loop outside it.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      m_bContinueModal = false;
      break;
    }
    idle = true;
    BOOL used =
        app != nullptr ? app->PreTranslateMessage(&msg) : tinctra::fw::WalkPreTranslateTree(&msg);
    if (!used) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    // The dialog manager's EndDialog, called by anyone, ends the run too.
    INT_PTR ended = 0;
    if (m_bContinueModal && m_hWnd != nullptr && tinctra::dialog_end_requested(m_hWnd, &ended)) {
      m_nModalResult = ended;
      m_bContinueModal = false;
    }
  }
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bContinueModal = false;
  if (m_hWnd != nullptr) ::EndDialog(m_hWnd, nResult);
}

INT_PTR CALLBACK CDialog::AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
  if (dialog == nullptr && g_creating != nullptr && g_creating->m_hWnd == nullptr) {
    dialog = g_creating;
    g_creating = nullptr;
    if (!dialog->SubclassWindow(hWnd)) return FALSE;
  }
  if (message != WM_INITDIALOG || dialog == nullptr || dialog->m_bInInitDialog) return FALSE;

  tinctra::fw::TemplateHeader header;
  if (tinctra::fw::ReadTemplateHeader(dialog->m_lpRunTemplate, &header) &&
      tinctra::fw::FrameworkCentres(header)) {
    tinctra::fw::CentreWindowOver(hWnd, ::GetWindow(hWnd, GW_OWNER));
  }
  tinctra::fw::MessageScope scope(hWnd, message, wParam, lParam);
  dialog->m_bInInitDialog = true;
  BOOL result = dialog->OnInitDialog();
  dialog->m_bInInitDialog = false;
  return result;
}

BOOL CDialog::OnInitDialog() {
  if (!UpdateData(FALSE)) {
    EndDialog(-1);
    return FALSE;
  }
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (m_hWnd == nullptr || pMsg->hwnd == nullptr) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1 && ::GetKeyState(VK_SHIFT) >= 0 &&
      ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0) {
    SendMessage(WM_COMMAND, ID_HELP, 0);
    return TRUE;
  }
  if (!IsInputMessage(pMsg->message)) return FALSE;
  return ::IsDialogMessage(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Commands of the command range (0x8000 to 0xEFFF: not control notifications, not
  // controls' clicks, not system commands) go on to the owner's map and then to the
  // application's.
  if (nCode != CN_COMMAND || nID < 0x8000 || nID >= 0xF000) return FALSE;
  CWnd* owner = CWnd::FromHandlePermanent(::GetWindow(m_hWnd, GW_OWNER));
  if (owner != nullptr && owner->CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
    return TRUE;
  }
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

HBRUSH CDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl != nullptr) {
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
  }
}
void CDialog::SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const {
  return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}
