// The framework's names from the executable's path, in the Windows build: the title is
// the file name without directory and extension, the help file the path with ".HLP".
// Run under Wine by scripts/test-windows.sh; prints each failed case, exit status 1 then.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/framework/apppath.h"

namespace {

int failures = 0;

void Expect(const std::string& what, const std::string& got, const std::string& want) {
  if (got == want) return;
  std::printf("%s: \"%s\", not \"%s\"\n", what.c_str(), got.c_str(), want.c_str());
  ++failures;
}

}  // namespace

int main() {
  using tinctra::fw::ExecutableTitle;
  using tinctra::fw::HelpFilePath;
  const struct {
    const char* path;
    const char* title;
    const char* help;
  } cases[] = {
      {"C:\\Program Files\\Tinctra\\tinctra.exe", "tinctra",
       "C:\\Program Files\\Tinctra\\tinctra.HLP"},
      {"Z:\\work\\build.d\\tinctra", "tinctra", "Z:\\work\\build.d\\tinctra.HLP"},
      {"C:/mixed\\sep/tinctra.EXE", "tinctra", "C:/mixed\\sep/tinctra.HLP"},
      {"C:tinctra.exe", "tinctra", "C:tinctra.HLP"},
      {"\\\\server\\share\\ツール\\色.exe", "色", "\\\\server\\share\\ツール\\色.HLP"},
  };
  for (const auto& c : cases) {
    Expect(std::string("title of ") + c.path, ExecutableTitle(c.path), c.title);
    Expect(std::string("help file of ") + c.path, HelpFilePath(c.path), c.help);
  }
  // This very executable, as the system names it.
  std::string self = tinctra::fw::ExecutablePath();
  Expect("own title (" + self + ")", ExecutableTitle(self), "tinctra_paths_test");
  Expect("own help file", HelpFilePath(self), self.substr(0, self.size() - 4) + ".HLP");
  if (failures == 0) std::printf("paths: all cases pass\n");
  return failures == 0 ? 0 : 1;
}
