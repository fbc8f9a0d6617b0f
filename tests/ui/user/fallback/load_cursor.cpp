// Used only while the platform library lacks LoadCursor: a stand-in handle.
#include "platform/api/windows.h"
HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  return IS_INTRESOURCE(name) ? reinterpret_cast<HCURSOR>(0x7F00) : nullptr;
}
