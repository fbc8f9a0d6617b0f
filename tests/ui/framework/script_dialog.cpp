// The scripted test dialog (see script_dialog.h).
#include "script_dialog.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/api/extensions.h"
#include "xinput.h"

namespace fwtest {

BEGIN_MESSAGE_MAP(CScriptDialog, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CScriptDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  ::GetWindowRect(m_hWnd, &m_initRect);
  m_start = std::chrono::steady_clock::now();
  SetTimer(kScriptTimer, 30, nullptr);
  return TRUE;
}

void CScriptDialog::OnOK() {
  ++m_okCount;
  m_log.push_back("OnOK");
  CDialog::OnOK();
}

void CScriptDialog::ThenWaitActive() {
  Then([this] {
    HWND active = ::GetActiveWindow();
    HWND focus = ::GetFocus();
    // Also as the window manager and the X server see it: until then, keys go elsewhere.
    return active == m_hWnd && focus != nullptr && (focus == m_hWnd || ::IsChild(m_hWnd, focus)) &&
           ManagerActive(tinctra::native_window(m_hWnd));
  });
}

void CScriptDialog::ThenWaitFramed() {
  Then([this] {
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    return FrameSettled(tinctra::native_window(m_hWnd), r.left, r.top, r.right, r.bottom);
  });
}

void CScriptDialog::OnTimer(UINT nIDEvent) {
  if (nIDEvent != kScriptTimer) {
    Default();
    return;
  }
  // A generous deadline: it only ends a run that went wrong, and a full parallel suite on
  // a small machine is slow.
  if (std::chrono::steady_clock::now() - m_start > std::chrono::seconds(60)) {
    KillTimer(kScriptTimer);
    m_log.push_back("timed out at step " + std::to_string(m_next));
    // A window of someone else's modal loop (a message box) would keep us waiting.
    HWND active = ::GetActiveWindow();
    if (active != nullptr && active != m_hWnd) ::PostMessage(active, WM_CLOSE, 0, 0);
    EndDialog(kTimedOut);
    return;
  }
  if (m_inStep) return;  // a step running a nested modal loop
  m_inStep = true;
  while (m_next < m_steps.size() && m_steps[m_next]()) ++m_next;
  m_inStep = false;
}

POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

bool UncoveredPoint(const RECT& target, const RECT& cover, POINT* point) {
  const RECT strips[] = {
      {target.left, target.top, std::min(target.right, cover.left), target.bottom},
      {std::max(target.left, cover.right), target.top, target.right, target.bottom},
      {target.left, target.top, target.right, std::min(target.bottom, cover.top)},
      {target.left, std::max(target.top, cover.bottom), target.right, target.bottom},
  };
  long best = 0;
  for (const RECT& s : strips) {
    const long area = static_cast<long>(s.right - s.left) * (s.bottom - s.top);
    // A strip narrower than 3 px leaves no room for a click that surely lands on it.
    if (s.right - s.left < 3 || s.bottom - s.top < 3 || area <= best) continue;
    best = area;
    *point = CentreOf(s);
  }
  return best > 0;
}

POINT CentreOf(HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  return CentreOf(r);
}

::testing::AssertionResult Centred(const CScriptDialog& dlg, const RECT& over) {
  RECT now{};
  ::GetWindowRect(dlg.m_hWnd, &now);
  POINT want = CentreOf(over);
  POINT atInit = CentreOf(dlg.m_initRect);
  POINT shown = CentreOf(now);
  LONG slackX = std::abs((now.right - now.left) - (dlg.m_initRect.right - dlg.m_initRect.left));
  LONG slackY = std::abs((now.bottom - now.top) - (dlg.m_initRect.bottom - dlg.m_initRect.top));
  auto describe = [&] {
    return "over centre " + std::to_string(want.x) + "," + std::to_string(want.y) +
           "; placed centre " + std::to_string(atInit.x) + "," + std::to_string(atInit.y) +
           "; shown centre " + std::to_string(shown.x) + "," + std::to_string(shown.y);
  };
  if (std::abs(atInit.x - want.x) > 1 || std::abs(atInit.y - want.y) > 1) {
    return ::testing::AssertionFailure() << "not placed at the centre: " << describe();
  }
  if (std::abs(shown.x - want.x) > slackX / 2 + 1 || std::abs(shown.y - want.y) > slackY / 2 + 1) {
    return ::testing::AssertionFailure() << "moved after placement: " << describe();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace fwtest
