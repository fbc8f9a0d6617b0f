// The probe dialog in this process, on the test's X server: what OnInitDialog sets up,
// how OnCtlColor answers each kind of request, which system commands open the About
// box, the help context F1 asks for in it, that a double click on the probe icon starts
// nothing, the period a press asks of the sampling timer and that the release stops it,
// that a second press on the icon during a probe restarts the timer's period,
// and the live GDI objects through a whole long probe, counted at every sampling tick:
// they must not grow, however many times the swatch and the labels have been repainted
// with new brushes. Input comes from a
// child process (inprocess_driver) through XTest. A watchdog ends the test with a
// message when the driver or the dialog hangs, so that a hang fails fast.
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/api/extensions.h"
#include "probe/globals.h"
#include "probe/probe_dlg.h"

extern char** environ;

namespace {

int g_failures = 0;

#define CHECK(cond)                                                         \
  do {                                                                      \
    if (!(cond)) {                                                          \
      std::fprintf(stderr, "%s:%d: FAIL: %s\n", __FILE__, __LINE__, #cond); \
      ++g_failures;                                                         \
    }                                                                       \
  } while (0)

DWORD LiveGdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

// The dialog as the program runs it, with checks at its first message and a count of
// GDI objects whenever a tick arrives.
class CheckedDlg;
CheckedDlg* g_dlg = nullptr;

// The period of the sampling timer, which a press on the probe icon (re)starts.
constexpr DWORD kSamplePeriodMs = 100;

class CheckedDlg : public CProbeDlg {
 public:
  std::vector<DWORD> counts;
  int doubleClicks = 0;  // WM_LBUTTONDBLCLK on the probe icon
  int secondPresses = 0;

  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (!m_checked) {
      m_checked = true;
      CheckShown();
    }
    const bool onProbe = pMsg->hwnd == m_picProbe.m_hWnd;
    if (pMsg->message == WM_TIMER && pMsg->hwnd == m_hWnd) {
      counts.push_back(LiveGdiObjects());
      if (m_pressedAt) {
        // The press set the timer anew: a whole period passes before the next tick.
        const DWORD since = ::GetTickCount() - *m_pressedAt;
        if (since < kSamplePeriodMs)
          std::fprintf(stderr, "a tick %lu ms after a second press on the probe\n",
                       static_cast<unsigned long>(since));
        CHECK(since >= kSamplePeriodMs);
        m_pressedAt.reset();
      }
      // Now and then, halfway between two ticks, a second press on the icon, as when a
      // capture lost to another window leaves the probe running.
      if (g_bDragging == 1 && counts.size() % 8 == 4 && secondPresses < 3)
        ::SetTimer(nullptr, 0, kSamplePeriodMs / 2, PressProbeAgain);
    }
    if (pMsg->message == WM_LBUTTONDOWN && onProbe && g_bDragging == 1) {
      ++secondPresses;
      m_pressedAt = ::GetTickCount();  // before the dialog sets the timer
    }
    const int wasDragging = g_bDragging;
    const BOOL result = CProbeDlg::PreTranslateMessage(pMsg);
    UINT period = 0;
    if (pMsg->message == WM_LBUTTONDOWN && onProbe) {
      // The press asked the dialog's timer 1 for the sampling period.
      CHECK(tinctra::timer_period(m_hWnd, 1, &period));
      CHECK(period == kSamplePeriodMs);
    }
    if (pMsg->message == WM_LBUTTONUP && wasDragging == 1) {
      CHECK(g_bDragging == 0);
      CHECK(!tinctra::timer_period(m_hWnd, 1, &period));  // stopped
    }
    if (pMsg->message == WM_LBUTTONDBLCLK && onProbe) {
      // Only a press starts a probe: the quick second press of a double click does not.
      ++doubleClicks;
      CHECK(g_bDragging == 0);
    }
    return result;
  }

 protected:
  BOOL OnInitDialog() override {
    BOOL result = CProbeDlg::OnInitDialog();
    CHECK(result == TRUE);
    CheckInitialised();
    return result;
  }

 private:
  void CheckInitialised() {
    // The system menu ends with a separator and the About entry.
    HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
    CHECK(menu != nullptr);
    const int n = ::GetMenuItemCount(menu);
    CHECK(n >= 2);
    CHECK(::GetMenuState(menu, n - 2, MF_BYPOSITION) & MF_SEPARATOR);
    CHECK(::GetMenuItemID(menu, n - 1) == IDM_ABOUTBOX);
    char text[128] = "";
    ::GetMenuString(menu, n - 1, text, sizeof text, MF_BYPOSITION);
    CHECK(std::string(text) == "Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)...");
    // The icons, the cursor and the first brushes.
    CHECK(m_hIcon != nullptr);
    CHECK(reinterpret_cast<HICON>(SendMessage(WM_GETICON, ICON_BIG, 0)) == m_hIcon);
    CHECK(reinterpret_cast<HICON>(SendMessage(WM_GETICON, ICON_SMALL, 0)) == m_hIcon);
    CHECK(g_hProbeCursor != nullptr);
    CHECK(g_brSwatch.GetSafeHandle() != nullptr);
    CHECK(g_brLabel.GetSafeHandle() != nullptr);
    // The bars: 0 in a range of 0 to 255.
    for (CProgressCtrl* bar : {&m_progRed, &m_progGreen, &m_progBlue}) {
      CHECK(bar->SendMessage(PBM_GETRANGE, TRUE, 0) == 0);
      CHECK(bar->SendMessage(PBM_GETRANGE, FALSE, 0) == 255);
      CHECK(bar->SendMessage(PBM_GETPOS, 0, 0) == 0);
    }
  }

  void CheckShown() {
    CHECK(::GetFocus() == m_btnOk.m_hWnd);
    CHECK(g_nRadix == 10);
    CheckColourRequests();
    // The About command with its low four bits set still opens the About box; the next
    // command up does not. The driver closes the one box and sees no second one.
    PostMessage(WM_SYSCOMMAND, IDM_ABOUTBOX | 0x000F, 0);
    PostMessage(WM_SYSCOMMAND, IDM_ABOUTBOX + 0x0010, 0);
  }

  // Each kind of colour request, sent as the controls send them.
  void CheckColourRequests() {
    HDC dc = ::GetDC(m_hWnd);
    auto request = [&](UINT msg, CWnd& control) {
      ::SetBkColor(dc, RGB(1, 2, 3));
      return reinterpret_cast<HBRUSH>(
          SendMessage(msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control.m_hWnd)));
    };
    const DWORD before = LiveGdiObjects();
    // The swatch as an editable edit: a brush of the last reading (white at start),
    // held by g_brSwatch, and the same background colour.
    HBRUSH swatch = request(WM_CTLCOLOREDIT, m_editSwatch);
    CHECK(swatch == static_cast<HBRUSH>(g_brSwatch.GetSafeHandle()));
    CHECK(::GetBkColor(dc) == 0x00FFFFFF);
    // The labels, on their colours, all through g_brLabel.
    const struct {
      CStatic* label;
      COLORREF colour;
    } labels[] = {{&m_labelRed, RGB(255, 0, 0)},
                  {&m_labelGreen, RGB(0, 255, 0)},
                  {&m_labelBlue, RGB(0, 0, 255)}};
    for (const auto& l : labels) {
      HBRUSH b = request(WM_CTLCOLORSTATIC, *l.label);
      CHECK(b == static_cast<HBRUSH>(g_brLabel.GetSafeHandle()));
      CHECK(::GetBkColor(dc) == l.colour);
    }
    // Everything else takes the default: another edit asking as an edit, the swatch
    // asking as a static, the read-only edits, the buttons, the dialog itself.
    HBRUSH heldSwatch = static_cast<HBRUSH>(g_brSwatch.GetSafeHandle());
    HBRUSH heldLabel = static_cast<HBRUSH>(g_brLabel.GetSafeHandle());
    const struct {
      UINT msg;
      CWnd* control;
    } others[] = {{WM_CTLCOLOREDIT, &m_editColor},   {WM_CTLCOLORSTATIC, &m_editSwatch},
                  {WM_CTLCOLORSTATIC, &m_editColor}, {WM_CTLCOLORSTATIC, &m_editPosition},
                  {WM_CTLCOLORSTATIC, &m_picProbe},  {WM_CTLCOLORBTN, &m_btnRadix},
                  {WM_CTLCOLORBTN, &m_btnOk},        {WM_CTLCOLORDLG, this}};
    for (const auto& o : others) {
      HBRUSH b = request(o.msg, *o.control);
      CHECK(b != heldSwatch && b != heldLabel);
    }
    CHECK(g_brSwatch.GetSafeHandle() == heldSwatch);
    CHECK(g_brLabel.GetSafeHandle() == heldLabel);
    // A hundred more requests replace the brushes without keeping any.
    for (int i = 0; i < 100; ++i) {
      request(WM_CTLCOLOREDIT, m_editSwatch);
      request(WM_CTLCOLORSTATIC, m_labelGreen);
    }
    CHECK(LiveGdiObjects() == before);
    ::ReleaseDC(m_hWnd, dc);
  }

  static void CALLBACK PressProbeAgain(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    if (g_dlg && g_bDragging == 1)
      g_dlg->m_picProbe.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  }

  bool m_checked = false;
  std::optional<DWORD> m_pressedAt;
};

// Reaps the driver and watches for hangs: a driver still running after kDriverLimit is
// killed, and a dialog still up kDialogLimit after the driver ended (it ends the dialog
// with Escape whatever failed) ends the test. Both print why and exit non-zero.
class Watchdog {
 public:
  static constexpr auto kDriverLimit = std::chrono::seconds(240);
  static constexpr auto kDialogLimit = std::chrono::seconds(60);

  explicit Watchdog(pid_t driver) : m_driver(driver), m_thread([this] { Run(); }) {}
  // Called once the dialog has ended; returns the driver's wait status.
  int DialogEnded() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_dialogEnded = true;
    }
    m_changed.notify_all();
    m_thread.join();
    return m_status;
  }

 private:
  void Run() {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      pid_t r = waitpid(m_driver, &m_status, WNOHANG);
      if (r == m_driver || r < 0) break;
      if (std::chrono::steady_clock::now() - start > kDriverLimit) {
        kill(m_driver, SIGKILL);
        waitpid(m_driver, &m_status, 0);
        Fail("the driver was still running after " + std::to_string(kDriverLimit.count()) +
             " s; killed it");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, kDialogLimit, [this] { return m_dialogEnded; })) {
      Fail("the dialog was still up " + std::to_string(kDialogLimit.count()) +
           " s after the driver ended (driver wait status " + std::to_string(m_status) + ")");
    }
  }
  [[noreturn]] static void Fail(const std::string& why) {
    std::fprintf(stderr, "watchdog: %s\nFAILED\n", why.c_str());
    std::fflush(stderr);
    _exit(1);
  }

  pid_t m_driver;
  int m_status = 0;
  bool m_dialogEnded = false;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::thread m_thread;
};

// F1 runs the framework's help command, as in the program's own application.
class InProcessTestApp : public CWinApp {
 public:
  InProcessTestApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(InProcessTestApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

InProcessTestApp theTestApp __attribute__((init_priority(TINCTRA_INIT_APP)));

BOOL InProcessTestApp::InitInstance() {
  std::string driver = INPROCESS_DRIVER, wintext = WINTEXT_BINARY;
  // The system calls the driver finds this process asleep in once it is idle.
#ifdef SYS_poll
  std::string sys_poll = std::to_string(SYS_poll);
#else
  std::string sys_poll = "-1";
#endif
  std::string sys_ppoll = std::to_string(SYS_ppoll);
  char* argv[] = {driver.data(), wintext.data(), sys_poll.data(), sys_ppoll.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }

  Watchdog watchdog(pid);
  CheckedDlg dlg;
  g_dlg = &dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  g_dlg = nullptr;

  int status = watchdog.DialogEnded();
  CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const auto& c = dlg.counts;
  std::fprintf(stderr, "%zu ticks; live GDI objects at each:", c.size());
  for (DWORD n : c) std::fprintf(stderr, " %lu", static_cast<unsigned long>(n));
  std::fprintf(stderr, "\n");
  const size_t kWarmUp = 3;
  CHECK(c.size() >= 40);
  for (size_t i = kWarmUp; i < c.size(); ++i) {
    if (c[i] > c[kWarmUp]) {
      std::fprintf(stderr, "tick %zu holds %lu objects, tick %zu held %lu\n", i,
                   static_cast<unsigned long>(c[i]), kWarmUp,
                   static_cast<unsigned long>(c[kWarmUp]));
      CHECK(c[i] <= c[kWarmUp]);
      break;
    }
  }
  // The driver pressed F1 once, in the About box: its help context is 0x20000 plus its
  // template number, in the help file named after the executable.
  tinctra::HelpRequest help;
  CHECK(tinctra::last_help_request(&help));
  CHECK(help.count == 1);
  CHECK(help.command == HELP_CONTEXT);
  if (help.data != 0x20064)
    std::fprintf(stderr, "F1 in the About box asked for help context 0x%lx\n",
                 static_cast<unsigned long>(help.data));
  CHECK(help.data == 0x20064);
  CHECK(help.file.size() > 4 && help.file.compare(help.file.size() - 4, 4, ".HLP") == 0);
  // The driver's double click on the icon came as WM_LBUTTONDBLCLK (the class has
  // CS_DBLCLKS), and the second presses during the probe were made.
  WNDCLASS staticClass{};
  CHECK(::GetClassInfo(nullptr, "Static", &staticClass));
  CHECK(staticClass.style & CS_DBLCLKS);
  CHECK(dlg.doubleClicks >= 1);
  if (dlg.secondPresses != 3) std::fprintf(stderr, "%d second presses\n", dlg.secondPresses);
  CHECK(dlg.secondPresses == 3);
  // Between requests each brush object holds exactly one brush.
  CHECK(g_brSwatch.GetSafeHandle() != nullptr);
  CHECK(g_brLabel.GetSafeHandle() != nullptr);
  std::fprintf(stderr, g_failures ? "FAILED\n" : "PASSED\n");
  std::fflush(stderr);
  std::exit(g_failures ? 1 : 0);
}

}  // namespace
