// Window classes: RegisterClass and the lookups by name (case-insensitive, as on
// Windows) or atom, and the system classes: the controls' (controls/register.h) and
// the dialog manager's, registered before the first lookup.
#include "platform/user/window_class.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/controls/register.h"
#include "platform/user/window.h"

namespace user {

namespace {

std::vector<std::unique_ptr<WindowClass>> g_classes;

// Windows' dialog class keeps its procedure, result and user word in the window extra
// bytes: never less room than DWLP_USER's word needs.
constexpr int kDialogExtra = DWLP_USER + sizeof(LONG_PTR);

}  // namespace

WindowClass* find_class(LPCSTR name) {
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name)) {
    size_t index = reinterpret_cast<uintptr_t>(name) - 0xC000;
    return index < g_classes.size() ? g_classes[index].get() : nullptr;
  }
  for (auto& c : g_classes) {
    if (c && strcasecmp(c->name.c_str(), name) == 0) return c.get();
  }
  return nullptr;
}

void ensure_system_classes() {
  static bool done = false;
  if (done) return;
  done = true;  // before registering: RegisterClass itself asks for the system classes
  controls::ensure_registered();
  // The dialog class, after the controls' (atoms follow the order): its procedure is
  // the dialog manager's; the extra bytes hold DWLP_MSGRESULT, DWLP_DLGPROC and
  // DWLP_USER.
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS | CS_DBLCLKS;
  wc.lpfnWndProc = DefDlgProc;
  wc.cbWndExtra = kDialogExtra;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  wc.lpszClassName = "#32770";
  RegisterClass(&wc);
}

}  // namespace user

using user::Window;

// ---------------------------------------------------------------- classes

WORD RegisterClass(const WNDCLASS* wc) {
  user::ensure_system_classes();
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || IS_INTRESOURCE(wc->lpszClassName)) return 0;
  if (user::find_class(wc->lpszClassName)) return 0;  // already registered
  auto c = std::make_unique<user::WindowClass>();
  c->name = wc->lpszClassName;
  c->wc = *wc;
  c->wc.lpszClassName = nullptr;  // the caller's string need not outlive the call
  c->wc.lpszMenuName = nullptr;
  c->wc.cbWndExtra = std::max(0, wc->cbWndExtra);
  if (strcasecmp(c->name.c_str(), "#32770") == 0)
    c->wc.cbWndExtra = std::max(c->wc.cbWndExtra, user::kDialogExtra);
  c->instance = wc->hInstance;
  user::g_classes.push_back(std::move(c));
  return static_cast<WORD>(0xC000 + user::g_classes.size() - 1);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  user::WindowClass* c = user::find_class(className);
  if (!c) return FALSE;
  if (user::class_in_use(c)) return FALSE;
  for (auto& p : user::g_classes) {
    if (p.get() == c) p.reset();  // keeps the atoms of the others stable
  }
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc) {
  user::ensure_system_classes();
  user::WindowClass* c = user::find_class(className);
  if (!c || !wc) return FALSE;
  *wc = c->wc;
  wc->lpszClassName = c->name.c_str();
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int maxCount) {
  Window* w = user::window(hwnd);
  if (!w || !buffer || maxCount <= 0) return 0;
  size_t n = std::min(w->cls->name.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}
