// Window classes: RegisterClass and the lookups by name (case-insensitive, as on
// Windows) or atom. The system classes of the controls and the dialog manager are
// registered before the first lookup.
#include "platform/user/window_class.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/user/window.h"

#if __has_include("platform/controls/register.h")
#include "platform/controls/register.h"
#define TINCTRA_HAVE_CONTROLS 1
#endif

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
#ifdef TINCTRA_HAVE_CONTROLS
  static bool busy = false;  // ensure_registered itself calls RegisterClass
  if (busy) return;
  busy = true;
  controls::ensure_registered();
  busy = false;
#endif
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
