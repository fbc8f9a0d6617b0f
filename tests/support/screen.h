// The X side of a test: a connection of its own to the display, with real input through
// XTest, reads of the screen's pixels and cursor, what the window manager says of the
// windows (active, focused, framed), and plain windows of known colours such as any
// other program shows.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/wait.h"
#include "wintext.h"

namespace support {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::string ToString(const Rgb& c);

// Every pixel of rectangle `r` of `w` (root coordinates for the root), as the server has
// it; on a colormapped screen the colours of the default colormap's cells. Empty when
// the rectangle cannot be read.
std::vector<Rgb> ReadPixels(Display* dpy, Window w, const wintext::Rect& r);
// One pixel; {-1, -1, -1} when it cannot be read.
Rgb ReadPixel(Display* dpy, Window w, int x, int y);

// The cursor on the screen, as the server shows it now.
struct CursorLook {
  unsigned long serial = 0;
  int width = 0, height = 0, xhot = -1, yhot = -1;
  std::vector<unsigned long> argb;  // its image, rows top to bottom
  // The ARGB of the image's pixel (x, y); 0 outside it.
  unsigned long At(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : argb[y * width + x];
  }
};

// A spot of the root and the colour it should show.
struct RootPoint {
  int x, y;
  Rgb colour;
};

// Waits until the root of the test's display shows each point's colour. Under a compositing manager
// (metacity composites even when started with --no-composite) the screen shows what
// the manager has painted, a moment after a window's own contents changed, and patch
// by patch; its painting is reported as damage to the root, so each report is the
// moment to look again. Without a compositor the root shows a window's contents at
// once. False when the screen still differs after `timeout`.
bool WaitRootShows(const std::vector<RootPoint>& points, Clock::duration timeout = 5s);

class Screen;

// Proves that an in-process message pump has handled the pointer input sent so far, a
// window manager's moment of holding the pointer (a click it looks at first) included:
// the server delivers pointer events in order, so once a motion sent after them has
// come out of the pump, they have come out too. The pointer goes one pixel aside and
// back, each move waited for: `pump_until(done)` pumps until `done` holds or its own
// deadline passes, and `motion_at(x, y)` says whether the last motion the pump handed
// out was at root (x, y). False when a motion did not come through (nothing of the
// program's under the pointer, and nothing captures it).
bool PointerInputHandled(Screen& screen,
                         const std::function<bool(const std::function<bool()>&)>& pump_until,
                         const std::function<bool(int, int)>& motion_at);

class Screen {
 public:
  // A connection to `display` (the test's own when null); ok() says whether it opened.
  explicit Screen(const char* display = nullptr);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  Display* dpy() const { return dpy_; }
  bool ok() const { return dpy_ != nullptr; }
  // Closes the connection before the object goes: Xlib ends a process whose connection
  // breaks, so a test that kills the server closes its connection first.
  void Close();
  Window root() const { return DefaultRootWindow(dpy_); }
  void Sync();

  // ------------------------------------------------ input, each sent and synced
  void Move(int x, int y);
  void Press(unsigned button = 1);
  void Release(unsigned button = 1);
  // A move, then a press and a release, a moment apart as a hand makes them.
  void Click(int x, int y, unsigned button = 1);
  // One key's press or release, by keysym.
  void KeyEvent(KeySym keysym, bool down);
  // A key by keysym name ("Escape", "Tab", "F4", "space"), with modifiers pressed
  // around it ("Alt_L", "Shift_L", ...), a few milliseconds apart as a typing hand
  // leaves them.
  void Key(const std::string& keysym, const std::vector<std::string>& modifiers = {});
  // One XTest event of a burst: a move to x, y, or a press or release of `button`.
  struct Input {
    enum Kind { kMove, kPress, kRelease } kind;
    int x = 0, y = 0;
    unsigned button = 1;
  };
  static Input MoveTo(int x, int y) { return {Input::kMove, x, y, 1}; }
  static Input Down(unsigned button = 1) { return {Input::kPress, 0, 0, button}; }
  static Input Up(unsigned button = 1) { return {Input::kRelease, 0, 0, button}; }
  // Sends the inputs in one request buffer, with no pause or round trip between them,
  // so that they reach the server, and the program, together, as a script gives them.
  void Burst(const std::vector<Input>& inputs);
  // Where the pointer is, in root coordinates.
  void PointerAt(int* x, int* y);

  // ------------------------------------------------ the screen
  Rgb Pixel(int x, int y);
  std::vector<Rgb> Pixels(const wintext::Rect& r);  // of the root
  void Screenshot(const std::string& path);         // a PPM of the whole screen
  CursorLook CurrentCursor();

  // ------------------------------------------------ windows and the window manager
  // Whether a window manager runs (it has announced itself on the root).
  bool HasWindowManager();
  // The window the window manager calls active (_NET_ACTIVE_WINDOW), or 0.
  Window ActiveWindow();
  // Whether the X input focus is `w` or inside it.
  bool HasFocus(Window w);
  // The top-level client window (WM_STATE) that holds the X input focus, or 0.
  Window FocusedTopLevel();
  // Whether some client holds an active pointer grab (tried with a grab of our own,
  // released at once).
  bool PointerGrabbed();
  // The parent of `w` (its frame when a window manager has framed it), or 0.
  Window ParentOf(Window w);
  // The rectangle of a top level's frame as the window manager draws it (the client
  // plus _NET_FRAME_EXTENTS).
  bool FrameRect(Window client, wintext::Rect* out);
  // What a click on the title bar's close button makes the window manager do: it sends
  // WM_DELETE_WINDOW to `client`.
  void RequestClose(Window client);
  // The CLIPBOARD's text as its owner gives it (UTF8_STRING); nothing when nobody owns
  // it or the owner does not answer.
  std::optional<std::string> Clipboard();
  // An unmanaged (override-redirect) window filled with one colour (0xRRGGBB on a
  // TrueColor screen), mapped and drawn; depth 32 gives an ARGB window.
  Window SolidWindow(int x, int y, int w, int h, unsigned long rgb, int depth = 24);
  void Destroy(Window w);
  // Closes the window manager's notice about its missing configuration.
  void CloseStrayWindows();

 private:
  Display* dpy_;
};

}  // namespace support
