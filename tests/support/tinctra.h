// Driving the real tinctra binary from outside, as the end-to-end, hostile-client and
// fault tests do: the program started and its probe dialog waited for, its controls'
// texts as its windows publish them (tools/patches/wintext), the colour-patch peer,
// its menus, and the set of texts the program may ever show.
#pragma once

#include <string>
#include <vector>

#include "support/process.h"
#include "support/screen.h"

namespace support {

// A running Tinctra with its probe dialog shown: mapped, and when a window manager
// runs, framed by it and active with the keyboard focus.
class Tinctra {
 public:
  struct Launch {
    std::vector<std::string> args;     // after the binary
    std::vector<std::string> wrapper;  // the command it runs under (strace and its options)
    std::vector<std::string> env;      // NAME=value over the test's environment
  };
  explicit Tinctra(Screen& screen, std::vector<std::string> args = {},
                   std::vector<std::string> wrapper = {})
      : Tinctra(screen, Launch{std::move(args), std::move(wrapper), {}}) {}
  Tinctra(Screen& screen, const Launch& launch);
  // Releases the first button, which a failed case may have left down (unless the
  // screen's connection was closed).
  ~Tinctra();

  bool started() const { return dialog_ != 0; }
  // From the launch until the dialog was shown (and framed and active, under a window
  // manager).
  Clock::duration shown_after() const { return shown_after_; }
  Window dialog() const { return dialog_; }
  Process& process() { return process_; }
  // Waits until the dialog is shown and, under a window manager, framed and active
  // with the focus in it; false on timeout (the test judges what follows).
  bool WaitActive(Clock::duration timeout = 30s);
  // What the window manager and the X server say of the dialog's state: for a report.
  // With `grab`, also whether the pointer is grabbed (found with a grab of our own,
  // which sends the dialog crossing events: only once nothing more is to be judged).
  std::string Describe(bool grab = false);

  Window Control(long id);
  // A control's published text; "<no control>" when the dialog has no such control.
  std::string Text(long id);
  wintext::Rect Rect(long id);  // of the dialog itself for 0
  wintext::Rect DialogRect() { return Rect(0); }
  // Waits until control `id` shows `text`.
  bool WaitText(long id, const std::string& text, Clock::duration timeout = 20s);
  // Waits until the program has handled every input sent so far and sleeps with no
  // probe running: the proof for checks that something did NOT happen. A ping sent
  // after the input comes back once the program has read everything before it; then it
  // must be found asleep in poll() (as /proc shows it), which it only is with its queue
  // empty, and for longer than the probe's 100 ms period, which it never is while the
  // probe's timer runs (a caret's blink may wake it later); a last ping's answer then
  // shows that the server has carried out all the program wrote (its last painting
  // among it), so that the screen can be read. False when it is not found so within the
  // time (a probe still running, say).
  bool WaitIdle(Clock::duration timeout = 20s);
  // Waits for the process to end; true when it ended within the time.
  bool WaitExit(Clock::duration timeout = 15s);
  // Presses on the probe icon and holds the button.
  void StartProbe();

 private:
  Screen& screen_;
  std::vector<Window> others_;  // the dialogs of copies that ran before this one
  Clock::time_point launched_ = Clock::now();
  Process process_;
  Window dialog_ = 0;
  Clock::duration shown_after_{};
};

// Sends _NET_WM_PING to top level `w` as a window manager does, on a connection of its
// own to `display` ($DISPLAY when null), and waits for the answer on the root; true when
// it came within `timeout`.
bool Ping(Window w, Clock::duration timeout = 15s, const char* display = nullptr);

// Whether process `pid` sleeps in poll() for longer than `period` or without a
// timeout, or in ppoll() without one.
bool AsleepLongerThan(long pid, Clock::duration period);

// The colour-patch peer: four 100 x 100 patches in a row, client origin at (x, y).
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

// Whether a control of the probe dialog shows a text the program can show there: the
// reading texts in either base, "Color Invalid.", the position "X x Y", the swatch's
// two texts, the radix button's two captions, the fixed texts of the others. Empty
// when allowed, else what is wrong.
std::string CheckText(long id, const std::string& text);
// Checks every control of the dialog; the first complaint, or empty.
std::string CheckAllTexts(Tinctra& tinctra);
std::string Colour(unsigned long rgb);  // the decimal colour text of 0xRRGGBB

std::string TinctraBinary();  // the build's, or $E2E_TINCTRA_BINARY (an installed one)
std::string PatchesBinary();
std::string OutputDir();  // where screenshots of failures go
// True when the long soak is asked for (SOAK_LONG set and not "0").
bool LongSoak();

}  // namespace support
