// CDC, CPaintDC and CClientDC (see cdc.h).
#include "platform/framework/cdc.h"

#include "platform/framework/cgdiobj.h"
#include "platform/framework/cwnd.h"
#include "platform/framework/handlemap.h"

// Refuses a null handle, and also a second one while a context is held, so Detach must come before
// attaching another.
BOOL CDC::Attach(HDC hDC) {
  if (hDC == nullptr || m_hDC != nullptr) return FALSE;
  m_hDC = hDC;
  // Setters and drawing use m_hDC while the colour and mode getters read m_hAttribDC, so both must
  // name one context for a getter to see what was set.
  m_hAttribDC = hDC;
  return TRUE;
}

// Gives up the handle without releasing it; that duty passes to the caller.
HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  m_hAttribDC = nullptr;
  return dc;
}

CDC* CDC::FromHandle(HDC hDC) {
  if (hDC == nullptr) return nullptr;
  return tinctra::fw::TempDCs().Get(hDC);
}

COLORREF CDC::SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
COLORREF CDC::SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
BOOL CDC::DrawIcon(POINT point, HICON hIcon) { return ::DrawIcon(m_hDC, point.x, point.y, hIcon); }
void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
  ::FillRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(*pBrush) : nullptr);
}
// Paints with a temporary brush, leaving the context's background colour and selected brush as
// they were.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  HBRUSH brush = ::CreateSolidBrush(clr);
  if (brush == nullptr) return;
  ::FillRect(m_hDC, lpRect, brush);
  ::DeleteObject(brush);
}
BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
  return ::TextOut(m_hDC, x, y, lpszString, nCount);
}
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
// Returns the previously selected object so that the caller can select it back; a null pObject
// leaves the selection alone.
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  if (pObject == nullptr) return nullptr;
  return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject));
}
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }

// If BeginPaint fails, Attach refuses the null handle and m_hDC stays null.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
  Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  Detach();
}

// A null pWnd makes GetDC return the whole screen's context.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
  Attach(::GetDC(m_hWnd));
}
CClientDC::~CClientDC() {
  if (m_hDC != nullptr) ::ReleaseDC(m_hWnd, Detach());
}
