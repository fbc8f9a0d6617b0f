// The program's static objects in the Windows build, where mingw's GCC orders them by
// their init_priority ranks: the application object, then the swatch brush, then the
// label brush, destroyed in reverse after main, each brush deleting the brush it holds.
// Observers ranked between them record what they find; the test passes only when the
// last observer prints "destruction order checked". Run under Wine by
// scripts/test-windows.sh.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/probe_app.h"
#include "probe/globals.h"

namespace {

// Static storage is zeroed before any constructor runs, and a constructed brush object
// (a polymorphic object) holds its virtual table pointer.
bool Built(const void* object) {
  void* first = nullptr;
  std::memcpy(&first, object, sizeof first);
  return first != nullptr;
}

struct Seen {
  bool app = false, swatch = false, label = false;
};
Seen g_seen[3];
HGDIOBJ g_swatch = nullptr, g_label = nullptr;

void Fail(const char* what) {
  std::fprintf(stderr, "static order: %s\n", what);
  std::fflush(stderr);
  _exit(1);
}

// A deleted brush is no GDI object any more.
bool Alive(HGDIOBJ brush) { return GetObjectType(brush) == OBJ_BRUSH; }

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
        g_swatch = g_brSwatch.GetSafeHandle();
        g_label = g_brLabel.GetSafeHandle();
        if (!Alive(g_swatch) || !Alive(g_label)) Fail("no brushes");
        break;
      case 1:  // g_brLabel is gone and has deleted its brush; g_brSwatch is not
        if (Alive(g_label)) Fail("the label brush was not freed first");
        if (!Alive(g_swatch)) Fail("the swatch brush went before the label brush");
        break;
      case 0:  // both brushes deleted, the application object still registered
        if (Alive(g_swatch)) Fail("the swatch brush was not freed");
        if (AfxGetApp() != &theApp) Fail("the application went before the brushes");
        std::fprintf(stderr, "destruction order checked\n");
        break;
    }
  }
};

Observer g_afterApp __attribute__((init_priority(TINCTRA_INIT_APP + 1))) (0);
Observer g_afterSwatch __attribute__((init_priority(TINCTRA_INIT_SWATCH_BRUSH + 1))) (1);
Observer g_afterLabel __attribute__((init_priority(TINCTRA_INIT_LABEL_BRUSH + 1))) (2);

}  // namespace

int main() {
  if (!g_seen[0].app) Fail("the application object was not first");
  if (!(g_seen[1].app && g_seen[1].swatch)) Fail("the swatch brush was not built second");
  if (!(g_seen[2].app && g_seen[2].swatch && g_seen[2].label)) Fail("the label brush was late");
  if (g_brSwatch.GetSafeHandle() != nullptr || g_brLabel.GetSafeHandle() != nullptr) {
    Fail("a brush object did not start empty");
  }
  return 0;
}
