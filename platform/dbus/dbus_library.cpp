// Loads libdbus-1 (its stable ABI, soname 3) with dlopen and fills the table of
// dbus_library.h; every function must be there, or none is used.
#include "platform/dbus/dbus_library.h"

#include <dlfcn.h>

namespace bus {

const DbusLibrary* dbus_library() {
  static bool tried = false;
  static DbusLibrary table;
  static bool ok = false;
  if (tried) return ok ? &table : nullptr;
  tried = true;
  void* handle = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  ok = true;
#define TINCTRA_DBUS_LOAD(f)                                     \
  table.f = reinterpret_cast<decltype(&::f)>(dlsym(handle, #f)); \
  if (!table.f) ok = false;
  TINCTRA_DBUS_FUNCTIONS(TINCTRA_DBUS_LOAD)
#undef TINCTRA_DBUS_LOAD
  // The library stays loaded: its connection objects may outlive any one user.
  return ok ? &table : nullptr;
}

}  // namespace bus
