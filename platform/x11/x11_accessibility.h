// Where the accessibility bus is (x11_accessibility.cpp): asked when the display opens.
#pragma once

#include "platform/x11/backend.h"

namespace x11 {

// The accessibility bus's address on the root, asked for without waiting when the display
// opens, so that the reply comes with the next round trip.
void request_accessibility_bus();

}  // namespace x11
