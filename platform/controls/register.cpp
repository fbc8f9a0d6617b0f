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
  add("Button", button_proc, CS_DBLCLKS | CS_PARENTDC, kStateExtraBytes, IDC_ARROW);
  add("Edit", edit_proc, CS_DBLCLKS | CS_PARENTDC, kStateExtraBytes, IDC_IBEAM);
  add("Static", static_proc, CS_DBLCLKS | CS_PARENTDC, kStateExtraBytes, IDC_ARROW);
  add("msctls_progress32", progress_proc, CS_HREDRAW | CS_VREDRAW, kStateExtraBytes, IDC_ARROW);
}

}  // namespace controls
