// The framework's process-wide state: the current application and module handles, the
// stack of messages being handled by the framework's window procedures (for Default),
// and helpers shared by the window, dialog and application code. Constant-initialised
// or made on first use, never destroyed.
#pragma once

#include "platform/framework/afxdef.h"

namespace tinctra {
namespace fw {

struct ModuleState {
  CWinApp* app = nullptr;
  HINSTANCE instance = nullptr;
  HINSTANCE resources = nullptr;
  bool running_loop = false;  // CWinThread::Run is pumping: the main window's end quits
};
ModuleState& State();

// One message being handled by the framework's window procedure; the innermost is the
// one Default() processes.
struct CurrentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  CurrentMessage* outer;
};
CurrentMessage* CurrentMessageTop();

class MessageScope {
 public:
  MessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  ~MessageScope();
  MessageScope(const MessageScope&) = delete;
  MessageScope& operator=(const MessageScope&) = delete;

 private:
  CurrentMessage frame_;
};

// The top-level window that holds hwnd (hwnd itself when it is not a child).
HWND TopLevelOf(HWND hwnd);
// Offers *msg to PreTranslateMessage of the permanent objects from its target window up
// through the parents to the top-level window; TRUE when one used it.
BOOL WalkPreTranslateTree(MSG* msg);
// Detaches the objects whose windows no longer exist (a window destroyed without our
// procedure seeing its last message).
void PruneDeadWindows();

}  // namespace fw
}  // namespace tinctra
