// Startup notification, for the connection and our windows (x11_startup.cpp).
#pragma once

#include "platform/x11/backend.h"

namespace x11 {

// The launch id is taken from the environment when the display opens; managed top-level
// windows are noted while it is pending; the first of them to map carries it and
// completes the launch.
void take_startup_id();
void startup_window_created(Xid w);
void startup_window_destroyed(Xid w);
bool startup_before_map(Xid w);  // true: call startup_after_map once w is mapped
void startup_after_map();

}  // namespace x11
