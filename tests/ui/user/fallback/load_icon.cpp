// Used only while the platform library lacks LoadIcon: a stand-in handle.
#include "platform/api/windows.h"
HICON LoadIcon(HINSTANCE, LPCSTR name) {
  return IS_INTRESOURCE(name) ? reinterpret_cast<HICON>(0x7E00) : nullptr;
}
