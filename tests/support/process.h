// Child processes of the tests (the program, its peers, X servers, window managers)
// and scratch folders. A child's stderr is kept in a file of its own, so that a test can
// judge it and a report can quote it; what is left unread goes to the test's stderr
// when the child is reaped, so nothing it said is lost from the test's log.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/wait.h"

namespace support {

class Process {
 public:
  enum class Stdout {
    kNull,     // discarded
    kInherit,  // the test's own
    kPipe,     // kept for ReadLine
    kStderr,   // into the stderr file (openbox writes its messages on stdout)
  };
  struct Options {
    std::vector<std::string> env;  // NAME=value, over the test's environment
    Stdout out = Stdout::kInherit;
  };
  // Starts argv[0] (a path, or a name looked up in PATH) with the arguments.
  explicit Process(const std::vector<std::string>& argv) : Process(argv, Options{}) {}
  Process(const std::vector<std::string>& argv, const Options& options);
  ~Process();  // kills it if it still runs, and reaps it
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  bool Running();
  // Waits for the end; the wait status, or nothing on timeout.
  std::optional<int> Wait(Clock::duration timeout);
  // The next line of its stdout (Stdout::kPipe), without the newline; nothing on timeout.
  std::optional<std::string> ReadLine(Clock::duration timeout);
  std::string Stderr();  // what it wrote on stderr so far
  // "running", "exited with status N" or "killed by signal N": for a report.
  std::string State();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::optional<int> status_;
  std::string err_path_;
  bool err_read_ = false;
  std::string pending_;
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

}  // namespace support
