// Names derived from the executable's path (see apppath.h).
#include "platform/framework/apppath.h"

#include "platform/api/paths.h"
#include "platform/api/windows.h"

namespace tinctra {
namespace fw {

namespace {
// Offsets of the file name and of its extension's dot (npos when it has none).
void Split(const std::string& path, size_t* name, size_t* dot) {
  size_t slash = path.find_last_of(kPathSeparators);
  *name = slash == std::string::npos ? 0 : slash + 1;
  size_t at = path.rfind('.');
  *dot = (at == std::string::npos || at <= *name) ? std::string::npos : at;
}
}  // namespace

std::string ExecutableTitle(const std::string& path) {
  size_t name, dot;
  Split(path, &name, &dot);
  return dot == std::string::npos ? path.substr(name) : path.substr(name, dot - name);
}

std::string HelpFilePath(const std::string& path) {
  size_t name, dot;
  Split(path, &name, &dot);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ".HLP";
}

std::string ExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    DWORD n = ::GetModuleFileName(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size() - 1 || buffer.size() >= 65536) {
      buffer.resize(n);
      return buffer;
    }
    buffer.assign(buffer.size() * 2, '\0');  // cut short: try again with more room
  }
}

}  // namespace fw
}  // namespace tinctra
