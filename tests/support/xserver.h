// X servers and window managers that a test starts itself, beside the one tools/xsession
// gives every X test: a server to kill under a program, a window manager to restart.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/process.h"

namespace support {

// An Xvfb of the test's own, ended with the test whatever happens. Its display number
// is read up to the newline: Xvfb writes the number and the newline in two writes and
// dies ("Cannot write display number") when the pipe is closed between them, and then
// the number goes to the next server that starts, another test's. It runs with
// -noreset, as tools/xsession's does: otherwise the server resets whenever its last
// client leaves, and a reset drops every connection not yet set up (a window manager
// still connecting dies with "Failed to open the display").
class XServer {
 public:
  struct Options {
    std::string screen = "1024x768x24";  // WIDTHxHEIGHTxDEPTH
    int dpi = 96;
  };
  XServer() : XServer(Options{}) {}
  explicit XServer(const Options& options);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool started() const { return !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"
  pid_t pid() const { return pid_; }
  // Sends `signal` and reaps the server.
  void Kill(int signal);
  // Whether the server still runs and the end of what it wrote on stderr: for a report.
  std::string Describe();

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string log_path_;
};

// openbox with its default settings (a HOME of its own, as tools/xsession gives it), on
// `display` or the test's own.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display = "");
  // Waits until it manages new windows (tools/wm-ready); false when it does not come
  // or openbox ended first. `why` gets what was seen.
  bool WaitReady(std::string* why);
  Process& process() { return *openbox_; }

 private:
  std::string display_;
  TempDir home_;
  std::unique_ptr<Process> openbox_;
};

// The test's tools folder (tools/ of the source tree).
std::string ToolsDir();

}  // namespace support
