// The control wrappers' members: each sends the control's message (see ctrlwrap.h).
#include "platform/framework/ctrlwrap.h"

// Turns each call into one message to the control and casts the answer back to the type the caller
// expects. Nothing is cached, so the control stays the only holder of its state and must exist
// when a member is called. Sending waits for the control, so a change has been handled by the time
// the call returns.
HICON CStatic::SetIcon(HICON hIcon) {
  return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
}
HICON CStatic::GetIcon() const {
  return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0));
}

int CButton::GetCheck() const { return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck), 0); }
UINT CButton::GetState() const {
  return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0));
}
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight ? 1 : 0, 0); }
// The low 16 bits of a window style belong to the control's class; the high ones are the general
// window styles.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
  SendMessage(BM_SETSTYLE, nStyle, MAKELPARAM(bRedraw ? 1 : 0, 0));
}

// Packs the start into the low word and the end into the high word, so positions beyond 65535 need
// the other overload.
DWORD CEdit::GetSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0)); }
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  // The control writes full 32-bit positions through these pointers; the packed return value is
  // ignored.
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                reinterpret_cast<LPARAM>(&end));
  nStartChar = static_cast<int>(start);
  nEndChar = static_cast<int>(end);
}
// 0 and -1 select all the text, and a start of -1 removes the selection. The last argument has no
// effect.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), static_cast<LPARAM>(nEndChar));
}
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
  SendMessage(EM_REPLACESEL, bCanUndo ? 1 : 0, reinterpret_cast<LPARAM>(lpszNewText));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
  // Nonzero means the change succeeded; it is not the previous state.
  return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly ? 1 : 0, 0));
}
void CEdit::LimitText(int nChars) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0); }
void CEdit::Clear() { SendMessage(WM_CLEAR, 0, 0); }
void CEdit::Copy() { SendMessage(WM_COPY, 0, 0); }

void CProgressCtrl::SetRange(short nLower, short nUpper) {
  // Each limit travels in 16 bits; wider ranges need SetRange32.
  SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper));
}
void CProgressCtrl::SetRange32(int nLower, int nUpper) {
  SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), static_cast<LPARAM>(nUpper));
}
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
  // TRUE asks for the lower limit, FALSE for the upper.
  nLower = static_cast<int>(::SendMessage(m_hWnd, PBM_GETRANGE, TRUE, 0));
  nUpper = static_cast<int>(::SendMessage(m_hWnd, PBM_GETRANGE, FALSE, 0));
}
int CProgressCtrl::SetPos(int nPos) {
  // Returns the position before the change, as OffsetPos and StepIt also do.
  return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos), 0));
}
int CProgressCtrl::GetPos() const {
  return static_cast<int>(::SendMessage(m_hWnd, PBM_GETPOS, 0, 0));
}
int CProgressCtrl::OffsetPos(int nPos) {
  return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(nPos), 0));
}
int CProgressCtrl::SetStep(int nStep) {
  return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep), 0));
}
// Moves by the amount given to SetStep and starts over from the beginning once past the maximum.
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT, 0, 0)); }
COLORREF CProgressCtrl::SetBarColor(COLORREF clrBar) {
  // Returns the previous colour; CLR_DEFAULT restores the default one.
  return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(clrBar)));
}
COLORREF CProgressCtrl::SetBkColor(COLORREF clrNew) {
  return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, static_cast<LPARAM>(clrNew)));
}
