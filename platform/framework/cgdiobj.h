// CGdiObject and CBrush: objects that own at most one GDI handle. The held handle is
// deleted by DeleteObject, when another one is attached, and by the destructor.
#pragma once

#include "platform/framework/afxdef.h"

class CGdiObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  virtual ~CGdiObject();  // deletes the handle still held

  HGDIOBJ m_hObject = nullptr;

  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }

  // Takes ownership of hObject; refuses a null handle (FALSE). A different handle held
  // before is deleted first.
  BOOL Attach(HGDIOBJ hObject);
  // Gives up the handle without deleting it.
  HGDIOBJ Detach();
  // Deletes the held handle; FALSE and nothing done when the object is empty.
  BOOL DeleteObject();

  // A temporary object for a handle the program does not own (never deletes it).
  static CGdiObject* FromHandle(HGDIOBJ hObject);
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF crColor);

  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }

  BOOL CreateSolidBrush(COLORREF crColor);
  BOOL CreateSysColorBrush(int nIndex);

  static CBrush* FromHandle(HBRUSH hBrush);
};
