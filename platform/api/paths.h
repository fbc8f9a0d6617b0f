// What file system paths look like on the platform under the framework: the framework
// splits the executable's path with these, and knows nothing else of the platform.
#pragma once

namespace tinctra {

#if defined(TINCTRA_PLATFORM_WIN32)
// Windows takes '\' and '/' between a path's parts, and a drive ("C:") ends one too.
inline constexpr char kPathSeparators[] = "\\/:";
#else
inline constexpr char kPathSeparators[] = "/";
#endif

}  // namespace tinctra
