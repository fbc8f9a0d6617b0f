// Child processes and scratch folders for the tests; see process.h.
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Starts a program with fork and exec, follows it by polling waitpid, and keeps its stderr in a
// temporary file. The constructor prepares arguments, environment and descriptors, then forks; the
// parent keeps the pid, the file's path and, for a pipe, the read end. Running is where the wait
// status is collected, and Wait, State and the destructor go through it. ReadLine takes lines from
// the pipe through a buffer that survives between calls.
extern char** environ;

namespace support {

namespace {

// The test's environment with `extra` (NAME=value) put over it.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // The "=" is part of the comparison, so a name must match whole: an extra "HOME=/tmp/x" drops
    // the inherited "HOME=/root" but leaves "HOMEPAGE=y" alone.
    for (const auto& x : extra)
      replaced = replaced || x.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The result points into the strings' own buffers, so the vector must outlive it unchanged. exec
// finds the end of the list by the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const Options& options) {
  // Everything the child needs is made before the fork: a test may run threads, and
  // after a fork only async-signal-safe calls are sound.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = Environment(options.env);
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  char templ[] = "/tmp/tinctra-test-stderr-XXXXXX";
  int err = mkostemp(templ, O_CLOEXEC);
  err_path_ = templ;
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  int pipefd[2] = {-1, -1};
  if (options.out == Stdout::kPipe && pipe2(pipefd, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  int out = options.out == Stdout::kNull     ? null
            : options.out == Stdout::kPipe   ? pipefd[1]
            : options.out == Stdout::kStderr ? err
                                             : -1;
  pid_ = fork();
  if (pid_ == 0) {
    // dup2 clears close-on-exec on the copy, so descriptors 0 to 2 survive the exec while the
    // originals close by themselves.
    dup2(null, 0);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    execvpe(argp[0], argp.data(), envp.data());
    const char msg[] = "cannot run the program\n";
    if (write(2, msg, sizeof msg - 1) < 0) {
    }
    // _exit skips the exit handlers and stdio buffers copied from the test, which exit would run
    // and flush a second time.
    _exit(127);
  }
  if (err >= 0) close(err);
  if (null >= 0) close(null);
  // While the parent held a write end, ReadLine would never see the end of the output after the
  // child is gone.
  if (pipefd[1] >= 0) close(pipefd[1]);
  out_ = pipefd[0];
}

Process::~Process() {
  if (Running()) {
    kill(pid_, SIGKILL);
    Wait(30s);
  }
  if (out_ >= 0) close(out_);
  // What the test did not read itself goes to its log.
  if (!err_read_) {
    const std::string text = Stderr();
    if (!text.empty())
      std::fprintf(stderr, "[stderr of pid %d]\n%s", static_cast<int>(pid_), text.c_str());
  }
  unlink(err_path_.c_str());
}

bool Process::Running() {
  // A child can be reaped once, so its status is kept and waitpid is not asked again.
  if (status_ || pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    return false;
  }
  return true;
}

std::optional<int> Process::Wait(Clock::duration timeout) {
  Eventually([this] { return !Running(); }, timeout, 10ms);
  return status_;
}

std::optional<std::string> Process::ReadLine(Clock::duration timeout) {
  const Deadline deadline(timeout);
  // One read may bring several lines or part of one: after "a\nb" this call returns "a" and "b"
  // waits in pending_ for its newline.
  for (;;) {
    auto nl = pending_.find('\n');
    if (nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    if (out_ < 0 || !WaitReadable(out_, deadline)) return std::nullopt;
    char buf[256];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    pending_.append(buf, static_cast<size_t>(n));
  }
}

std::string Process::Stderr() {
  err_read_ = true;
  std::ifstream in(err_path_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Process::State() {
  if (Running()) return "running";
  if (!status_) return "not started";
  if (WIFSIGNALED(*status_)) return "killed by signal " + std::to_string(WTERMSIG(*status_));
  return "exited with status " + std::to_string(WEXITSTATUS(*status_));
}

TempDir::TempDir() {
  char templ[] = "/tmp/tinctra-test-home-XXXXXX";
  if (mkdtemp(templ)) path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace support
