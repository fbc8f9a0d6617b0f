// Shows a window and pumps messages for ever; its X server is killed under it.
#include <cstdio>

#include "platform/api/windows.h"

static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProc(h, m, w, l);
}

int main() {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = "Victim";
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "Victim", "victim", WS_POPUP | WS_CAPTION, 10, 10, 200, 100, nullptr,
                          nullptr, nullptr, nullptr);
  if (!h) return 3;
  ShowWindow(h, SW_SHOW);
  SetTimer(h, 1, 50, nullptr);  // the pump is busy with ticks as well as asleep in poll()
  std::printf("ready\n");
  std::fflush(stdout);
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
  return 0;
}
