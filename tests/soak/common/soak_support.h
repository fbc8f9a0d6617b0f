// What the soak and fault tests drive Tinctra with from outside: child processes, a
// test connection of their own to the X server (windows of known colours, input through
// XTest), the dialog's texts as its windows publish them (tools/patches/wintext), and
// the set of texts the program may ever show.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wintext.h"

namespace soak {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls `done` every 20 ms until it holds or `timeout` passes; true when it held. The
// deadlines are generous: they only matter when something is wrong, and a full
// parallel suite on a small machine is slow.
bool Eventually(const std::function<bool()>& done, Clock::duration timeout = 15s);

// True when the long soak is asked for (SOAK_LONG set and not "0").
bool LongSoak();

// A child process, its stderr kept in a file; killed (if still running) and reaped on
// destruction. With `with_stdout` its stdout goes to the same file (openbox writes its
// messages, "Failed to open the display" among them, on stdout).
class Process {
 public:
  explicit Process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                   bool with_stdout = false);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  bool Running();
  // Waits for the end; the wait status, or nothing on timeout.
  std::optional<int> Wait(Clock::duration timeout);
  std::string Stderr() const;  // what it wrote on stderr so far
  // "running", "exited with status N" or "killed by signal N": for a report.
  std::string State();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string err_path_;
};

// A scratch folder (a HOME for a window manager of the test's own), removed with
// everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A connection of the test's own, for input, windows and pixels.
class Screen {
 public:
  explicit Screen(const char* display = nullptr);
  ~Screen();
  Display* dpy() const { return dpy_; }
  bool ok() const { return dpy_ != nullptr; }

  void Move(int x, int y);
  void Press(unsigned button = 1);
  void Release(unsigned button = 1);
  // A key by keysym name, with modifier keysyms held around it.
  void Key(const std::string& keysym, const std::vector<std::string>& modifiers = {});
  void Sync();
  // An unmanaged (override-redirect) window filled with one colour, mapped and drawn.
  Window SolidWindow(int x, int y, int w, int h, unsigned long rgb, int depth = 24);
  void Destroy(Window w);
  // Closes the window manager's notice about its missing configuration.
  void CloseStrayWindows();
  // Whether a window manager runs (it has announced itself on the root).
  bool HasWindowManager();
  // The window the window manager calls active (_NET_ACTIVE_WINDOW), or 0.
  Window ActiveWindow();
  // Whether the X input focus is `w` or inside it.
  bool HasFocus(Window w);
  // Whether some client holds an active pointer grab (tried with a grab of our own,
  // released at once).
  bool PointerGrabbed();

 private:
  Display* dpy_;
};

// A running Tinctra on the test's display, with its probe dialog shown: mapped, and
// when a window manager runs, framed by it and active with the keyboard focus.
class Tinctra {
 public:
  explicit Tinctra(Screen& screen, const std::vector<std::string>& env = {});
  // Waits until the dialog is shown and, under a window manager, framed and active
  // with the focus in it; false on timeout (the test judges what follows).
  bool WaitActive(Clock::duration timeout = 30s);
  // What the window manager and the X server say of the dialog's state: for a report.
  // With `grab`, also whether the pointer is grabbed (found with a grab of our own,
  // which sends the dialog crossing events: only once nothing more is to be judged).
  std::string Describe(bool grab = false);
  bool started() const { return dialog_ != 0; }
  Window dialog() const { return dialog_; }
  Process& process() { return process_; }
  std::string Text(long id);
  wintext::Rect Rect(long id);
  bool WaitText(long id, const std::string& text, Clock::duration timeout = 20s);
  // Presses on the probe icon and holds the button.
  void StartProbe();

 private:
  Screen& screen_;
  Process process_;
  Window dialog_ = 0;
};

// Whether a control of the probe dialog shows a text the program can show there: the
// reading texts in either base, "Color Invalid.", the position "X x Y", the swatch's
// two texts, the radix button's two captions, the fixed texts of the others. Empty
// `why` when allowed, else what is wrong.
std::string CheckText(long id, const std::string& text);
// Checks every control of the dialog; the first complaint, or empty.
std::string CheckAllTexts(Tinctra& tinctra);

std::string TinctraBinary();
std::string Colour(unsigned long rgb);  // the decimal colour text of 0xRRGGBB

}  // namespace soak
