// Message maps and the window procedure without a display: lookup through the base
// maps, the handlers' arguments, default processing of what no map holds, Default's
// message per nesting level, and the temporary objects of the handle maps. The windows
// here are handle values only; the test objects replace DefWindowProc to record what
// reaches the default processing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/framework/afx.h"
#include "platform/framework/handlemap.h"

namespace {

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

HWND FakeWindow(uintptr_t n) { return reinterpret_cast<HWND>(0x7f0000 + n); }

class CBaseWnd : public CWnd {
 public:
  std::vector<const char*> calls;
  std::vector<Seen> defaults;
  UINT timer = 0;
  UINT sysId = 0;
  LPARAM sysParam = 0;
  CDC* ctlDC = nullptr;
  CWnd* ctlWnd = nullptr;
  UINT ctlKind = 99;
  bool nestInTimer = false;

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    defaults.push_back(Seen{message, wParam, lParam});
    return 0x5150;
  }

  afx_msg void OnTimer(UINT nIDEvent) {
    calls.push_back("base timer");
    timer = nIDEvent;
    if (nestInTimer) {
      // A message sent while this one is handled: its Default is its own...
      CWnd::AfxWndProc(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 77);
    }
    // ...and this one's Default is still the timer's, with its own parameters.
    Default();
  }
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam) {
    calls.push_back("base syscommand");
    sysId = nID;
    sysParam = lParam;
    Default();
  }
  afx_msg void OnCommandA() { calls.push_back("base A"); }
  afx_msg void OnClickedB() { calls.push_back("base B"); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_TIMER()
ON_WM_SYSCOMMAND()
ON_COMMAND(100, OnCommandA)
ON_BN_CLICKED(200, OnClickedB)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
 public:
  afx_msg void OnCommandA2() { calls.push_back("derived A"); }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    calls.push_back("derived ctlcolor");
    ctlDC = pDC;
    ctlWnd = pWnd;
    ctlKind = nCtlColor;
    return reinterpret_cast<HBRUSH>(0xB0B);
  }
  afx_msg HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(0x1C0); }
  afx_msg void OnSetfocusEdit() { calls.push_back("derived setfocus"); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_COMMAND(100, OnCommandA2)
ON_WM_CTLCOLOR()
ON_WM_QUERYDRAGICON()
ON_EN_SETFOCUS(300, OnSetfocusEdit)
END_MESSAGE_MAP()

TEST(FwMessageMap, LookupGoesThroughTheBaseMapsThenToDefault) {
  CDerivedWnd wnd;
  // The derived map's entry hides the base's for the same command.
  wnd.WindowProc(WM_COMMAND, MAKEWPARAM(100, 0), 0);
  // Found in the base map only.
  wnd.WindowProc(WM_COMMAND, MAKEWPARAM(200, BN_CLICKED), reinterpret_cast<LPARAM>(FakeWindow(1)));
  wnd.WindowProc(WM_TIMER, 7, 0);
  // The notification code matters: EN_KILLFOCUS from 300 has no entry.
  wnd.WindowProc(WM_COMMAND, MAKEWPARAM(300, EN_SETFOCUS), reinterpret_cast<LPARAM>(FakeWindow(2)));
  wnd.WindowProc(WM_COMMAND, MAKEWPARAM(300, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(FakeWindow(2)));
  // In no map at all.
  LRESULT paint = wnd.WindowProc(WM_PAINT, 0, 0);

  std::vector<std::string> calls(wnd.calls.begin(), wnd.calls.end());
  EXPECT_EQ((std::vector<std::string>{"derived A", "base B", "base timer", "derived setfocus"}),
            calls);
  EXPECT_EQ(7u, wnd.timer);
  ASSERT_EQ(2u, wnd.defaults.size());  // the unhandled notification and WM_PAINT
  EXPECT_EQ(static_cast<UINT>(WM_COMMAND), wnd.defaults[0].message);
  EXPECT_EQ(MAKEWPARAM(300, EN_KILLFOCUS), wnd.defaults[0].wParam);
  EXPECT_EQ(static_cast<UINT>(WM_PAINT), wnd.defaults[1].message);
  EXPECT_EQ(0x5150, paint);
}

TEST(FwMessageMap, CommandRoutingOnATargetWithoutWindow) {
  CBaseWnd wnd;
  EXPECT_TRUE(wnd.OnCmdMsg(100, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(wnd.OnCmdMsg(200, BN_CLICKED, nullptr, nullptr));  // BN_CLICKED is code 0 too
  EXPECT_FALSE(wnd.OnCmdMsg(201, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(wnd.OnCmdMsg(100, EN_CHANGE, nullptr, nullptr));
  EXPECT_EQ(2u, wnd.calls.size());
}

TEST(FwMessageMap, CtlColorCoversEveryKindWithItsNumber) {
  CDerivedWnd wnd;
  HDC dc = reinterpret_cast<HDC>(0xDC0);
  HWND control = FakeWindow(3);
  for (UINT message = WM_CTLCOLORMSGBOX; message <= WM_CTLCOLORSTATIC; ++message) {
    wnd.calls.clear();
    LRESULT brush =
        wnd.WindowProc(message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    ASSERT_EQ(1u, wnd.calls.size()) << message;
    EXPECT_EQ(message - WM_CTLCOLORMSGBOX, wnd.ctlKind);
    EXPECT_EQ(0xB0B, brush);
    ASSERT_NE(nullptr, wnd.ctlDC);
    EXPECT_EQ(dc, wnd.ctlDC->m_hDC);
    ASSERT_NE(nullptr, wnd.ctlWnd);
    EXPECT_EQ(control, wnd.ctlWnd->m_hWnd);
  }
  EXPECT_EQ(CTLCOLOR_STATIC, static_cast<int>(wnd.ctlKind));
  // A malformed request, without a context or a control, still gives the handler objects.
  wnd.WindowProc(WM_CTLCOLOREDIT, 0, 0);
  ASSERT_NE(nullptr, wnd.ctlDC);
  EXPECT_EQ(nullptr, wnd.ctlDC->m_hDC);
  EXPECT_EQ(&wnd, wnd.ctlWnd);
  EXPECT_EQ(0x1C0, wnd.WindowProc(WM_QUERYDRAGICON, 0, 0));
  EXPECT_TRUE(wnd.defaults.empty());
}

TEST(FwMessageMap, DefaultProcessesTheCurrentMessageOfItsOwnNestingLevel) {
  CBaseWnd wnd;
  HWND hwnd = FakeWindow(4);
  ASSERT_TRUE(wnd.Attach(hwnd));
  EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(hwnd));
  EXPECT_EQ(&wnd, CWnd::FromHandle(hwnd));
  wnd.nestInTimer = true;
  CWnd::AfxWndProc(hwnd, WM_TIMER, 1, 0x1234);
  ASSERT_EQ(2u, wnd.defaults.size());
  EXPECT_EQ(static_cast<UINT>(WM_SYSCOMMAND), wnd.defaults[0].message);
  EXPECT_EQ(static_cast<WPARAM>(SC_CLOSE), wnd.defaults[0].wParam);
  EXPECT_EQ(77, wnd.defaults[0].lParam);
  EXPECT_EQ(static_cast<UINT>(WM_TIMER), wnd.defaults[1].message);
  EXPECT_EQ(1u, wnd.defaults[1].wParam);
  EXPECT_EQ(0x1234, wnd.defaults[1].lParam);
  EXPECT_EQ(static_cast<UINT>(SC_CLOSE), wnd.sysId);
  EXPECT_EQ(77, wnd.sysParam);
  // Outside any message, Default has nothing to process.
  wnd.defaults.clear();
  EXPECT_EQ(0, wnd.Default());
  EXPECT_TRUE(wnd.defaults.empty());
  EXPECT_EQ(hwnd, wnd.Detach());
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hwnd));
}

TEST(FwHandleMap, PermanentObjectsAreExclusiveAndTemporariesAreFreed) {
  HWND hwnd = FakeWindow(5);
  CBaseWnd first;
  CBaseWnd second;
  ASSERT_TRUE(first.Attach(hwnd));
  EXPECT_FALSE(second.Attach(hwnd));          // a window has one permanent object
  EXPECT_FALSE(first.Attach(FakeWindow(6)));  // and an object one window
  first.Detach();

  AfxFreeTempObjects(0);
  size_t before = tinctra::fw::TempObjectCount();
  CWnd* temp = CWnd::FromHandle(FakeWindow(7));
  ASSERT_NE(nullptr, temp);
  EXPECT_EQ(temp, CWnd::FromHandle(FakeWindow(7)));  // one object per handle
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(FakeWindow(7)));
  EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));
  unsigned long mark = AfxTempObjectMark();
  CDC::FromHandle(reinterpret_cast<HDC>(0xD1));
  CMenu::FromHandle(reinterpret_cast<HMENU>(0x3E));
  CBrush::FromHandle(reinterpret_cast<HBRUSH>(0xB1));
  EXPECT_EQ(before + 4, tinctra::fw::TempObjectCount());
  // A nested modal run frees only what was made during it.
  AfxFreeTempObjects(mark);
  EXPECT_EQ(before + 1, tinctra::fw::TempObjectCount());
  EXPECT_EQ(temp, CWnd::FromHandle(FakeWindow(7)));
  AfxFreeTempObjects(0);
  EXPECT_EQ(0u, tinctra::fw::TempObjectCount());
}

}  // namespace
