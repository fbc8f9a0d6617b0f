// Registers the control classes and the dialog class with the window core.
#include "platform/controls/register.h"

#include "platform/api/extensions.h"
#include "platform/controls/control_common.h"
#include "platform/user/dialog.h"

namespace controls {

namespace {

void add(const char* name, WNDPROC proc, UINT style, int extra, LPCSTR cursor, int background) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.hbrBackground = background >= 0 ? GetSysColorBrush(background) : nullptr;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace

void ensure_registered() {
  static bool done = false;
  if (done) return;
  done = true;  // before registering: RegisterClass itself asks for the system classes
  add("Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, kStateExtraBytes, IDC_ARROW, -1);
  add("Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, kStateExtraBytes, IDC_IBEAM, -1);
  add("Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, kStateExtraBytes, IDC_ARROW, -1);
  add("msctls_progress32", ProgressProc, CS_HREDRAW | CS_VREDRAW, kStateExtraBytes, IDC_ARROW, -1);
  // The dialog class: its procedure is the dialog manager's; the extra bytes hold
  // DWLP_MSGRESULT, DWLP_DLGPROC and DWLP_USER.
  add("#32770", DefDlgProc, CS_SAVEBITS | CS_DBLCLKS,
      DWLP_USER + static_cast<int>(sizeof(LONG_PTR)), IDC_ARROW, COLOR_3DFACE);
}

}  // namespace controls
