// Services of our layer that the Windows-shaped API has no call for, used by the
// controls, the framework and the tests. Plain C++ naming, so a reader sees at once
// that these are ours. Each engineer appends what their part provides.
#pragma once

#include "platform/api/windows.h"

namespace tinctra {}  // namespace tinctra
