// Waiting for a condition with a deadline, the one way every test of a running program
// waits: look, and look again until the condition holds or the time is up. Deadlines
// are generous: they only matter when something is wrong, and a full parallel suite on
// a small machine is slow.
#pragma once

#include <chrono>
#include <functional>

namespace support {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A point in time that a wait must not pass.
class Deadline {
 public:
  explicit Deadline(Clock::duration timeout) : end_(Clock::now() + timeout) {}
  bool passed() const { return Clock::now() >= end_; }
  // What is left, in whole milliseconds (0 once passed): for poll().
  int left_ms() const;

 private:
  Clock::time_point end_;
};

// Looks at `done` every `step` until it holds or `timeout` passes; true when it held.
// A zero timeout is a single look.
bool Eventually(const std::function<bool()>& done, Clock::duration timeout = 15s,
                Clock::duration step = 20ms);

// Waits until `fd` has something to read or the deadline passes; true when it has.
bool WaitReadable(int fd, const Deadline& deadline);

}  // namespace support
