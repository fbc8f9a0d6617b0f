// The texts of the desktop's startup-notification protocol that Tinctra sends: the
// "remove" message that ends a launch, and its split into the 20-byte pieces of the
// client messages that carry it. Pure (no Xlib), so that it is tested on its own. The
// launch id comes from outside (DESKTOP_STARTUP_ID): it is checked before any use.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace x11::startup {

// Longer ids are refused: no launcher makes them, and receivers may drop long messages
// (the protocol suggests about 4 KB, which an escaped id of this size still fits).
constexpr size_t kMaxIdBytes = 1024;

// Whether `id` may be used: 1 to kMaxIdBytes bytes of valid UTF-8 (the protocol discards
// anything else) without control characters.
bool acceptable_id(const std::string& id);

// remove: ID="..." with '"' and '\' escaped by a backslash, as the protocol's key-value
// syntax asks.
std::string remove_message(const std::string& id);

// The message and its terminating nul in pieces of 20 bytes, the last one padded with
// nuls: the data of the _NET_STARTUP_INFO_BEGIN client message, then of each
// _NET_STARTUP_INFO one.
std::vector<std::array<char, 20>> pieces(const std::string& message);

}  // namespace x11::startup
