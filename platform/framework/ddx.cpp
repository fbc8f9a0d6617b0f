// Dialog data exchange (see ddx.h).
#include "platform/framework/ddx.h"

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  // Once an exchange has failed, later items get NULL without a lookup.
  if (m_bFailed) return nullptr;
  HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
  if (control == nullptr) Fail();
  return control;
}

void CDataExchange::Fail() { m_bFailed = true; }

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (pDX == nullptr || pDX->Failed()) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  if (control == nullptr) return;
  // DoDataExchange runs again at each UpdateData, in either direction, so a control bound earlier
  // must count as success.
  if (rControl.m_hWnd == control && CWnd::FromHandlePermanent(control) == &rControl) return;
  // An object still holding a different window is refused, not rebound.
  if (rControl.m_hWnd != nullptr || !rControl.SubclassWindow(control)) pDX->Fail();
}
