// The accessibility component hands the window core its start as the program starts.
// This file is linked into every program of the platform layer as an object of its own
// (platform/CMakeLists.txt), not taken from the component's library: the core, which
// lies below the component, never names it, and the component's library is linked
// because this names it.
#include "platform/user/accessibility.h"

namespace {
[[maybe_unused]] const bool g_handed_over =
    (user::set_access_start(user::accessibility_start), true);
}  // namespace
