// Helpers of the window core's X tests: pumping messages until something happened, a
// window class that records what it receives, real input through XTest, and a second
// X connection that plays another program.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/api/windows.h"

namespace coretest {

// Pumps (PeekMessage, TranslateMessage, DispatchMessage) until `done` or `ms` passed.
bool pump_until(const std::function<bool()>& done, int ms = 3000);
void pump_for(int ms);
// Pumps until the input sent so far has been handled and nothing is left to do: for
// checks that something did NOT happen. With `pointer`, pointer input is proven handled
// by a motion sent after it (support::PointerInputHandled) when the pointer is over one
// of our windows or captured; leave it out where another client holds the pointer and
// no event of ours can come. Then a round trip on our connection brings in every event
// the server has queued for us, keys among them, and the queue is pumped empty.
void settle(bool pointer = true);

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Every message the "CoreRecorder" class receives (minus WM_SETCURSOR, WM_NCHITTEST,
// WM_MOUSEMOVE unless asked for) ends up here.
std::vector<Seen>& seen();
void clear_seen();
std::vector<UINT> seen_messages(HWND hwnd);
// Called for each message before the recorder's default processing; return true to
// stop it there with `*result`.
extern std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_hook;
extern bool g_record_moves;

// Registers "CoreRecorder" (plain) and "CoreRecorderDbl" (CS_DBLCLKS) once.
void register_classes();
// A shown, framed, fixed-size top-level window whose client area is at `client`
// (screen coordinates), activated and mapped by the manager before it returns.
HWND make_top_level(const RECT& client, const char* title = "core test", DWORD ex_style = 0,
                    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU);
// Pumps until the manager has framed and mapped our top-level window `h`.
bool wait_managed(HWND h);
// The window the manager says is active (_NET_ACTIVE_WINDOW).
Window manager_active();
HWND make_child(HWND parent, int id, const RECT& r, const char* cls = "CoreRecorder",
                const char* text = "");

// XTest input on the test's own display, in root coordinates.
void move_pointer(int root_x, int root_y);
void button(int button, bool down);
void click(int root_x, int root_y, int button = 1);
void key(const char* keysym_name, bool down);
void tap(const char* keysym_name);

// Our X display and the root offset of the primary monitor.
Display* display();
POINT primary_origin();

// Another program: a second connection and its windows.
class OtherProgram {
 public:
  OtherProgram();
  // Closes the connection and waits until the window manager has let go of the windows
  // it framed: the next connection is given the same window ids, and a manager still
  // unmanaging an old window would take a new window of that id for it.
  ~OtherProgram();
  // A managed top-level window with its client at root (x, y); waits until the
  // window manager has framed and mapped it, and fills it with `pixel`.
  Window make_window(int x, int y, int w, int h, unsigned long pixel = 0x336699);
  // An override-redirect window at root (x, y), mapped and filled with `pixel`: no
  // manager frames, focuses or activates it.
  Window make_unmanaged_window(int x, int y, int w, int h, unsigned long pixel = 0x336699);
  void destroy(Window w);
  Display* dpy() const { return d_; }
  Window frame_of(Window w);

 private:
  Display* d_;
  std::vector<Window> frames_;  // the manager's frames of make_window's windows
};

// Runs a command in a UTF-8 locale, returning what it printed.
std::string run(const std::string& command);

}  // namespace coretest
