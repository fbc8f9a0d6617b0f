// The fake accessibility bus of fake_bus.h. It never blocks on its client: every read
// and write waits at most a moment and looks at `stop_` again, so that a test whose
// client froze still ends.
#include "support/fake_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

namespace support {

namespace {

// D-Bus messages as the fake bus writes and reads them (little-endian only: the client
// is on this machine).
class Marshal {
 public:
  void align(size_t n) {
    while (b_.size() % n) b_.push_back('\0');
  }
  void byte(char c) { b_.push_back(c); }
  void u32(uint32_t v) {
    align(4);
    b_.append(reinterpret_cast<const char*>(&v), 4);
  }
  void str(const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    b_ += s;
    b_.push_back('\0');
  }
  void sig(const std::string& s) {
    byte(static_cast<char>(s.size()));
    b_ += s;
    b_.push_back('\0');
  }
  std::string& bytes() { return b_; }

 private:
  std::string b_;
};

enum Type : char { kCall = 1, kReturn = 2 };
enum Field : char { kPath = 1, kInterface = 2, kMember = 3, kReplySerial = 5 };
enum Field2 : char { kDestination = 6, kSender = 7, kSignature = 8 };

// A message with string-typed header fields (code, type, value) and a body whose
// signature is `signature`.
std::string Message(char type, uint32_t serial, uint32_t reply_to,
                    const std::vector<std::tuple<char, char, std::string>>& fields,
                    const std::string& signature, const std::string& body) {
  Marshal m;
  m.byte('l');
  m.byte(type);
  m.byte(type == kReturn ? 1 : 0);  // no reply expected to a reply
  m.byte(1);
  m.u32(static_cast<uint32_t>(body.size()));
  m.u32(serial);
  m.u32(0);  // the fields' length, filled in below
  const size_t start = m.bytes().size();
  auto field = [&](char code, char t) {
    m.align(8);
    m.byte(code);
    m.sig(std::string(1, t));
  };
  for (const auto& [code, t, value] : fields) {
    field(code, t);
    if (t == 'g') {
      m.sig(value);
    } else {
      m.str(value);
    }
  }
  if (reply_to) {
    field(kReplySerial, 'u');
    m.u32(reply_to);
  }
  if (!signature.empty()) {
    field(kSignature, 'g');
    m.sig(signature);
  }
  const uint32_t len = static_cast<uint32_t>(m.bytes().size() - start);
  std::memcpy(&m.bytes()[12], &len, 4);
  m.align(8);
  return m.bytes() + body;
}

// The member and serial of a whole message at the front of `in`; false while it is not
// all there.
bool TakeMessage(std::string* in, std::string* member, uint32_t* serial, char* type) {
  if (in->size() < 16) return false;
  uint32_t body, fields;
  std::memcpy(&body, in->data() + 4, 4);
  std::memcpy(serial, in->data() + 8, 4);
  std::memcpy(&fields, in->data() + 12, 4);
  const size_t header = (16 + fields + 7) / 8 * 8;
  if (in->size() < header + body) return false;
  *type = (*in)[1];
  member->clear();
  size_t p = 16;
  const size_t end = 16 + fields;
  auto at4 = [&](size_t q) {
    uint32_t v;
    std::memcpy(&v, in->data() + q, 4);
    return v;
  };
  while (p < end) {
    p = (p + 7) / 8 * 8;
    const char code = (*in)[p];
    const size_t siglen = static_cast<unsigned char>((*in)[p + 1]);
    const char t = (*in)[p + 2];
    p += 3 + siglen;
    if (t == 's' || t == 'o') {
      p = (p + 3) / 4 * 4;
      const uint32_t n = at4(p);
      if (code == kMember) *member = in->substr(p + 4, n);
      p += 4 + n + 1;
    } else if (t == 'u') {
      p = (p + 3) / 4 * 4 + 4;
    } else if (t == 'g') {
      p += 1 + static_cast<unsigned char>((*in)[p]) + 1;
    } else {
      break;
    }
  }
  in->erase(0, header + body);
  return true;
}

constexpr char kUnique[] = ":1.7";

}  // namespace

FakeBus::FakeBus(Mode mode) : mode_(mode) {
  path_ = dir_.path() + "/bus";
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path_.c_str(), sizeof a.sun_path - 1);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
  if (mode == Mode::kNeverAccepts) {
    // A backlog of none, filled by a connection of our own: the next connect() waits
    // until someone accepts, which nobody does.
    filler_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ok_ = listen(listener_, 0) == 0 &&
          connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    return;
  }
  if (listen(listener_, 4) != 0) return;
  thread_ = std::thread([this] { Serve(); });
  ok_ = true;
}

FakeBus::~FakeBus() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (client_ >= 0) close(client_);
  if (filler_ >= 0) close(filler_);
  if (listener_ >= 0) close(listener_);
}

bool FakeBus::WaitRegistered(Clock::duration timeout) {
  return Eventually([&] { return registered_.load(); }, timeout);
}

bool FakeBus::WaitFlooded(Clock::duration timeout) {
  return Eventually([&] { return flooded_.load(); }, timeout);
}

bool FakeBus::WaitHangUp(Clock::duration timeout) {
  return Eventually([&] { return hung_up_.load(); }, timeout);
}

// Waits a moment for `events`; false when stopping.
bool FakeBus::Ready(int fd, short events) {
  while (!stop_) {
    pollfd p{fd, events, 0};
    if (poll(&p, 1, 50) > 0) return true;
  }
  return false;
}

bool FakeBus::ReadSome(std::string* in) {
  if (!Ready(client_, POLLIN)) return false;
  char buf[4096];
  ssize_t n = read(client_, buf, sizeof buf);
  if (n <= 0) {
    hung_up_ = true;
    return false;
  }
  in->append(buf, static_cast<size_t>(n));
  return true;
}

bool FakeBus::Write(std::string out) {
  while (!out.empty()) {
    if (!Ready(client_, POLLOUT)) return false;
    ssize_t n = send(client_, out.data(), out.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EAGAIN) continue;
    if (n <= 0) return false;
    out.erase(0, static_cast<size_t>(n));
  }
  return true;
}

bool FakeBus::ReadLine(std::string* in, std::string* line) {
  size_t end;
  while ((end = in->find("\r\n")) == std::string::npos)
    if (!ReadSome(in)) return false;
  *line = in->substr(0, end);
  in->erase(0, end + 2);
  return true;
}

// Authentication: the client's nul byte and AUTH, answered with OK; then, for a bus
// that goes on, its NEGOTIATE_UNIX_FD refused and its BEGIN.
bool FakeBus::Authenticate(std::string* in) {
  std::string line;
  if (!ReadLine(in, &line)) return false;
  if (mode_ == Mode::kAuthThenSilent && line.find("AUTH") == std::string::npos) return false;
  if (!Write("OK 0123456789abcdef0123456789abcdef\r\n")) return false;
  if (mode_ == Mode::kAuthThenSilent) return true;
  while (ReadLine(in, &line)) {
    if (line == "BEGIN") return true;
    if (!Write("ERROR\r\n")) return false;
  }
  return false;
}

void FakeBus::Register(std::string* in) {
  std::string member;
  uint32_t serial = 0, out_serial = 1;
  char type = 0;
  while (!registered_) {
    while (!TakeMessage(in, &member, &serial, &type))
      if (!ReadSome(in)) return;
    if (type != kCall) continue;
    if (member == "Hello") {
      Marshal body;
      body.str(kUnique);
      Write(Message(kReturn, out_serial++, serial,
                    {{kDestination, 's', kUnique}, {kSender, 's', "org.freedesktop.DBus"}}, "s",
                    body.bytes()));
    } else if (member == "Embed") {
      Marshal body;
      body.str(":1.0");
      body.str("/org/a11y/atspi/accessible/root");
      Write(Message(kReturn, out_serial++, serial,
                    {{kDestination, 's', kUnique}, {kSender, 's', ":1.0"}}, "(so)", body.bytes()));
      registered_ = true;
    }
  }
  while (!flood_ && !stop_) {
    // Serve the client until told to flood it: its events and the like are read.
    pollfd p{client_, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      std::string discard;
      if (!ReadSome(&discard)) return;
    }
  }
  auto introspect = [&] {
    return Message(kCall, out_serial++, 0,
                   {{kPath, 'o', "/org/a11y/atspi/accessible/root"},
                    {kInterface, 's', "org.freedesktop.DBus.Introspectable"},
                    {kMember, 's', "Introspect"},
                    {kDestination, 's', kUnique},
                    {kSender, 's', ":1.0"}},
                   "", "");
  };
  if (mode_ == Mode::kFloods) return FloodForGood(introspect);
  for (int i = 0; i < kCalls && !stop_; ++i) {
    if (!Write(introspect())) break;
    ++calls_sent_;
  }
  flooded_ = true;
}

// Calls as fast as the client takes them, and its answers read as fast as they come,
// until the end.
void FakeBus::FloodForGood(const std::function<std::string()>& call) {
  flooded_ = true;
  std::string out;
  while (!stop_) {
    pollfd p{client_, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    if (p.revents & (POLLHUP | POLLERR)) break;
    if (p.revents & POLLIN) {
      char buf[65536];
      ssize_t n = read(client_, buf, sizeof buf);
      if (n <= 0) break;
      bytes_read_ += n;
    }
    if (p.revents & POLLOUT) {
      while (out.size() < 8192) {
        out += call();
        ++calls_sent_;
      }
      ssize_t n = send(client_, out.data(), out.size(), MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN) break;
      if (n > 0) out.erase(0, static_cast<size_t>(n));
    }
  }
  hung_up_ = !stop_;
}

void FakeBus::Serve() {
  if (!Ready(listener_, POLLIN)) return;
  client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (client_ < 0) return;
  accepted_ = true;
  std::string in;
  if (mode_ != Mode::kSilent && Authenticate(&in) &&
      (mode_ == Mode::kStopsReading || mode_ == Mode::kFloods))
    Register(&in);
  // From here on nothing is read: only the client's hanging up is watched for.
  while (!stop_ && !hung_up_) {
    pollfd p{client_, POLLRDHUP, 0};
    if (poll(&p, 1, 20) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) hung_up_ = true;
  }
}

}  // namespace support
