// The program's entry point: hands over to the framework, which drives the application
// object the program defines. The command line is passed on and otherwise ignored.
#include <string>

#include "platform/api/extensions.h"
#include "platform/framework/cwinapp.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  int code = AfxWinMain(::GetModuleHandle(nullptr), nullptr, &commandLine[0], SW_SHOWNORMAL);
  // Without a display the dialog never came up: that is a failure, whatever the
  // application object made of it.
  if (tinctra::display_unavailable() && code == 0) code = 1;
  return code;
}
