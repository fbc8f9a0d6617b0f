// What the end-to-end tests drive Tinctra with: processes (the real binary and the
// colour-patch peer), input through XTest, the screen's pixels, and the dialog's texts
// as its windows publish them (tools/patches/wintext).
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wintext.h"

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls `done` until it holds or `timeout` passes; true when it held. The deadlines are
// generous: they only matter when something is wrong, and a full parallel suite on a
// small machine is slow.
bool Eventually(const std::function<bool()>& done, Clock::duration timeout = 15s);

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::string ToString(const Rgb& c);

// A child process; killed (if still running) and reaped on destruction.
class Process {
 public:
  // Starts argv[0] with the arguments; with `captureStdout` its output is kept for
  // ReadLine.
  explicit Process(const std::vector<std::string>& argv, bool captureStdout = false);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the process to end; its wait status, or nothing on timeout.
  std::optional<int> Wait(Clock::duration timeout);
  bool Running();
  // The next line of its standard output, without the newline; nothing on timeout.
  std::optional<std::string> ReadLine(Clock::duration timeout);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::optional<int> status_;
  std::string pending_;
};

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

// The X side: one connection of the test's own.
class Screen {
 public:
  Screen();
  ~Screen();
  Display* dpy() const { return dpy_; }

  void Move(int x, int y);
  void Press(unsigned button = 1);
  void Release(unsigned button = 1);
  void Click(int x, int y, unsigned button = 1);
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
  // so that they reach the server, and Tinctra, together, as a script gives them.
  void Burst(const std::vector<Input>& inputs);
  // Whether some client holds an active pointer grab: ours fails while it does.
  bool PointerGrabbed();
  // The CLIPBOARD's text as its owner gives it (UTF8_STRING); nothing when nobody owns
  // it or the owner does not answer.
  std::optional<std::string> Clipboard();
  // A key by keysym name ("Escape", "Tab", "F4", "space"), with modifiers pressed
  // around it ("Alt_L", "Shift_L", ...).
  void Key(const std::string& keysym, const std::vector<std::string>& modifiers = {});
  Rgb Pixel(int x, int y);
  CursorLook CurrentCursor();
  // Every pixel of a root rectangle.
  std::vector<Rgb> Pixels(const wintext::Rect& r);
  void Screenshot(const std::string& path);  // a PPM of the whole screen
  // The top-level client window (WM_STATE) that holds the X input focus, or 0.
  Window FocusedTopLevel();
  // The rectangle of a top level's frame as the window manager draws it (the client
  // plus _NET_FRAME_EXTENTS).
  bool FrameRect(Window client, wintext::Rect* out);

 private:
  Display* dpy_;
};

// A running Tinctra with its probe dialog on the screen.
class Tinctra {
 public:
  // With `wrapper`, the binary runs under that command (strace and its options).
  explicit Tinctra(Screen& screen, std::vector<std::string> args = {},
                   std::vector<std::string> wrapper = {});
  ~Tinctra();

  bool started() const { return dialog_ != 0; }
  Window dialog() const { return dialog_; }
  Process& process() { return process_; }
  Window Control(long id);
  std::string Text(long id);
  wintext::Rect Rect(long id);
  wintext::Rect DialogRect();
  // Waits until control `id` shows `text`.
  bool WaitText(long id, const std::string& text, Clock::duration timeout = 15s);
  // Waits for the process to end; true when it ended within the time.
  bool WaitExit(Clock::duration timeout = 15s);

  // Presses on the probe icon and holds the button.
  void StartProbe();

 private:
  Screen& screen_;
  std::vector<Window> others_;  // the dialogs of copies that ran before this one
  Process process_;
  Window dialog_ = 0;
};

// The colour-patch peer: four 100 x 100 patches in a row, client origin at `at`.
class Patches {
 public:
  static constexpr int kSize = 100;
  Patches(Screen& screen, int x, int y);
  bool started() const { return window_ != 0; }
  Window window() const { return window_; }
  // The centre of patch i in root coordinates.
  int cx(int i) const { return x_ + kSize * i + kSize / 2; }
  int cy() const { return y_ + kSize / 2; }
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  Process process_;
  Window window_ = 0;
  int x_, y_;
};

// The shown popup menu of ours whose published text (its items, one a line) ends with
// `lastItem`, or 0.
Window PopupMenuEndingWith(Display* dpy, const std::string& lastItem);
// Whether one of our popup menus is shown: an override-redirect top level of ours.
bool AnyPopupMenu(Display* dpy);
// The system menu's last entry, which opens the About box.
extern const char kAboutItem[];
// Opens the system menu with the Menu key (the window manager keeps Alt+Space for its
// own menu) and chooses the About entry by its mnemonic.
void OpenAboutBox(Screen& screen);

std::string TinctraBinary();  // the build's, or $E2E_TINCTRA_BINARY (an installed one)
std::string PatchesBinary();
std::string OutputDir();  // where screenshots of failures go

}  // namespace e2e
