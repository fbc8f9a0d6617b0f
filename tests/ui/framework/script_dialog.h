// A dialog of the framework tests that runs a script while its modal loop runs: each
// step is retried on a timer tick until it reports done, so a step can wait for the
// window manager or for a message it caused. A run that takes too long ends with
// kTimedOut instead of hanging the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fw_test_ids.h"
#include "platform/framework/afx.h"

namespace fwtest {

constexpr UINT_PTR kScriptTimer = 0x5C;
constexpr int kTimedOut = 0x7E57;

class CScriptDialog : public CDialog {
 public:
  using Step = std::function<bool()>;

  explicit CScriptDialog(UINT nIDTemplate, CWnd* pParent = nullptr)
      : CDialog(nIDTemplate, pParent) {}

  void Then(Step step) { m_steps.push_back(std::move(step)); }
  // Waits until the window manager has made this dialog the active window, with the
  // focus in it.
  void ThenWaitActive();
  // Waits until the manager has framed the dialog and the frame stands where
  // GetWindowRect says (the first placement of a window settles once its frame is known).
  void ThenWaitFramed();

  std::vector<std::string> m_log;  // what the handlers saw, in order
  int m_okCount = 0;
  RECT m_initRect{};  // the window's rectangle when OnInitDialog ran (after placement)

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  afx_msg void OnTimer(UINT nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<Step> m_steps;
  size_t m_next = 0;
  std::chrono::steady_clock::time_point m_start;
  bool m_inStep = false;
};

// The centre of a window in screen coordinates.
POINT CentreOf(HWND hwnd);
POINT CentreOf(const RECT& r);
// A point inside `target` and outside `cover`, in the middle of the widest strip that
// `cover` leaves free (false when it covers all of `target`).
bool UncoveredPoint(const RECT& target, const RECT& cover, POINT* point);
// Whether `window` is centred on `over` to within a pixel, and the same for the shown
// window, to within half of what the frame measured before mapping differed from the
// frame the window manager then drew.
::testing::AssertionResult Centred(const CScriptDialog& dlg, const RECT& over);

}  // namespace fwtest
