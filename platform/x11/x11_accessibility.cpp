// Where the accessibility bus is, as its launcher publishes it for X clients: the
// AT_SPI_BUS property on the root window, a D-Bus address in a STRING. Any client can
// set it to anything, so it is read with the property checks and kept only when it
// looks like an address; the accessibility component decides what to do with it.
#include "platform/x11/x11_accessibility.h"

#include <X11/Xatom.h>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_property.h"

namespace x11 {

namespace {
PendingProperty g_pending;
constexpr unsigned long kMaxAddress = 1024;  // a socket path and a guid fit many times

// An address is printable ASCII ("unix:path=/tmp/...,guid=..."), a transport name and
// a colon first.
bool plausible_address(const std::string& a) {
  if (a.empty() || a.size() > kMaxAddress) return false;
  for (unsigned char c : a)
    if (c <= 0x20 || c >= 0x7f) return false;
  size_t colon = a.find(':');
  return colon != std::string::npos && colon > 0;
}
}  // namespace

void request_accessibility_bus() {
  g_pending = request_property(root(), atoms().at_spi_bus, XA_STRING, 8, kMaxAddress);
}

std::string accessibility_bus_address() {
  Property p;
  if (!collect_property(&g_pending, XA_STRING, 8, 1, kMaxAddress, &p)) return std::string();
  // A NUL inside would cut the address where libraries read it.
  std::string a = p.bytes;
  while (!a.empty() && a.back() == '\0') a.pop_back();
  return plausible_address(a) ? a : std::string();
}

}  // namespace x11
