// The probe dialog in this process, on the test's X server, through faults and a long
// probe. The dialog runs modally as the program runs it; once it is shown, the test
// takes over from its pre-translation with a pump of its own (the framework's, message
// for message) and real input through XTest from a second connection.
//
//   SOAK_CASE=long     (default) 10,000 sampling ticks, sent back to back as WM_TIMER
//                      messages with every repaint they cause, over windows of known
//                      colours, the desktop, a title bar and the dialog itself: the X
//                      server's resource count for our client (XRes) and our GDI
//                      object count (GetGuiResources) must end where they began.
//                      With SOAK_LONG=1 the ticks come from the real 100 ms timer.
//   SOAK_CASE=capture  another of our windows takes the mouse capture mid-probe: the
//                      ticks go on, also past a release that reaches the other window,
//                      until a left-button release reaches the dialog.
// SOAK_TICKS=N sets another number of ticks. SOAK_REPORT=FILE writes the long run's figures
// (resident size, counts) for bench/run.
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "platform/api/extensions.h"
#include "platform/x11/x11_connection.h"
#include "probe/globals.h"
#include "probe/probe_dlg.h"
#include "support/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
int g_failures = 0;

#define CHECK(cond, ...)                                                    \
  do {                                                                      \
    if (!(cond)) {                                                          \
      std::fprintf(stderr, "%s:%d: FAIL: %s: ", __FILE__, __LINE__, #cond); \
      std::fprintf(stderr, __VA_ARGS__);                                    \
      std::fprintf(stderr, "\n");                                           \
      ++g_failures;                                                         \
    }                                                                       \
  } while (0)

long ResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The test's own connection (input, windows of known colours), and XRes.
struct Outside {
  support::Screen screen;
  Display* dpy = screen.dpy();

  void Move(int x, int y) { screen.Move(x, y); }
  void Button(bool down) { down ? screen.Press(1) : screen.Release(1); }
  Window Solid(int x, int y, int w, int h, unsigned long rgb) {
    return screen.SolidWindow(x, y, w, h, rgb);
  }
  Window Active() { return screen.ActiveWindow(); }
  // Every resource the server holds for the client owning `xid`, all types together.
  long Resources(XID xid) {
    int n = 0;
    XResType* types = nullptr;
    if (!XResQueryClientResources(dpy, xid, &n, &types)) return -1;
    long total = 0;
    for (int i = 0; i < n; ++i) total += types[i].count;
    XFree(types);
    return total;
  }
};

class SoakDlg : public CProbeDlg {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (!m_started) {
      m_started = true;
      m_tempMark = AfxTempObjectMark();
      std::string which = std::getenv("SOAK_CASE") ? std::getenv("SOAK_CASE") : "long";
      if (which == "capture") {
        CaptureTaken();
      } else {
        LongProbe();
      }
      EndDialog(IDOK);
      return TRUE;
    }
    return CProbeDlg::PreTranslateMessage(pMsg);
  }

 protected:
  BOOL OnInitDialog() override {
    BOOL result = CProbeDlg::OnInitDialog();
    ::PostMessage(m_hWnd, WM_NULL, 0, 0);  // a first queued message to start from
    return result;
  }

 private:
  // One round of the framework's modal loop for every message waiting, then its idle
  // time: the temporary objects made since the soak began are freed, as the modal loop
  // frees those of its run whenever its queue is empty.
  void PumpPending() {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!AfxGetApp()->PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
    }
    AfxFreeTempObjects(m_tempMark);
  }
  // Pumps, waiting for messages, for `ms` milliseconds.
  void PumpFor(int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      PumpPending();
      usleep(2000);
    }
  }
  // Deadlines are generous: they only matter when something is wrong, and a full
  // parallel suite on a small machine is slow.
  bool PumpUntil(const std::function<bool()>& done, int ms = 15000) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      PumpPending();
      if (done()) return true;
      usleep(2000);
    }
    return done();
  }
  std::string Text(CWnd& control) {
    char buffer[256] = "";
    ::GetWindowText(control.m_hWnd, buffer, sizeof buffer);
    return buffer;
  }
  POINT Centre(CWnd& control) {
    RECT r;
    ::GetClientRect(control.m_hWnd, &r);
    POINT p{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
    ::ClientToScreen(control.m_hWnd, &p);
    return p;
  }
  std::string Position(int x, int y) { return std::to_string(x) + " x " + std::to_string(y); }
  // The dialog starts the test at its first message, before the window manager has
  // framed and activated it: input goes in once it has, and the dialog has the focus.
  void WaitShown() {
    const Window xid = tinctra::native_window(m_hWnd);
    CHECK(PumpUntil(
              [&] {
                return ::IsWindowVisible(m_hWnd) && ::GetForegroundWindow() == m_hWnd &&
                       ::GetFocus() != nullptr && m_out.Active() == xid;
              },
              30000),
          "the dialog was not shown and activated");
  }
  void StartProbe() {
    WaitShown();
    POINT p = Centre(m_picProbe);
    m_out.Move(p.x, p.y);
    PumpFor(50);
    m_out.Button(true);
    PumpFor(50);
  }

  void CaptureTaken() {
    CHECK(m_out.dpy != nullptr, "no display");
    m_out.Solid(1300, 200, 100, 100, 0x123456);
    StartProbe();
    m_out.Move(1350, 250);
    CHECK(PumpUntil([&] { return Text(m_editColor) == " 18 :  52 :  86"; }),
          "no reading over the patch: \"%s\"", Text(m_editColor).c_str());
    CHECK(::GetCapture() == m_hWnd, "the dialog does not hold the capture");

    // Another of our windows takes the capture.
    WNDCLASS wc{};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = "SoakCaptor";
    ::RegisterClass(&wc);
    HWND other = ::CreateWindowEx(0, "SoakCaptor", "captor", WS_POPUP | WS_VISIBLE, 100, 800, 80,
                                  80, nullptr, nullptr, wc.hInstance, nullptr);
    PumpFor(100);
    ::SetCapture(other);
    CHECK(::GetCapture() == other, "the other window did not get the capture");
    m_out.Move(1321, 222);
    CHECK(PumpUntil([&] { return Text(m_editPosition) == Position(1321, 222); }),
          "the ticks stopped when the capture was taken: \"%s\"", Text(m_editPosition).c_str());
    // The release goes to the captor, not to the dialog: the probe goes on.
    m_out.Button(false);
    PumpFor(150);
    m_out.Move(1333, 244);
    CHECK(PumpUntil([&] { return Text(m_editPosition) == Position(1333, 244); }),
          "the ticks stopped at a release the dialog never saw: \"%s\"",
          Text(m_editPosition).c_str());
    // A click on the dialog itself ends it.
    ::ReleaseCapture();
    POINT ok = Centre(m_editColor);  // a read-only edit: clicking it does nothing else
    m_out.Move(ok.x, ok.y);
    PumpFor(100);
    m_out.Button(true);
    PumpFor(50);
    m_out.Button(false);
    PumpFor(300);
    m_out.Move(1340, 260);
    // Two ticks of a timer of the same period, set after the move: a probe's timer still
    // running would have ticked there in between.
    static int sentinel_ticks;
    sentinel_ticks = 0;
    ::SetTimer(other, 77, 100, [](HWND, UINT, UINT_PTR, DWORD) { ++sentinel_ticks; });
    CHECK(PumpUntil([&] { return sentinel_ticks >= 2; }), "no tick of the sentinel timer");
    ::KillTimer(other, 77);
    CHECK(Text(m_editPosition) != Position(1340, 260),
          "the probe outlived the release on the dialog");
    CHECK(::GetCapture() != m_hWnd, "the dialog kept the capture");
    ::DestroyWindow(other);
  }

  void LongProbe() {
    CHECK(m_out.dpy != nullptr, "no display");
    const bool real_timer = std::getenv("SOAK_LONG") && std::strcmp(std::getenv("SOAK_LONG"), "0");
    const int ticks = std::getenv("SOAK_TICKS") ? std::atoi(std::getenv("SOAK_TICKS")) : 10000;
    m_out.Solid(1200, 200, 100, 100, 0xff0010);
    m_out.Solid(1300, 200, 100, 100, 0x123456);
    RECT dlg;
    ::GetWindowRect(m_hWnd, &dlg);
    POINT swatch = Centre(m_editSwatch);
    // Stops: two colours, the desktop, this dialog's title bar (no colour to read)
    // and its own swatch (repainted by every tick).
    const POINT stops[] = {
        {1250, 250}, {1350, 250}, {700, 900}, {(dlg.left + dlg.right) / 2, dlg.top + 8}, swatch};
    StartProbe();
    XID ours = XAllocID(x11::display());  // any id of our client's range names it to XRes

    auto run = [&](int from, int to) {
      for (int i = from; i < to; ++i) {
        if (i % 50 == 0) {
          const POINT& p = stops[(i / 50) % 5];
          m_out.Move(p.x, p.y);
        }
        if (real_timer) {
          MSG msg;
          while (::GetMessage(&msg, nullptr, 0, 0) > 0) {
            bool tick = msg.message == WM_TIMER;
            AfxFreeTempObjects(m_tempMark);
            if (!AfxGetApp()->PreTranslateMessage(&msg)) {
              ::TranslateMessage(&msg);
              ::DispatchMessage(&msg);
            }
            if (tick) break;
          }
        } else {
          SendMessage(WM_TIMER, 1, 0);
        }
        PumpPending();  // the repaints the tick caused, through the colour requests
      }
    };
    const int warm = 500;  // every stop visited several times: caches and fonts settled
    run(0, warm);
    long res0 = m_out.Resources(ours);
    DWORD gdi0 = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    DWORD user0 = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    long rss0 = ResidentKb();
    auto t0 = Clock::now();
    run(warm, warm + ticks);
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    long res1 = m_out.Resources(ours);
    DWORD gdi1 = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    DWORD user1 = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    long rss1 = ResidentKb();
    std::fprintf(stderr,
                 "%d ticks in %.1f s: X resources %ld -> %ld, GDI objects %lu -> %lu, USER "
                 "objects %lu -> %lu, resident %ld -> %ld kB\n",
                 ticks, seconds, res0, res1, static_cast<unsigned long>(gdi0),
                 static_cast<unsigned long>(gdi1), static_cast<unsigned long>(user0),
                 static_cast<unsigned long>(user1), rss0, rss1);
    CHECK(res0 > 0, "XRes gave no count");
    CHECK(res1 == res0, "the X server holds %ld resources for us, %ld before", res1, res0);
    CHECK(gdi1 == gdi0, "%lu GDI objects live, %lu before", static_cast<unsigned long>(gdi1),
          static_cast<unsigned long>(gdi0));
    CHECK(user1 == user0, "%lu USER objects live, %lu before", static_cast<unsigned long>(user1),
          static_cast<unsigned long>(user0));
    CHECK(g_brSwatch.GetSafeHandle() != nullptr && g_brLabel.GetSafeHandle() != nullptr,
          "a brush object holds no brush");
    // Still reading correctly at the end.
    m_out.Move(1350, 250);
    SendMessage(WM_TIMER, 1, 0);
    PumpPending();
    CHECK(Text(m_editColor) == " 18 :  52 :  86" || Text(m_editColor) == "123456",
          "the last reading is \"%s\"", Text(m_editColor).c_str());
    m_out.Button(false);
    PumpFor(100);
    if (const char* report = std::getenv("SOAK_REPORT")) {
      std::ofstream out(report);
      out << "ticks " << ticks << "\nseconds " << seconds << "\nrss_before_kb " << rss0
          << "\nrss_after_kb " << rss1 << "\nx_resources_before " << res0 << "\nx_resources_after "
          << res1 << "\ngdi_objects_before " << gdi0 << "\ngdi_objects_after " << gdi1 << "\n";
    }
  }

  bool m_started = false;
  unsigned long m_tempMark = 0;
  Outside m_out;
};

class SoakApp : public CWinApp {
 public:
  SoakApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override {
    alarm(std::getenv("SOAK_LONG") ? 3600 : 600);  // never hang the suite
    SoakDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    std::fprintf(stderr, g_failures ? "FAILED\n" : "PASSED\n");
    std::fflush(stderr);
    std::exit(g_failures ? 1 : 0);
  }
};

SoakApp theSoakApp __attribute__((init_priority(TINCTRA_INIT_APP)));

}  // namespace
