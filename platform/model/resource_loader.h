// The resource loader: modules are sets of resources parsed from a compiled .res image
// in memory (the executable's own is embedded in its section .rsrc at build time), and
// FindResource, LoadResource, LoadString and the icon directory look-ups read them.
// Every read is bounds-checked: truncated or malformed data gives a null result, never
// a read past the end. X-free.
#pragma once

#include <cstddef>
#include <string>

#include "platform/api/windows.h"

namespace user {

// A module made from the .res image `data` (copied, so the caller may free it), or NULL
// when `data` is null. Entries after a malformed one are ignored. For tests and tools.
HINSTANCE module_from_res(const void* data, size_t size);

// Forgets a module made by module_from_res; its HRSRCs and data become invalid. The
// executable's module is never freed.
void free_module(HINSTANCE module);

// The executable's module, made from the embedded bytes (GetModuleHandle(NULL)).
// Without embedded resources it is a module with no resources.
HINSTANCE executable_module();

// Bytes of a resource; data is null when there is none.
struct ResourceBytes {
  const BYTE* data = nullptr;
  size_t size = 0;
};

// The bytes of resource `name` of `type` (ordinals by MAKEINTRESOURCE, or strings,
// compared case-insensitively; "#123" is the ordinal 123) in `language`: LANG_NEUTRAL
// takes any language, preferring Japanese (0x0411). A NULL module is the executable.
ResourceBytes find_resource_bytes(HINSTANCE module, LPCSTR type, LPCSTR name,
                                  WORD language = LANG_NEUTRAL);

// When `p` points into the data of a resource of a live module, how many bytes of that
// resource start at `p`; 0 otherwise. Lets callers that get only a pointer (a dialog
// template, an icon directory) bound their reads.
size_t resource_bytes_after(const void* p);

// The ordinal of the image in the RT_GROUP_ICON (icon) or RT_GROUP_CURSOR directory
// `dir` of `size` bytes that best fits cx x cy pixels (0: 32): the nearest size,
// a larger image before a smaller one at the same distance, then the most colours.
// 0 when the directory is malformed or of the other kind.
int lookup_icon_id(const BYTE* dir, size_t size, bool icon, int cx, int cy);

// The RT_ICON (icon) or RT_CURSOR image of group `name` that best fits cx x cy, as
// LoadIcon and LoadCursor need it; data null when the group or its image is missing.
ResourceBytes group_image(HINSTANCE module, LPCSTR name, bool icon, int cx, int cy);

// UTF-16 units as stored in resources (need not be aligned) to UTF-8; a lone surrogate
// becomes U+FFFD.
std::string utf8_from_utf16(const void* units, size_t count);

}  // namespace user
