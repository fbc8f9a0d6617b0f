// The program's entry point: hands over to the framework, which drives the application
// object the program defines. The command line is passed on and otherwise ignored.
#include <string>

#include "platform/framework/cwinapp.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return AfxWinMain(::GetModuleHandle(nullptr), nullptr, &commandLine[0], SW_SHOWNORMAL);
}
