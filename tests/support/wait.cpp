// Deadlines and polling for the tests; see wait.h.
#include "support/wait.h"

#include <poll.h>

#include <algorithm>
#include <thread>

namespace support {

int Deadline::left_ms() const {
  // The cast drops fractions, so with 0.4 ms left this gives 0 while passed() is still false.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

bool Eventually(const std::function<bool()>& done, Clock::duration timeout, Clock::duration step) {
  const Deadline deadline(timeout);
  for (;;) {
    if (done()) return true;
    // Checked after the look, so a condition that came true during the last sleep still counts.
    if (deadline.passed()) return false;
    std::this_thread::sleep_for(step);
  }
}

bool WaitReadable(int fd, const Deadline& deadline) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int n = poll(&p, 1, deadline.left_ms());
    if (n > 0) return true;
    // A negative n, such as a signal's interruption, polls again for the time left.
    if (n == 0 || deadline.passed()) return false;
  }
}

}  // namespace support
