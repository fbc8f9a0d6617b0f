// Shows a window and pumps messages for ever; its X server is killed under it. With
// --writes it also changes its title every millisecond, so that it is mostly writing to
// the server when the server goes.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/api/windows.h"

static bool g_writes = false;

static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  static unsigned n = 0;
  if (m == WM_TIMER && g_writes) SetWindowText(h, std::to_string(++n).c_str());
  return DefWindowProc(h, m, w, l);
}

int main(int argc, char** argv) {
  g_writes = argc > 1 && std::strcmp(argv[1], "--writes") == 0;
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = "Victim";
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "Victim", "victim", WS_POPUP | WS_CAPTION, 10, 10, 200, 100, nullptr,
                          nullptr, nullptr, nullptr);
  if (!h) return 3;
  ShowWindow(h, SW_SHOW);
  // The pump is busy with ticks as well as asleep in poll().
  SetTimer(h, 1, g_writes ? 1 : 50, nullptr);
  std::printf("ready\n");
  std::fflush(stdout);
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
  return 0;
}
