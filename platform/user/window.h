// The window objects behind HWNDs and the classes they are made from (window.cpp
// creates, finds and destroys them), shared by the files of the window core: each
// file's own seam with the others is the header named after it (pump.h, paint.h,
// input.h, focus.h, caret.h, pointer.h, geometry.h, monitors.h, window_class.h).
// X-free: each window knows its X window only as an id handed out by platform/x11.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/api/windows.h"

namespace user {

struct WindowClass {
  std::string name;  // as registered
  WNDCLASS wc{};
  HINSTANCE instance = nullptr;
};

struct Window {
  HWND hwnd = nullptr;
  WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;       // WS_CHILD windows only
  HWND owner = nullptr;        // top-level windows only
  std::vector<HWND> children;  // z-order, top first (creation order, as dialogs need)
  LONG_PTR id = 0;             // the control ID of a child (the HMENU argument)
  HMENU menu = nullptr;        // a top-level window's menu bar (not shown)
  HINSTANCE instance = nullptr;
  std::string text;
  // Child: the rectangle in the parent's client area. Top-level: the client area on
  // the screen in API coordinates (origin: the primary monitor's top-left corner).
  // Child windows have no non-client area: their borders are painted inside.
  RECT rect{};
  std::vector<unsigned char> extra;  // cbWndExtra bytes
  LONG_PTR user_data = 0;
  unsigned long xid = 0;

  // Painting: the update region is kept as its bounding rectangle.
  bool needs_paint = false;
  bool erase = false;
  RECT update{};
  unsigned validations = 0;  // BeginPaint and ValidateRect calls, for DispatchMessage

  // Top-level windows.
  RECT frame_extents{};      // left, top, right, bottom widths of the manager's frame
  bool frame_known = false;  // the manager has published this window's own extents
  // Placed while its own frame was not known: where the frame was meant to be, checked
  // once when the extents come (geometry.cpp).
  struct Placement {
    bool pending = false;
    POINT centre{};     // of the frame rectangle asked for, screen coordinates
    POINT client_at{};  // the client's top-left on the root as requested
    POINT frame_at{};   // the frame's top-left on the root as requested
  } placement;
  bool iconic = false;
  HICON icon_big = nullptr, icon_small = nullptr;
  HWND last_focus = nullptr;  // the focus to give back on activation
  bool alert = false;         // a message box: assistive tools read its text at once

  bool destroying = false;
  bool created = false;  // WM_CREATE has succeeded

  bool is_child() const { return (style & WS_CHILD) != 0; }
  bool visible_bit() const { return (style & WS_VISIBLE) != 0; }
  bool enabled_bit() const { return (style & WS_DISABLED) == 0; }
  int width() const { return rect.right - rect.left; }
  int height() const { return rect.bottom - rect.top; }
};

// Handles of other programs' windows (and of the desktop, the root window) carry the X
// id with this tag; our own windows' handles are small numbers without it.
constexpr uintptr_t kForeignTag = uintptr_t(1) << 40;
inline bool is_foreign(HWND h) { return (reinterpret_cast<uintptr_t>(h) & kForeignTag) != 0; }
inline unsigned long foreign_xid(HWND h) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h) & ~kForeignTag);
}
inline HWND foreign_hwnd(unsigned long xid) { return reinterpret_cast<HWND>(kForeignTag | xid); }

Window* window(HWND h);  // NULL for a stale, foreign or null handle
Window* window_by_xid(unsigned long xid);
std::vector<Window*> top_levels();  // every live top-level window, creation order
// The handles of the top-level windows in creation order, stale ones included (look
// each up with window()); for a search that makes no copy.
const std::vector<HWND>& top_level_handles();
HWND top_level_of(HWND h);                  // the window itself for a top-level
bool is_descendant(HWND ancestor, HWND h);  // h == ancestor counts
bool is_visible(const Window* w);           // this and every ancestor has WS_VISIBLE
bool is_enabled_chain(const Window* w);     // this and every ancestor is enabled
bool class_in_use(const WindowClass* c);    // some live window is of this class

// DefWindowProc's WM_SETTEXT and WM_GETTEXT. Setting the same text again leaves the X
// properties as they are (a ticking display writes its texts ten times a second:
// other programs see no change); a new text is published on the X window. Getting
// copies at most max_count - 1 bytes, never cutting a UTF-8 sequence, and returns how
// many.
bool set_text(Window* w, LPCSTR text);
int get_text(Window* w, char* buffer, int max_count);
// Publishes a window's text, class and ID on its X window.
void publish_texts(Window* w);

}  // namespace user
