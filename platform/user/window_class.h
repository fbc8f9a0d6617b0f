// Window classes (window_class.cpp): the lookups CreateWindowEx and GetClassInfo make,
// by name (any case, as on Windows) or atom. The system classes (the controls' and the
// dialog manager's) are registered at the first lookup, so they exist before the first
// window is made, as they do on Windows.
#pragma once

#include "platform/api/windows.h"
#include "platform/user/window.h"

namespace user {

// Called at the start of every class lookup: registers the system classes.
void ensure_system_classes();
WindowClass* find_class(LPCSTR name);  // by name (any case) or atom; NULL if none

}  // namespace user
