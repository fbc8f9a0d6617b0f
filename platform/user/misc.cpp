// Small services of the window core: the process's object counts and our extensions.
#include "platform/api/extensions.h"
#include "platform/gdi/dc_internal.h"
#include "platform/user/pump.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {}  // namespace user

// Answers a few process-wide queries and passes the extension calls on to the X layer, the timers
// and the window table. The constant -1 returned here is the one handle GetGuiResources accepts,
// so its counts cover this process alone. The selection calls connect to X first and report false
// when that fails.
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

DWORD GetGuiResources(HANDLE process, DWORD flags) {
  if (process != GetCurrentProcess()) return 0;
  if (flags == GR_GDIOBJECTS) return static_cast<DWORD>(gdi::live_object_count());
  if (flags == GR_USEROBJECTS) {
    // Walks each top-level's tree with an explicit stack. A handle that no longer resolves is
    // skipped along with its children. A top-level with two childless children counts as 3.
    DWORD n = 0;
    for (user::Window* t : user::top_levels()) {
      std::vector<HWND> stack{t->hwnd};
      while (!stack.empty()) {
        user::Window* w = user::window(stack.back());
        stack.pop_back();
        if (!w) continue;
        ++n;
        stack.insert(stack.end(), w->children.begin(), w->children.end());
      }
    }
    return n;
  }
  return 0;
}

namespace tinctra {

bool start_keyboard_move(HWND hwnd) {
  // A child's handle is resolved to its top-level first, since that is the window moved.
  user::Window* w = user::window(user::top_level_of(hwnd));
  return w && w->xid && x11::start_keyboard_move(w->xid);
}

bool set_selection_text(Selection which, const std::string& utf8) {
  return x11::connect() && x11::own_selection(which, utf8);
}

bool get_selection_text(Selection which, std::string* utf8, int timeout_ms) {
  return utf8 && x11::connect() && x11::read_selection(which, utf8, timeout_ms);
}

bool selection_available(Selection which) { return x11::connect() && x11::selection_owned(which); }

bool display_unavailable() { return x11::connect_failed(); }

bool timer_period(HWND hwnd, UINT_PTR id, UINT* period_ms) {
  return period_ms && user::timers().period(hwnd, id, period_ms);
}

unsigned long long x_round_trips() { return x11::round_trips(); }

unsigned long native_window(HWND hwnd) {
  user::Window* w = user::window(hwnd);
  // 0 is X's None, returned when the handle has no window.
  return w ? w->xid : 0;
}

HWND foreign_window(unsigned long xid) { return user::foreign_hwnd(xid); }

}  // namespace tinctra
