// A storm of keyboard-mapping changes: another client changes a key's symbols as fast
// as the server takes it, and every client gets a MappingNotify for each change. The
// dialog must keep answering pings within a second and keep reading colours during a
// probe, and afterwards a key must do what its last mapping says.
#include <atomic>
#include <thread>

#include "hostile.h"
// After the test's header: Xlib's macros would spoil gtest's.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace hostile {
namespace {

// A keycode that no key uses, or 0.
int SpareKeycode(Display* d) {
  int min = 0, max = 0, per = 0;
  XDisplayKeycodes(d, &min, &max);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
  int spare = 0;
  for (int k = max; k >= min && !spare; --k) {
    bool empty = true;
    for (int i = 0; i < per; ++i) empty = empty && map[(k - min) * per + i] == NoSymbol;
    if (empty) spare = k;
  }
  XFree(map);
  return spare;
}

// Changes `keycode` between two symbols on a connection and a thread of its own until
// it goes, each time writing the whole map again as keyboard tools do (so that each
// change names every keycode), and waiting for the server now and then so that its
// requests do not pile up in its own buffers.
class KeymapStorm {
 public:
  explicit KeymapStorm(int keycode) : keycode_(keycode) {
    thread_ = std::thread([this] {
      Display* d = XOpenDisplay(nullptr);
      if (!d) return;
      int min = 0, max = 0, per = 0;
      XDisplayKeycodes(d, &min, &max);
      KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
      const KeySym syms[] = {XK_F20, XK_F21};
      for (unsigned long i = 0; !stop_; ++i) {
        map[(keycode_ - min) * per] = syms[i % 2];
        XChangeKeyboardMapping(d, min, per, map, max - min + 1);
        if (i % 64 == 63) XSync(d, False);
        changes_ = i + 1;
      }
      XSync(d, False);
      XFree(map);
      XCloseDisplay(d);
    });
  }
  ~KeymapStorm() {
    stop_ = true;
    thread_.join();
  }
  unsigned long changes() const { return changes_; }

 private:
  int keycode_;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned long> changes_{0};
  std::thread thread_;
};

using KeymapTest = HostileTest;

TEST_F(KeymapTest, MappingStormDuringAProbe) {
  ASSERT_TRUE(Start());
  Tinctra& t = tinctra();
  const int spare = SpareKeycode(dpy());
  ASSERT_NE(spare, 0);
  // A key first: Xlib then keeps the keyboard's description, which each refresh reads.
  screen_.Key("Shift_L");
  t.StartProbe();
  screen_.Move(patches_->cx(0), patches_->cy());
  ASSERT_TRUE(t.WaitText(wintext::kIdColor, kPatchDecimal[0]));
  {
    Pinger pinger(t.dialog());
    KeymapStorm storm(spare);
    std::this_thread::sleep_for(500ms);  // a backlog would build by now
    for (int i = 1; i <= 4; ++i) {
      SCOPED_TRACE(i);
      const auto took = pinger.Ping(5s);
      EXPECT_TRUE(took && *took < 1s)
          << "a ping answered after "
          << (took ? std::chrono::duration_cast<std::chrono::milliseconds>(*took).count() : -1)
          << " ms";
      screen_.Move(patches_->cx(i % 2), patches_->cy());
      EXPECT_TRUE(t.WaitText(wintext::kIdColor, kPatchDecimal[i % 2], 5s))
          << "the readings stopped";
    }
    EXPECT_GT(storm.changes(), 500u) << "no storm";
  }
  screen_.Release(1);
  // Asleep once more: every change is taken. (No probe by a click here: the window
  // manager, which refreshes its key bindings for each change, may take minutes to
  // catch up, and a click on a managed window waits for it.)
  ASSERT_TRUE(t.WaitIdle());

  // The spare key made Escape after the storm: it ends the dialog.
  KeySym escape = XK_Escape;
  XChangeKeyboardMapping(dpy(), spare, 1, &escape, 1);
  XSync(dpy(), False);
  ASSERT_TRUE(t.WaitIdle());
  XTestFakeKeyEvent(dpy(), static_cast<unsigned>(spare), True, CurrentTime);
  XTestFakeKeyEvent(dpy(), static_cast<unsigned>(spare), False, CurrentTime);
  XSync(dpy(), False);
  EXPECT_TRUE(t.WaitExit(5s)) << "the remapped key did not end the dialog";
  KeySym none = NoSymbol;
  XChangeKeyboardMapping(dpy(), spare, 1, &none, 1);
  XSync(dpy(), False);
}

}  // namespace
}  // namespace hostile
