// The monitors' part for the event handlers.
#pragma once

#include "platform/x11/backend.h"

namespace x11 {

// The monitors or the work area changed: they are read again when next asked for, so
// that a flood of changes costs no more than one read per use.
void monitors_changed();

}  // namespace x11
