// Registers the control classes with the window core.
#include "platform/controls/register.h"

#include "platform/controls/control_common.h"

namespace controls {

namespace {

void add(const char* name, WNDPROC proc, UINT style, int extra, LPCSTR cursor) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace

void ensure_registered() {
  static bool done = false;
  if (done) return;
  done = true;  // before registering: RegisterClass itself asks for the system classes
  add("Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, kStateExtraBytes, IDC_ARROW);
  add("Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, kStateExtraBytes, IDC_IBEAM);
  add("Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, kStateExtraBytes, IDC_ARROW);
  add("msctls_progress32", ProgressProc, CS_HREDRAW | CS_VREDRAW, kStateExtraBytes, IDC_ARROW);
}

}  // namespace controls
