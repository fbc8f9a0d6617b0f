// CGdiObject and CBrush (see cgdiobj.h).
#include "platform/framework/cgdiobj.h"

#include "platform/framework/handlemap.h"

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (hObject == nullptr) return FALSE;
  if (hObject == m_hObject) return TRUE;
  DeleteObject();  // one handle at a time: the old one must not leak
  m_hObject = hObject;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ handle = m_hObject;
  m_hObject = nullptr;
  return handle;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  return ::DeleteObject(Detach());
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
  if (hObject == nullptr) return nullptr;
  return tinctra::fw::TempGdiObjects().Get(hObject);
}

CBrush::CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }

BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }

BOOL CBrush::CreateSysColorBrush(int nIndex) {
  // The system's colour brushes are shared and never deleted: hold a brush of our own.
  return Attach(::CreateSolidBrush(::GetSysColor(nIndex)));
}

CBrush* CBrush::FromHandle(HBRUSH hBrush) {
  if (hBrush == nullptr) return nullptr;
  return tinctra::fw::TempBrushes().Get(hBrush);
}
