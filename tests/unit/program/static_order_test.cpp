// The program's static objects: the application object, then the swatch brush, then
// the label brush, and their destruction in reverse after main, each brush deleting the
// brush it still holds. Observers ranked between them record what they find. A brush
// object's constructor does nothing but zero its handle, so the compiler builds the
// brushes at compile time (constant initialisation); what the ranks decide then is the
// order of the destructors, which is what the observers check after main. The test
// passes only when the last observer reports "destruction order checked".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "app/probe_app.h"
#include "probe/globals.h"

namespace {

// Static storage is zeroed before any constructor runs, and a constructed brush object
// (a polymorphic object) holds its virtual table pointer: that tells a built object from
// one whose constructor has not run yet.
bool Built(const void* object) {
  void* first = nullptr;
  std::memcpy(&first, object, sizeof first);
  return first != nullptr;
}

DWORD LiveGdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

struct Seen {
  bool app = false, swatch = false, label = false;
};
Seen g_seen[3];
DWORD g_liveBeforeLabel = 0;

void Fail(const char* what) {
  std::fprintf(stderr, "static order: %s\n", what);
  std::fflush(stderr);
  _exit(1);
}

// rank 0 runs right after theApp, 1 after g_brSwatch, 2 after g_brLabel; their
// destructors run in reverse, each just before the object ranked below it.
struct Observer {
  int rank;
  explicit Observer(int r) : rank(r) {
    g_seen[rank] = {AfxGetApp() == &theApp, Built(&g_brSwatch), Built(&g_brLabel)};
  }
  ~Observer() {
    switch (rank) {
      case 2:  // before g_brLabel goes: give both brush objects a brush to delete
        g_brSwatch.Attach(CreateSolidBrush(RGB(1, 2, 3)));
        g_brLabel.Attach(CreateSolidBrush(RGB(4, 5, 6)));
        if (!g_brSwatch.GetSafeHandle() || !g_brLabel.GetSafeHandle()) Fail("no brushes");
        g_liveBeforeLabel = LiveGdiObjects();
        break;
      case 1:  // g_brLabel is gone and has deleted its brush; g_brSwatch is not
        if (LiveGdiObjects() != g_liveBeforeLabel - 1) Fail("the label brush was not freed first");
        if (!g_brSwatch.GetSafeHandle()) Fail("the swatch brush went before the label brush");
        break;
      case 0:  // both brushes deleted, the application object still registered
        if (LiveGdiObjects() != g_liveBeforeLabel - 2) Fail("the swatch brush was not freed");
        if (AfxGetApp() != &theApp) Fail("the application went before the brushes");
        std::fprintf(stderr, "destruction order checked\n");
        break;
    }
  }
};

Observer g_afterApp __attribute__((init_priority(TINCTRA_INIT_APP + 1))) (0);
Observer g_afterSwatch __attribute__((init_priority(TINCTRA_INIT_SWATCH_BRUSH + 1))) (1);
Observer g_afterLabel __attribute__((init_priority(TINCTRA_INIT_LABEL_BRUSH + 1))) (2);

TEST(ProgStaticOrder, AppThenSwatchBrushThenLabelBrush) {
  // Right after the application object it is the registered application, and no later
  // than their own ranks both brush objects are built.
  EXPECT_TRUE(g_seen[0].app);
  EXPECT_TRUE(g_seen[1].app && g_seen[1].swatch);
  EXPECT_TRUE(g_seen[2].app && g_seen[2].swatch && g_seen[2].label);
  // Each brush object starts empty.
  EXPECT_EQ(g_brSwatch.GetSafeHandle(), nullptr);
  EXPECT_EQ(g_brLabel.GetSafeHandle(), nullptr);
  // The start values of the shared state.
  EXPECT_EQ(g_crSample, 0x00FFFFFFu);
  EXPECT_EQ(g_nRadix, 10);
  EXPECT_EQ(g_bDragging, 0);
}

}  // namespace
