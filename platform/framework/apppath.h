// Names the framework derives from the executable's path: the application title when the
// string table has none, and the help file's path.
#pragma once

#include <string>

namespace tinctra {
namespace fw {

// The file name without its directory and without its extension ("/usr/bin/tinctra.exe"
// gives "tinctra", and so does "C:\Tinctra\tinctra.exe" on Windows; a name that only
// starts with a dot keeps it). The directory ends at the platform's path separators.
std::string ExecutableTitle(const std::string& path);
// The full path with its extension replaced by ".HLP", or ".HLP" appended when the file
// name has none.
std::string HelpFilePath(const std::string& path);
// The executable's full path (GetModuleFileName of the program's own module).
std::string ExecutablePath();

}  // namespace fw
}  // namespace tinctra
