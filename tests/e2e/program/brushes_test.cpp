// The probe dialog in this process, on the test's X server, through a whole long probe:
// the live GDI objects, counted at every sampling tick, must not grow, however many
// times the swatch and the labels have been repainted with new brushes. The probe is
// driven from a child process (brushes_driver) with XTest.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "probe/globals.h"
#include "probe/probe_dlg.h"

extern char** environ;

namespace {

// The dialog as the program runs it, counting GDI objects whenever a tick arrives.
class CountingDlg : public CProbeDlg {
 public:
  std::vector<DWORD> counts;

  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_TIMER) {
      counts.push_back(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    }
    return CProbeDlg::PreTranslateMessage(pMsg);
  }
};

class BrushesTestApp : public CWinApp {
 public:
  BrushesTestApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override;
};

BrushesTestApp theTestApp __attribute__((init_priority(TINCTRA_INIT_APP)));

BOOL BrushesTestApp::InitInstance() {
  std::string driver = BRUSHES_DRIVER, wintext = WINTEXT_BINARY;
  char* argv[] = {driver.data(), wintext.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }

  CountingDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  int status = 0;
  waitpid(pid, &status, 0);
  bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) std::fprintf(stderr, "the driver failed\n");

  const auto& c = dlg.counts;
  std::fprintf(stderr, "%zu ticks; live GDI objects at each:", c.size());
  for (DWORD n : c) std::fprintf(stderr, " %lu", static_cast<unsigned long>(n));
  std::fprintf(stderr, "\n");
  const size_t kWarmUp = 3;
  if (c.size() < 40) {
    std::fprintf(stderr, "FAIL: too few ticks for a long probe\n");
    ok = false;
  } else {
    for (size_t i = kWarmUp; i < c.size(); ++i) {
      if (c[i] > c[kWarmUp]) {
        std::fprintf(stderr, "FAIL: tick %zu holds %lu objects, tick %zu held %lu\n", i,
                     static_cast<unsigned long>(c[i]), kWarmUp,
                     static_cast<unsigned long>(c[kWarmUp]));
        ok = false;
        break;
      }
    }
  }
  // Between requests each brush object holds exactly one brush.
  if (!g_brSwatch.GetSafeHandle() || !g_brLabel.GetSafeHandle()) {
    std::fprintf(stderr, "FAIL: a brush object holds no brush\n");
    ok = false;
  }
  std::fprintf(stderr, ok ? "PASS\n" : "FAIL\n");
  std::fflush(stderr);
  std::exit(ok ? 0 : 1);
}

}  // namespace
