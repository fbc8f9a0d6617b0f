// The monitors' seam with the rest of the window core (monitors.cpp): where API screen
// coordinates start on the X root.
#pragma once

#include "platform/api/windows.h"

namespace user {

// The primary monitor's top-left corner on the root: API screen (0, 0).
POINT root_offset();

}  // namespace user
