// Linked into the in-process X tests that place windows by their frames: before the
// first test, a window of each kind (fixed and sizable) is shown once and the manager's
// frame extents for it are waited for. The window core places a window by its frame
// only once the manager has framed one of its kind (until then it places the client
// where asked and moves the window once the frame is known); these tests check the
// placement by the frame.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/api/windows.h"
#include "platform/x11/backend.h"

namespace {

class KnownFrames : public ::testing::Environment {
 public:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "KnownFramesProbe";
    RegisterClass(&wc);
    if (!x11::connect() || !x11::has_window_manager()) return;
    for (DWORD style : {WS_POPUP | WS_CAPTION, WS_POPUP | WS_CAPTION | WS_THICKFRAME}) {
      HWND h = CreateWindowEx(0, "KnownFramesProbe", "frame", style, 0, 0, 64, 48, nullptr, nullptr,
                              nullptr, nullptr);
      if (!h) return;  // no display: the tests say so themselves
      ShowWindow(h, SW_SHOWNA);
      const DWORD start = GetTickCount();
      for (;;) {
        RECT r{0, 0, 10, 10};
        AdjustWindowRectEx(&r, style, FALSE, 0);
        if (r.right - r.left != 10 || r.bottom - r.top != 10) break;
        if (GetTickCount() - start > 20000) break;  // a manager that publishes none
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        x11::flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      DestroyWindow(h);
    }
  }
};

const auto* const g_known_frames = ::testing::AddGlobalTestEnvironment(new KnownFrames);

}  // namespace
