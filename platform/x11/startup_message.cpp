// Startup-notification texts; see startup_message.h.
#include "platform/x11/startup_message.h"

#include <cstdint>

namespace x11::startup {

// Validates a launch id as strict UTF-8 in one forward pass, then builds the quoted message around
// it and cuts that into fixed blocks. The functions share no state, and remove_message only
// escapes, so an outside id must pass acceptable_id first.
bool acceptable_id(const std::string& id) {
  if (id.empty() || id.size() > kMaxIdBytes) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(id.data());
  const size_t n = id.size();
  for (size_t i = 0; i < n;) {
    const uint8_t c = p[i];
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) return false;
      ++i;
      continue;
    }
    // A multi-byte sequence: its length, the least code point it may encode (no
    // overlong forms), and no surrogates or values past U+10FFFF.
    size_t len;
    uint32_t cp, min;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // Since i < n, the subtraction cannot wrap; it keeps the loop below inside the string. E2 82
    // at the end leaves 2 bytes of 3 and is refused.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // C0 80 decodes to 0, below min 0x80, so it is refused as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x80 && cp < 0xA0) return false;  // C1 controls
    i += len;
  }
  return true;
}

std::string remove_message(const std::string& id) {
  std::string out = "remove: ID=\"";
  for (char c : id) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::vector<std::array<char, 20>> pieces(const std::string& message) {
  std::vector<std::array<char, 20>> out;
  // Counting the nul means 19 characters fill one piece, while 20 need a second, all-zero one.
  const size_t total = message.size() + 1;  // with the nul
  for (size_t at = 0; at < total; at += 20) {
    std::array<char, 20> piece{};
    for (size_t k = 0; k < 20 && at + k < message.size(); ++k) piece[k] = message[at + k];
    out.push_back(piece);
  }
  return out;
}

}  // namespace x11::startup
