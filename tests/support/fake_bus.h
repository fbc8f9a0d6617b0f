// A fake accessibility bus for the tests and benchmarks of a bus that misbehaves: a
// listening unix socket in a scratch folder (AT_SPI_BUS_ADDRESS points to it) and a
// thread that accepts one client and then says nothing, answers the authentication
// with OK and nothing more, registers the client and floods it with calls before it
// stops reading, or floods it for good while reading every answer; or a listener that
// never accepts, its backlog full. It speaks just enough D-Bus for that.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "support/process.h"

namespace support {

class FakeBus {
 public:
  enum class Mode { kSilent, kAuthThenSilent, kStopsReading, kNeverAccepts, kFloods };
  explicit FakeBus(Mode mode);
  ~FakeBus();
  FakeBus(const FakeBus&) = delete;
  FakeBus& operator=(const FakeBus&) = delete;

  bool ok() const { return ok_; }
  std::string address() const { return "unix:path=" + path_; }
  bool accepted() const { return accepted_; }
  // The client is registered (Hello and Embed answered). Then `Flood` starts the calls
  // (kStopsReading: kCalls of them, after which the bus reads nothing more; kFloods:
  // without end), and `flooded` says they were sent (or begun).
  bool WaitRegistered(Clock::duration timeout = 30s);
  bool registered() const { return registered_; }
  void Flood() { flood_ = true; }
  bool WaitFlooded(Clock::duration timeout = 30s);
  int calls_sent() const { return calls_sent_; }
  long bytes_read() const { return bytes_read_; }  // of the answers, while flooding
  // Whether the client has closed its end (it has dropped the bus).
  bool hung_up() const { return hung_up_; }
  bool WaitHangUp(Clock::duration timeout);

  static constexpr int kCalls = 3000;

 private:
  bool Ready(int fd, short events);
  bool ReadSome(std::string* in);
  bool Write(std::string out);
  bool ReadLine(std::string* in, std::string* line);
  bool Authenticate(std::string* in);
  void Register(std::string* in);
  void FloodForGood(const std::function<std::string()>& call);
  void Serve();

  Mode mode_;
  TempDir dir_;
  std::string path_;
  int listener_ = -1;
  int client_ = -1;
  int filler_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false}, accepted_{false}, registered_{false}, flood_{false},
      flooded_{false}, hung_up_{false};
  std::atomic<int> calls_sent_{0};
  std::atomic<long> bytes_read_{0};
  std::thread thread_;
};

}  // namespace support
