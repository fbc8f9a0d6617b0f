// X servers and window managers of a test's own; see xserver.h.
#include "support/xserver.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace support {

XServer::XServer(const Options& options) {
  char templ[] = "/tmp/tinctra-test-xvfb-XXXXXX";
  int log = mkostemp(templ, O_CLOEXEC);
  log_path_ = templ;
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  int fds[2];
  // Leaves pid_ at -1 and display_ empty, so started() is false and Kill() does nothing.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const std::string dpi = std::to_string(options.dpi);
  pid_ = fork();
  if (pid_ == 0) {
    // fd 3 last: the log or /dev/null may be fd 3 itself. dup2 clears close-on-exec.
    dup2(null, 0);
    dup2(log >= 0 ? log : null, 2);
    dup2(null, 1);
    dup2(fds[1], 3);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", options.screen.c_str(), "-nolisten",
           "tcp", "-dpi", dpi.c_str(), "-noreset", "+extension", "XTEST",
           static_cast<char*>(nullptr));
    // Without an Xvfb to run, the child's exit closes the pipe and the parent reads its end
    // instead of a number.
    _exit(127);
  }
  if (log >= 0) close(log);
  if (null >= 0) close(null);
  // The parent's own write end has to go first, or the read below would never see the end of the
  // pipe when the server dies early.
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // Only a finished line counts: "99" and a newline give ":99", while digits cut off by the pipe's
  // end leave display_ empty.
  if (c == '\n' && !number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
  Kill(SIGKILL);
  unlink(log_path_.c_str());
}

void XServer::Kill(int signal) {
  // kill() with -1 would signal every process we may signal, so a server already reaped stops
  // here.
  if (pid_ <= 0) return;
  kill(pid_, signal);
  // Blocks until the server is gone, so `signal` has to be one that ends it.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string XServer::Describe() {
  int status = 0;
  std::string state = "running";
  if (pid_ <= 0) {
    state = "ended";
  } else if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // This waitpid has reaped the server and its pid may be reused, so Kill() must not use it; a
    // later call reports just "ended".
    pid_ = -1;
    state = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  std::ifstream in(log_path_);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() > 300) text = "..." + text.substr(text.size() - 300);
  return state + " (\"" + text + "\")";
}

WindowManager::WindowManager(const std::string& display) : display_(display) {
  Process::Options options;
  // XDG_CONFIG_HOME is set too, since one inherited from the environment would win over HOME.
  options.env = {"HOME=" + home_.path(), "XDG_CONFIG_HOME=" + home_.path() + "/.config"};
  if (!display.empty()) options.env.push_back("DISPLAY=" + display);
  options.out = Process::Stdout::kStderr;
  openbox_ =
      std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"}, options);
}

bool WindowManager::WaitReady(std::string* why) {
  Process::Options options;
  if (!display_.empty()) options.env.push_back("DISPLAY=" + display_);
  Process ready({ToolsDir() + "/wm-ready"}, options);
  // As long as wm-ready itself may take (minutes when the whole suite runs at once on a
  // small machine), unless openbox has ended: then it will not come.
  Eventually([&] { return !ready.Running() || !openbox_->Running(); }, 300s);
  // When openbox ended first, wm-ready may still be running; it gets 2 s more, and no status by
  // then counts as failure.
  auto status = ready.Wait(2s);
  const bool ok = status.has_value() && *status == 0;
  if (why) {
    *why = "wm-ready " + ready.State() + " (\"" + ready.Stderr() + "\"), openbox " +
           openbox_->State() + " (\"" + openbox_->Stderr() + "\")";
  }
  return ok;
}

std::string ToolsDir() { return TINCTRA_TOOLS; }

}  // namespace support
