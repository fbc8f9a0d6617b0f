// CWnd: the handle map, the framework's window procedure and the message map dispatch,
// with the thin members that call the API for the object's window.
#include "platform/framework/cwnd.h"

#include <vector>

#include "platform/framework/cdc.h"
#include "platform/framework/cmenu.h"
#include "platform/framework/cwinapp.h"
#include "platform/framework/ddx.h"
#include "platform/framework/dlgplace.h"
#include "platform/framework/fwstate.h"
#include "platform/framework/handlemap.h"

using tinctra::fw::PermanentWindows;

namespace tinctra {
namespace fw {

namespace {
// Head of a chain of frames, one for each message being handled, linked through outer. Each frame
// lives inside its MessageScope, so the pointer holds only while that scope exists.
CurrentMessage* g_current_message = nullptr;
}  // namespace

// The state is allocated once and never freed, so destructors of static objects that run at exit,
// such as a global CWnd's, can still reach it.
ModuleState& State() {
  static auto* state = new ModuleState;
  return *state;
}

CurrentMessage* CurrentMessageTop() { return g_current_message; }

// Scopes nest: a handler that sends a message re-enters AfxWndProc, whose new frame remembers the
// one it covers. They must end in reverse order of creation, or the head would point at a dead
// frame.
MessageScope::MessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    : frame_{hwnd, message, wParam, lParam, g_current_message} {
  g_current_message = &frame_;
}
MessageScope::~MessageScope() { g_current_message = frame_.outer; }

HWND TopLevelOf(HWND hwnd) {
  // The style is tested, not just the parent, because GetParent also returns the owner of a popup.
  // An owned dialog therefore counts as top-level itself.
  while (hwnd != nullptr && (::GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) {
    HWND parent = ::GetParent(hwnd);
    if (parent == nullptr) break;
    hwnd = parent;
  }
  return hwnd;
}

BOOL WalkPreTranslateTree(MSG* msg) {
  for (HWND hwnd = msg->hwnd; hwnd != nullptr;) {
    // A window without a permanent object is passed over but the climb goes on, so a dialog still
    // sees keys typed into a plain edit control.
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (wnd != nullptr && wnd->PreTranslateMessage(msg)) return TRUE;
    // Tested after the offer, so that the top-level window gets its turn, and before GetParent,
    // which would lead on from a popup to its owner.
    if (!(::GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) break;
    hwnd = ::GetParent(hwnd);
  }
  return FALSE;
}

void PruneDeadWindows() {
  // Handles are collected first because erasing entries while walking the map would invalidate the
  // iterator. The objects are only unlinked from their windows: they are not deleted and
  // PostNcDestroy is not called.
  std::vector<HWND> dead;
  for (const auto& entry : PermanentWindows()) {
    if (!::IsWindow(entry.first)) dead.push_back(entry.first);
  }
  for (HWND hwnd : dead) {
    auto it = PermanentWindows().find(hwnd);
    if (it == PermanentWindows().end()) continue;
    CWnd* wnd = it->second;
    PermanentWindows().erase(it);
    wnd->m_hWnd = nullptr;
  }
}

LRESULT CallCtlColor(CCmdTarget* target, const MsgArgs& args,
                     HBRUSH (*call)(CCmdTarget*, CDC*, CWnd*, UINT)) {
  // A request without a context or a control (no control sends one) still gets objects
  // to call on: a context that draws nothing, and the window asked.
  static CDC* const no_dc = new CDC;
  CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(args.wParam));
  if (dc == nullptr) dc = no_dc;
  CWnd* wnd = CWnd::FromHandle(reinterpret_cast<HWND>(args.lParam));
  if (wnd == nullptr) wnd = dynamic_cast<CWnd*>(target);
  // The control-colour messages are consecutive, so the difference gives the CTLCOLOR_ code:
  // WM_CTLCOLORMSGBOX gives 0, WM_CTLCOLOREDIT 1 and WM_CTLCOLORSTATIC 6.
  UINT kind = args.message - WM_CTLCOLORMSGBOX;
  return reinterpret_cast<LRESULT>(call(target, dc, wnd, kind));
}

}  // namespace fw
}  // namespace tinctra

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// The derived part of the object is already gone here, so messages sent by the DestroyWindow below
// reach CWnd's own virtual functions and no derived override. A class that must see its window's
// last messages has to destroy the window earlier.
CWnd::~CWnd() {
  // An object that is gone is no longer the main window, even when its window never
  // came to be (a dialog whose DoModal failed): the framework must not reach it later.
  tinctra::fw::ModuleState& state = tinctra::fw::State();
  if (state.app != nullptr && state.app->m_pMainWnd == this) state.app->m_pMainWnd = nullptr;
  if (m_hWnd == nullptr) return;
  auto it = PermanentWindows().find(m_hWnd);
  // Only the object registered for the window destroys it. One that merely holds the handle, such
  // as a temporary object, leaves the window alone.
  if (it != PermanentWindows().end() && it->second == this) {
    // The object owns its window: a window must not outlive the object that handles it.
    if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    // DestroyWindow normally brings WM_NCDESTROY back through AfxWndProc, which detaches this
    // object and erases the entry, so the old iterator may be invalid. What is still attached
    // after that is released by hand.
    it = PermanentWindows().find(m_hWnd);
    if (m_hWnd != nullptr && it != PermanentWindows().end() && it->second == this) {
      if (m_pfnSuper != nullptr && ::IsWindow(m_hWnd)) {
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
      }
      PermanentWindows().erase(it);
    }
  }
  m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  // The permanent object comes first, so a window that has one is always reached with its
  // overrides and state.
  if (CWnd* wnd = FromHandlePermanent(hWnd)) return wnd;
  return tinctra::fw::TempWindows().Get(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  auto& map = PermanentWindows();
  auto it = map.find(hWnd);
  return it == map.end() ? nullptr : it->second;
}

// Keeps the map one to one: it refuses an object that already has a window, even the same one, and
// a window that already has an object.
BOOL CWnd::Attach(HWND hWndNew) {
  if (hWndNew == nullptr || m_hWnd != nullptr) return FALSE;
  auto& map = PermanentWindows();
  if (map.count(hWndNew) != 0) return FALSE;
  map[hWndNew] = this;
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd != nullptr) {
    auto it = PermanentWindows().find(hwnd);
    // Erases the entry only if it is this object's own, so detaching a temporary object does not
    // unregister the window's permanent one.
    if (it != PermanentWindows().end() && it->second == this) PermanentWindows().erase(it);
  }
  m_hWnd = nullptr;
  // The saved procedure is forgotten, not put back. Whoever wants it restored must do so before
  // calling this, as UnsubclassWindow does.
  m_pfnSuper = nullptr;
  return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (hWnd == nullptr || !::IsWindow(hWnd)) return FALSE;
  // Attached before the procedure is replaced, so that AfxWndProc finds the object from the first
  // message it receives.
  if (!Attach(hWnd)) return FALSE;
  LONG_PTR old =
      ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc));
  WNDPROC oldProc = reinterpret_cast<WNDPROC>(old);
  // SetWindowLongPtr returns 0 when it fails, so the attachment is undone and the object is free
  // to be used again.
  if (oldProc == nullptr) {
    Detach();
    return FALSE;
  }
  // A window left with our procedure by an object that is gone has no procedure of its
  // own to fall back on but the system's.
  m_pfnSuper = oldProc == &CWnd::AfxWndProc ? nullptr : oldProc;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (pParent == nullptr) return FALSE;
  // A missing control yields a NULL handle, which SubclassWindow turns into FALSE.
  return SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

HWND CWnd::UnsubclassWindow() {
  if (m_hWnd == nullptr) return nullptr;
  // The procedure goes back before Detach, which clears both the handle and the saved procedure
  // needed here. The window itself lives on and its handle is returned to the caller.
  if (m_pfnSuper != nullptr && ::IsWindow(m_hWnd)) {
    ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  }
  return Detach();
}

LRESULT CALLBACK CWnd::AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromHandlePermanent(hWnd);
  if (wnd == nullptr) return ::DefWindowProc(hWnd, message, wParam, lParam);
  LRESULT result;
  {
    // The inner block ends the scope before OnNcDestroyed runs, so Default called from
    // PostNcDestroy no longer sees this message as the current one.
    tinctra::fw::MessageScope scope(hWnd, message, wParam, lParam);
    result = wnd->WindowProc(message, wParam, lParam);
  }
  // The handler may have detached or deleted the object, so wnd is compared with a fresh lookup
  // before it is used.
  if (message == WM_NCDESTROY && FromHandlePermanent(hWnd) == wnd) wnd->OnNcDestroyed();
  return result;
}

// Detaching comes first and PostNcDestroy last, so an override finds m_hWnd already NULL and the
// application's main window pointer cleared.
void CWnd::OnNcDestroyed() {
  Detach();
  tinctra::fw::ModuleState& state = tinctra::fw::State();
  if (state.app != nullptr && state.app->m_pMainWnd == this) {
    state.app->m_pMainWnd = nullptr;
    // Losing the main window ends the message loop. Without a running loop, the WM_QUIT would stay
    // queued and end whichever loop came next.
    if (state.running_loop) ::PostQuitMessage(0);
  }
  PostNcDestroy();
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The saved value may be a special handle instead of a plain function address, for instance
  // between ANSI and Unicode windows, so it must go through CallWindowProc.
  if (m_pfnSuper != nullptr) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    // Commands are looked up by control ID and notification code, not by message number. An
    // unhandled one returns FALSE and so gets the default processing.
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 0;
    return TRUE;
  }
  UINT key = message;
  // The whole range of control-colour messages shares one map entry. args below keeps the original
  // message, from which CallCtlColor works out the kind of control.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) key = WM_CTLCOLOR;
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(key);
  if (entry == nullptr) return FALSE;
  tinctra::fw::MsgArgs args{message, wParam, lParam};
  *pResult = entry->pfn(this, args);
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // With a control handle in lParam, wParam 0x030003E9 means ID 1001 with code 0x0300 (EN_CHANGE).
  // An accelerator's 0x000103E9 has no handle, so its code 1 is replaced by CN_COMMAND.
  UINT nID = LOWORD(wParam);
  int nCode = HIWORD(wParam);
  // Menus send code 0 and accelerators 1, both without a control: both are commands.
  if (lParam == 0) nCode = CN_COMMAND;
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Takes the parameters from the innermost frame, not from the handler, and returns 0 when no
// message is being handled.
LRESULT CWnd::Default() {
  tinctra::fw::CurrentMessage* current = tinctra::fw::CurrentMessageTop();
  if (current == nullptr) return 0;
  return DefWindowProc(current->message, current->wParam, current->lParam);
}

// The arguments are ignored: a derived handler that passes changed values to these base versions
// still gets the message's original ones processed.
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnTimer(UINT) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

BOOL CWnd::DestroyWindow() {
  HWND hwnd = m_hWnd;
  if (hwnd == nullptr) return FALSE;
  BOOL permanent = FromHandlePermanent(hwnd) == this;
  BOOL result = ::DestroyWindow(hwnd);
  // A window we did not subclass sends its last message past us: let go of it here.
  if (m_hWnd == hwnd && (!permanent || !::IsWindow(hwnd))) {
    if (permanent) {
      OnNcDestroyed();
    } else {
      m_hWnd = nullptr;
    }
  }
  return result;
}

// FALSE lets WalkPreTranslateTree go on to the parent window.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  // A failure sticks to the exchange object, so a single failed item makes the whole call return
  // FALSE.
  return dx.Failed() ? FALSE : TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ------------------------------------------------------------------ thin members
void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
  return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}
void CWnd::GetWindowText(CString& rString) const {
  // The length excludes the terminating null but the count given to the API includes it: for
  // "Hello" they are 5 and 6.
  int length = ::GetWindowTextLength(m_hWnd);
  if (length <= 0) {
    rString.Empty();
    return;
  }
  ::GetWindowText(m_hWnd, rString.GetBuffer(length), length + 1);
  rString.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) {
  return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(nID)));
}
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
  ::SetDlgItemText(m_hWnd, nID, lpszString);
}
int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
  return static_cast<int>(::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount));
}
// Returns 0 both for a missing control and for an empty one.
int CWnd::GetDlgItemText(int nID, CString& rString) const {
  HWND item = ::GetDlgItem(m_hWnd, nID);
  if (item == nullptr) {
    rString.Empty();
    return 0;
  }
  FromHandle(item)->GetWindowText(rString);
  return rString.GetLength();
}
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(tinctra::fw::TopLevelOf(m_hWnd)); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = GetStyle();
  // Removal comes before addition, so a bit named in both ends up set. From 0x50000000, removing
  // WS_VISIBLE and adding WS_BORDER gives 0x40800000.
  DWORD changed = (style & ~dwRemove) | dwAdd;
  if (changed == style) return FALSE;
  ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
  // Frame changes do not show until SetWindowPos is told of them, typically with SWP_FRAMECHANGED
  // in nFlags. The position, size and order stay as they are.
  if (nFlags != 0) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  }
  return TRUE;
}
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
// The result is the earlier state, not success: nonzero if the window was disabled before.
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}
HICON CWnd::GetIcon(BOOL bBigIcon) const {
  return reinterpret_cast<HICON>(
      ::SendMessage(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
// A RECT is laid out as two POINTs, so both corners are converted in one call with a count of 2.
void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
// The API wants a size where the rectangle has edges: {10, 20, 110, 70} becomes a width of 100 and
// a height of 50.
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, bRepaint);
}
// A NULL pWndInsertAfter equals HWND_TOP, so the window moves to the top of the order unless
// nFlags has SWP_NOZORDER.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy,
                        nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  HWND over = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
  // Without an alternate, a top-level window uses its owner and a child its parent. A top-level
  // window without an owner leaves over NULL, which selects the primary work area.
  if (over == nullptr && !(GetStyle() & WS_CHILD)) over = ::GetWindow(m_hWnd, GW_OWNER);
  if (over == nullptr && (GetStyle() & WS_CHILD)) over = ::GetParent(m_hWnd);
  tinctra::fw::CentreWindowOver(m_hWnd, over);
}

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam);
}
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
  return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}
