// Small services of the window core: the process's object counts, icons for the window
// manager, and our extensions.
#include "platform/api/extensions.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/icon_scale.h"
#include "platform/user/window.h"
#include "platform/x11/backend.h"

namespace user {

// _NET_WM_ICON holds every size we have, each as width, height, then ARGB rows, and on a
// high-resolution screen the big icon enlarged by the screen's factor as well, the size
// the window manager's large pictures (task switchers) then ask for.
std::vector<uint32_t> net_wm_icon(HICON big, HICON small) {
  std::vector<uint32_t> out;
  auto add = [&](int w, int h, const uint32_t* argb) {
    out.push_back(static_cast<uint32_t>(w));
    out.push_back(static_cast<uint32_t>(h));
    out.insert(out.end(), argb, argb + static_cast<size_t>(w) * h);
  };
  HICON icons[2] = {big, small};
  for (int i = 0; i < 2; ++i) {
    if (!icons[i] || (i == 1 && icons[1] == icons[0])) continue;
    int w = 0, h = 0;
    const uint32_t* argb = nullptr;
    if (!gdi::icon_pixels(icons[i], &w, &h, &argb) || !argb || w <= 0 || h <= 0) continue;
    add(w, h, argb);
    const int f = icon_scale_factor(gdi::logical_dpi());
    if (i == 0 && f > 1) {
      std::vector<uint32_t> pixels(argb, argb + static_cast<size_t>(w) * h);
      pixels = scale_pixels(pixels, w, h, f);
      if (!pixels.empty()) add(w * f, h * f, pixels.data());
    }
  }
  return out;
}

}  // namespace user

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

DWORD GetGuiResources(HANDLE process, DWORD flags) {
  if (process != GetCurrentProcess()) return 0;
  if (flags == GR_GDIOBJECTS) return static_cast<DWORD>(gdi::live_object_count());
  if (flags == GR_USEROBJECTS) {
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

unsigned long long x_round_trips() { return x11::round_trips(); }

unsigned long native_window(HWND hwnd) {
  user::Window* w = user::window(hwnd);
  return w ? w->xid : 0;
}

HWND foreign_window(unsigned long xid) { return user::foreign_hwnd(xid); }

}  // namespace tinctra
