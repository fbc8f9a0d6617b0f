// The help engine's entry point. This platform has no help engine: WinHelp answers
// FALSE, as Windows does when the engine cannot be started, and keeps the request so
// that tests can see what was asked for.
#include <string>

#include "platform/api/extensions.h"

namespace {

tinctra::HelpRequest& last() {
  static auto* r = new tinctra::HelpRequest();  // never destroyed
  return *r;
}

}  // namespace

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data) {
  tinctra::HelpRequest& r = last();
  r.hwnd = hwnd;
  r.file = helpFile ? helpFile : "";
  r.command = command;
  r.data = data;
  ++r.count;
  return FALSE;
}

namespace tinctra {

bool last_help_request(HelpRequest* out) {
  const HelpRequest& r = last();
  if (out) *out = r;
  return r.count > 0;
}

}  // namespace tinctra
