// Real input through XTest: hit testing down to the deepest child (with transparent
// and disabled children passing the point on), double-clicks only for CS_DBLCLKS,
// capture delivering the release over another program, keys and characters to the
// focus with the X focus on the focused control, the cursor.
#include <gtest/gtest.h>
// X after gtest: Xlib's macros clash with gtest's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <unistd.h>

#include <algorithm>

#include "harness.h"
#include "platform/api/extensions.h"

using namespace coretest;

namespace {

struct Screen {
  POINT off = primary_origin();
  // Root coordinates of a screen point.
  int rx(int x) const { return x + off.x; }
  int ry(int y) const { return y + off.y; }
};

std::vector<Seen> mouse_messages(HWND h) {
  std::vector<Seen> out;
  for (const Seen& s : seen()) {
    if (s.hwnd == h && s.message >= WM_LBUTTONDOWN && s.message <= WM_MBUTTONDBLCLK)
      out.push_back(s);
  }
  return out;
}

TEST(CoreInput, PressesGoToTheDeepestChildPastTransparentAndDisabledOnes) {
  Screen s;
  HWND top = make_top_level(RECT{200, 200, 500, 400});
  HWND plain = make_child(top, 1, RECT{10, 10, 110, 60});
  HWND inner = make_child(plain, 2, RECT{50, 20, 90, 40});
  HWND transparent = make_child(top, 3, RECT{120, 10, 220, 60});
  HWND disabled = make_child(top, 4, RECT{10, 100, 110, 150});
  EnableWindow(disabled, FALSE);
  g_hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (h != transparent || m != WM_NCHITTEST) return false;
    *r = HTTRANSPARENT;
    return true;
  };
  pump_for(100);
  struct Case {
    int x, y;  // in top's client area
    HWND want;
    int cx, cy;  // the client coordinates the target gets
  } cases[] = {
      {20, 20, plain, 10, 10}, {65, 35, inner, 5, 5},     {150, 30, top, 150, 30},
      {30, 120, top, 30, 120}, {250, 150, top, 250, 150},
  };
  for (const Case& c : cases) {
    clear_seen();
    click(s.rx(200 + c.x), s.ry(200 + c.y));
    pump_until([&] { return mouse_messages(c.want).size() >= 2; }, 3000);
    auto got = mouse_messages(c.want);
    ASSERT_EQ(got.size(), 2u) << c.x << "," << c.y;
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(got[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), c.cx);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), c.cy);
    EXPECT_EQ(got[1].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(got[1].wParam & MK_LBUTTON, 0u);
    EXPECT_TRUE(mouse_messages(transparent).empty());
    EXPECT_TRUE(mouse_messages(disabled).empty());
  }
  g_hook = nullptr;
  DestroyWindow(top);
}

TEST(CoreInput, DoubleClickOnlyForClassesThatAskForIt) {
  Screen s;
  HWND top = make_top_level(RECT{200, 200, 500, 400});
  HWND dbl = make_child(top, 1, RECT{10, 10, 110, 60}, "CoreRecorderDbl");
  HWND plain = make_child(top, 2, RECT{150, 10, 250, 60});
  pump_for(100);
  auto messages = [](HWND h) {
    std::vector<UINT> v;
    for (const Seen& x : mouse_messages(h)) v.push_back(x.message);
    return v;
  };
  // Each click goes in once the one before has arrived: openbox, which holds a click on
  // a client until it has handled it, drops one that comes before it has (seen with any
  // X client under load). The X timestamps stay close: the clicks are still quick.
  auto clicks = [&](int n, int x, int y, HWND h) {
    for (int i = 0; i < n; ++i) {
      size_t had = messages(h).size();
      click(s.rx(x), s.ry(y));
      pump_until([&] { return messages(h).size() >= had + 2; }, 10000);
    }
  };
  clear_seen();
  clicks(3, 250, 230, dbl);
  EXPECT_EQ(messages(dbl), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                              WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  clear_seen();
  clicks(2, 400, 230, plain);
  EXPECT_EQ(messages(plain),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // Two quick clicks far apart are two single clicks.
  clear_seen();
  clicks(1, 215, 215, dbl);
  clicks(1, 300, 255, dbl);
  EXPECT_EQ(messages(dbl).size(), 4u);
  auto far = messages(dbl);
  EXPECT_EQ(std::count(far.begin(), far.end(), static_cast<UINT>(WM_LBUTTONDBLCLK)), 0);
  DestroyWindow(top);
}

TEST(CoreInput, CaptureDeliversTheReleaseOverAnotherProgram) {
  Screen s;
  OtherProgram other;
  Window foreign = other.make_window(s.rx(700), s.ry(300), 200, 150);
  ASSERT_TRUE(foreign);
  HWND top = make_top_level(RECT{200, 200, 400, 300});
  HWND probe = make_child(top, 1006, RECT{10, 10, 50, 50});
  g_hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (h == probe && m == WM_LBUTTONDOWN) SetCapture(top);
    if (h == top && m == WM_LBUTTONUP) ReleaseCapture();
    return false;
  };
  pump_for(100);
  clear_seen();
  move_pointer(s.rx(220), s.ry(220));
  button(1, true);
  ASSERT_TRUE(pump_until([&] { return GetCapture() == top; }, 3000));
  move_pointer(s.rx(750), s.ry(350));  // over the other program
  // The focus given away in the middle of the drag does not end it.
  XSetInputFocus(other.dpy(), foreign, RevertToParent, CurrentTime);
  XSync(other.dpy(), False);
  pump_until([] { return GetForegroundWindow() == nullptr; }, 3000);
  EXPECT_EQ(GetCapture(), top);
  button(1, false);
  ASSERT_TRUE(pump_until([&] { return !mouse_messages(top).empty(); }, 3000));
  g_hook = nullptr;
  auto got = mouse_messages(top);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 550);  // outside the client area
  EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 150);
  EXPECT_EQ(GetCapture(), nullptr);
  auto top_msgs = seen_messages(top);
  EXPECT_NE(std::find(top_msgs.begin(), top_msgs.end(), static_cast<UINT>(WM_CAPTURECHANGED)),
            top_msgs.end());

  // Without the capture the release over the other program is not ours.
  clear_seen();
  move_pointer(s.rx(220), s.ry(220));
  button(1, true);
  pump_for(50);
  move_pointer(s.rx(750), s.ry(350));
  button(1, false);
  settle(false);  // the release is over the other program
  EXPECT_TRUE(mouse_messages(top).empty());
  ASSERT_EQ(mouse_messages(probe).size(), 1u);
  EXPECT_EQ(mouse_messages(probe)[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  DestroyWindow(top);
}

// Motion under a captured drag's grab comes as hints. Where nobody asks where the
// pointer is, the captor follows every move as before; where the program asks (as a
// probe's tick does), the moves between two questions come as one motion, and once it
// stops asking the captor is told where the pointer went all the same.
TEST(CoreInput, ACapturedDragIsToldOfMotionOnceBetweenThePointerQuestions) {
  Screen s;
  HWND top = make_top_level(RECT{200, 200, 400, 300});
  HWND probe = make_child(top, 1006, RECT{10, 10, 50, 50});
  g_hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (h == probe && m == WM_LBUTTONDOWN) SetCapture(top);
    if (h == top && m == WM_LBUTTONUP) ReleaseCapture();
    return false;
  };
  g_record_moves = true;
  auto moves = [&] {
    std::vector<POINT> out;
    for (const Seen& x : seen())
      if (x.hwnd == top && x.message == WM_MOUSEMOVE)
        out.push_back(POINT{GET_X_LPARAM(x.lParam), GET_Y_LPARAM(x.lParam)});
    return out;
  };
  auto last_move_at = [&](int x, int y) {
    auto got = moves();
    return !got.empty() && got.back().x == x - 200 && got.back().y == y - 200;
  };
  move_pointer(s.rx(220), s.ry(220));
  button(1, true);
  ASSERT_TRUE(pump_until([&] { return GetCapture() == top; }, 3000));

  clear_seen();
  for (int i = 0; i < 20; ++i) {
    move_pointer(s.rx(230 + 5 * i), s.ry(240));
    pump_for(5);
  }
  EXPECT_TRUE(pump_until([&] { return last_move_at(325, 240); }));
  EXPECT_GT(moves().size(), 1u);

  // Each move handled before the next (settle), a question every fifth move: one
  // motion for each five, where every move gave one before.
  clear_seen();
  for (int i = 0; i < 40; ++i) {
    POINT at;
    if (i % 5 == 0) {
      ASSERT_TRUE(GetCursorPos(&at));
    }
    move_pointer(s.rx(301 + i), s.ry(250));
    settle(false);
  }
  EXPECT_GE(moves().size(), 8u);
  EXPECT_LE(moves().size(), 12u);
  EXPECT_TRUE(pump_until([&] { return last_move_at(340, 250); }));

  button(1, false);
  EXPECT_TRUE(pump_until([] { return GetCapture() == nullptr; }, 3000));
  g_record_moves = false;
  g_hook = nullptr;
  DestroyWindow(top);
}

TEST(CoreInput, DestroyingTheCaptorReleasesTheGrab) {
  Screen s;
  HWND top = make_top_level(RECT{200, 200, 400, 300});
  HWND child = make_child(top, 1, RECT{10, 10, 50, 50});
  move_pointer(s.rx(300), s.ry(280));
  button(1, true);
  pump_for(50);
  EXPECT_EQ(SetCapture(child), nullptr);
  EXPECT_EQ(SetCapture(top), child);  // the previous captor is reported...
  clear_seen();
  EXPECT_EQ(SetCapture(child), top);
  auto m = seen_messages(top);  // ...and told
  EXPECT_NE(std::find(m.begin(), m.end(), static_cast<UINT>(WM_CAPTURECHANGED)), m.end());
  OtherProgram other;
  auto try_grab = [&] {
    int r = XGrabPointer(other.dpy(), DefaultRootWindow(other.dpy()), False, ButtonPressMask,
                         GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
    XUngrabPointer(other.dpy(), CurrentTime);
    XSync(other.dpy(), False);
    return r;
  };
  EXPECT_EQ(try_grab(), AlreadyGrabbed);  // held while the button is down
  DestroyWindow(top);
  EXPECT_EQ(GetCapture(), nullptr);
  XSync(display(), False);             // the server has handled our requests before the other's
  EXPECT_EQ(try_grab(), GrabSuccess);  // our grab is gone
  button(1, false);
}

// Mouse messages go to a window when they are read: what X queued behind a change of
// the capture follows the change. A click right after a drag ends (the drag's grab
// still held in the server, so X reports the click to the old captor) reaches the
// button under the pointer; the moves queued behind a press whose handler takes the
// capture reach the captor.
TEST(CoreInput, QueuedMouseMessagesFollowTheCaptureWhenRead) {
  Screen s;
  HWND top = make_top_level(RECT{200, 200, 500, 400});
  HWND probe = make_child(top, 1, RECT{10, 10, 50, 50});
  HWND other_child = make_child(top, 2, RECT{200, 10, 280, 60});
  HWND ok = CreateWindowEx(0, "Button", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 100, 120, 90,
                           30, top, reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
  ASSERT_TRUE(ok);
  g_hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (h == probe && m == WM_LBUTTONDOWN) SetCapture(probe);
    if (h == probe && m == WM_LBUTTONUP) ReleaseCapture();
    return false;
  };
  pump_for(100);
  auto clicks = [&] {
    int n = 0;
    for (const Seen& x : seen()) {
      if (x.hwnd == top && x.message == WM_COMMAND && LOWORD(x.wParam) == IDOK &&
          HIWORD(x.wParam) == BN_CLICKED)
        ++n;
    }
    return n;
  };
  for (int round = 0; round < 5; ++round) {
    clear_seen();
    move_pointer(s.rx(230), s.ry(230));
    button(1, true);
    ASSERT_TRUE(pump_until([&] { return GetCapture() == probe; }, 3000));
    move_pointer(s.rx(700), s.ry(700));
    pump_for(20);
    // All at once, before we read any of it.
    button(1, false);
    click(s.rx(345 + round), s.ry(335));
    EXPECT_TRUE(pump_until([&] { return clicks() == 1; }, 3000)) << "round " << round;
    settle();
    EXPECT_EQ(clicks(), 1);
    auto got = mouse_messages(probe);
    ASSERT_EQ(got.size(), 2u) << "round " << round;  // its own press and release only
    EXPECT_EQ(got[1].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(GetCapture(), nullptr);
  }

  // Moves queued behind the press that takes the capture go to the captor, in its
  // coordinates, though the pointer is over another child by then.
  g_hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (h == probe && m == WM_LBUTTONDOWN) SetCapture(probe);
    if (h == probe && m == WM_LBUTTONUP) ReleaseCapture();
    return false;
  };
  pump_for(600);  // no double-click with the last press
  clear_seen();
  g_record_moves = true;
  move_pointer(s.rx(230), s.ry(230));
  pump_for(50);
  clear_seen();
  button(1, true);
  move_pointer(s.rx(430), s.ry(230));  // over other_child
  move_pointer(s.rx(440), s.ry(235));
  ASSERT_TRUE(pump_until([&] { return GetCapture() == probe; }, 3000));
  pump_for(50);
  g_record_moves = false;
  bool moved = false;
  for (const Seen& x : seen()) {
    EXPECT_FALSE(x.hwnd == other_child && x.message == WM_MOUSEMOVE);
    if (x.hwnd == probe && x.message == WM_MOUSEMOVE) {
      moved = true;
      EXPECT_EQ(GET_X_LPARAM(x.lParam), 440 - 210);
      EXPECT_EQ(GET_Y_LPARAM(x.lParam), 235 - 210);
    }
  }
  EXPECT_TRUE(moved);
  button(1, false);
  pump_until([] { return GetCapture() == nullptr; }, 3000);
  g_hook = nullptr;
  DestroyWindow(top);
}

// The grab of a drag can be taken from us (the window manager's grab takes a press
// over) and the release then goes to another program. The first event that shows the
// button up ends the drag with the release the captor would have had, and the click
// that follows is a click.
TEST(CoreInput, AReleaseNeverSeenEndsTheCapturedDrag) {
  Screen s;
  OtherProgram other;
  // Unmanaged: a manager that sees the release on its frame of a managed window may
  // activate that window (icewm does, now and then), and the capture then ends by our
  // deactivation, without the release this test is about.
  Window foreign = other.make_unmanaged_window(s.rx(700), s.ry(300), 200, 150);
  ASSERT_TRUE(foreign);
  HWND top = make_top_level(RECT{200, 200, 500, 400});
  HWND probe = make_child(top, 1, RECT{10, 10, 50, 50});
  HWND ok = CreateWindowEx(0, "Button", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 100, 120, 90,
                           30, top, reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
  ASSERT_TRUE(ok);
  g_hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (h == probe && m == WM_LBUTTONDOWN) SetCapture(probe);
    if (h == probe && m == WM_LBUTTONUP) ReleaseCapture();
    return false;
  };
  pump_for(100);
  clear_seen();
  move_pointer(s.rx(230), s.ry(230));
  button(1, true);
  ASSERT_TRUE(pump_until([&] { return GetCapture() == probe; }, 3000));
  // Our grab is gone behind our back; the release goes to the other program.
  XUngrabPointer(display(), CurrentTime);
  XSync(display(), False);
  move_pointer(s.rx(750), s.ry(350));
  button(1, false);
  settle(false);                   // the other program has the pointer
  EXPECT_EQ(GetCapture(), probe);  // nothing told us yet
  // Back over our window, a click on OK.
  click(s.rx(345), s.ry(335));
  auto clicked = [&] {
    for (const Seen& x : seen()) {
      if (x.hwnd == top && x.message == WM_COMMAND && LOWORD(x.wParam) == IDOK) return true;
    }
    return false;
  };
  EXPECT_TRUE(pump_until(clicked, 3000)) << "the click after the lost release was lost";
  auto got = mouse_messages(probe);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(got[1].wParam & MK_LBUTTON, 0u);
  EXPECT_EQ(GetCapture(), nullptr);

  // The same over the other program, where no event of ours comes: a pointer query
  // (as a probe's tick makes) ends the drag there.
  pump_for(600);  // no double-click with the last press
  clear_seen();
  move_pointer(s.rx(230), s.ry(230));
  button(1, true);
  ASSERT_TRUE(pump_until([&] { return GetCapture() == probe; }, 3000));
  XUngrabPointer(display(), CurrentTime);
  XSync(display(), False);
  move_pointer(s.rx(750), s.ry(350));
  button(1, false);
  pump_for(50);
  POINT at;
  EXPECT_TRUE(GetCursorPos(&at));
  EXPECT_TRUE(pump_until([&] { return GetCapture() == nullptr; }, 3000));
  got = mouse_messages(probe);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(GET_X_LPARAM(got[1].lParam), 750 - 210);  // where the pointer is, in its coordinates
  g_hook = nullptr;
  DestroyWindow(top);
}

TEST(CoreInput, WithEveryButtonUpOtherProgramsKeepTheirInput) {
  Screen s;
  OtherProgram other;
  Window foreign = other.make_window(s.rx(700), s.ry(300), 200, 150);
  XSelectInput(other.dpy(), foreign, ButtonPressMask);
  XSync(other.dpy(), False);
  HWND top = make_top_level(RECT{200, 200, 400, 300});
  HWND child = make_child(top, 1, RECT{10, 10, 50, 50});
  pump_for(50);
  SetCapture(top);
  clear_seen();
  g_record_moves = true;
  move_pointer(s.rx(750), s.ry(350));  // over the other program: its motion, not ours
  settle(false);
  EXPECT_TRUE(seen_messages(top).empty());
  g_record_moves = false;
  click(s.rx(220), s.ry(220));  // on our child: the captor's
  pump_until([&] { return mouse_messages(top).size() >= 2; }, 3000);
  auto got = mouse_messages(top);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 20);  // in the captor's coordinates
  EXPECT_TRUE(mouse_messages(child).empty());
  EXPECT_EQ(GetCapture(), top);

  // A click on the other program is its own, and activating it takes our capture.
  clear_seen();
  click(s.rx(750), s.ry(350));
  EXPECT_TRUE(pump_until([&] { return GetCapture() == nullptr; }, 3000));
  EXPECT_TRUE(mouse_messages(top).empty());
  XEvent ev;
  bool theirs = false;
  for (int i = 0; i < 300 && !theirs; ++i) {
    XSync(other.dpy(), False);
    theirs = XCheckTypedWindowEvent(other.dpy(), foreign, ButtonPress, &ev);
    if (!theirs) usleep(10000);
  }
  EXPECT_TRUE(theirs);
  auto lost = seen_messages(top);
  EXPECT_NE(std::find(lost.begin(), lost.end(), static_cast<UINT>(WM_CAPTURECHANGED)), lost.end());
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  DestroyWindow(top);
}

TEST(CoreInput, KeysAndCharactersGoToTheFocusedControl) {
  HWND top = make_top_level(RECT{200, 200, 400, 300});
  HWND first = make_child(top, 1, RECT{10, 10, 50, 50});
  HWND second = make_child(top, 2, RECT{60, 10, 100, 50});
  SetFocus(first);
  clear_seen();
  EXPECT_EQ(SetFocus(second), first);
  EXPECT_EQ(GetFocus(), second);
  auto f = seen_messages(first);
  auto g = seen_messages(second);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back(), static_cast<UINT>(WM_KILLFOCUS));
  ASSERT_FALSE(g.empty());
  EXPECT_EQ(g.back(), static_cast<UINT>(WM_SETFOCUS));
  // Other programs see the focused control: the X focus is on its window.
  ASSERT_TRUE(pump_until(
      [&] {
        Window w;
        int revert;
        XGetInputFocus(display(), &w, &revert);
        return w == tinctra::native_window(second);
      },
      2000));

  clear_seen();
  // Key state as of the message handled, though X has reported the release already.
  bool shift_at_b = false;
  g_hook = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_KEYDOWN && w == 'B') shift_at_b = GetKeyState(VK_SHIFT) < 0;
    return false;
  };
  tap("a");
  key("Shift_L", true);
  tap("b");
  key("Shift_L", false);
  key("Alt_L", true);
  tap("x");
  key("Alt_L", false);
  pump_until(
      [&] {
        auto v = seen_messages(second);
        return std::count(v.begin(), v.end(), static_cast<UINT>(WM_SYSCHAR)) >= 1;
      },
      2000);
  g_hook = nullptr;
  EXPECT_TRUE(shift_at_b);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Seen& x : seen()) {
    if (x.hwnd == second && (x.message == WM_CHAR || x.message == WM_SYSCHAR ||
                             x.message == WM_KEYDOWN || x.message == WM_SYSKEYDOWN))
      got.push_back({x.message, x.wParam});
  }
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'},           {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'B'},
      {WM_CHAR, 'B'},    {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'},   {WM_SYSCHAR, 'x'}};
  EXPECT_EQ(got, want);
  for (const Seen& x : seen()) {
    if (x.message == WM_SYSKEYDOWN && x.wParam == 'X') {
      EXPECT_TRUE(x.lParam & (LPARAM(1) << 29));
    }
    if (x.message == WM_KEYUP) {
      EXPECT_TRUE(x.lParam & (LPARAM(1) << 31));
    }
  }
  DestroyWindow(top);
}

TEST(CoreInput, TypedCharactersBeyondAsciiArriveAsCodePoints) {
  HWND top = make_top_level(RECT{200, 200, 400, 300});
  HWND edit = make_child(top, 1, RECT{10, 10, 50, 50});
  SetFocus(edit);
  pump_for(50);
  // Put é and ж on a spare key code, as a keyboard layout would.
  Display* d = display();
  int min, max;
  XDisplayKeycodes(d, &min, &max);
  KeyCode spare = static_cast<KeyCode>(max - 1);
  KeySym syms[2] = {XStringToKeysym("eacute"), XStringToKeysym("Cyrillic_zhe")};
  XChangeKeyboardMapping(d, spare, 2, syms, 1);
  XSync(d, False);
  settle(false);  // the mapping's change is ours before the key comes
  clear_seen();
  XTestFakeKeyEvent(d, spare, True, CurrentTime);
  XTestFakeKeyEvent(d, spare, False, CurrentTime);
  XSync(d, False);
  pump_until(
      [&] {
        for (const Seen& x : seen()) {
          if (x.message == WM_CHAR) return true;
        }
        return false;
      },
      2000);
  std::vector<WPARAM> chars;
  for (const Seen& x : seen()) {
    if (x.message == WM_CHAR && x.hwnd == edit) chars.push_back(x.wParam);
  }
  EXPECT_EQ(chars, (std::vector<WPARAM>{0xE9}));
  DestroyWindow(top);
}

TEST(CoreInput, CursorShownIsTheCursorReturned) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  EXPECT_EQ(GetCursor(), arrow);  // before any SetCursor: our windows' arrow
  HCURSOR other = LoadCursor(nullptr, IDC_IBEAM);
  EXPECT_EQ(SetCursor(other), arrow);
  EXPECT_EQ(GetCursor(), other);
  EXPECT_EQ(SetCursor(arrow), other);
  EXPECT_EQ(GetCursor(), arrow);

  // Over our window the X cursor is the one set; NULL shows none at all.
  HWND top = make_top_level(RECT{200, 200, 400, 300});
  Screen s;
  move_pointer(s.rx(300), s.ry(250));
  pump_for(50);
  SetCursor(nullptr);
  EXPECT_EQ(GetCursor(), nullptr);
  XSync(display(), False);
  XFixesCursorImage* img = XFixesGetCursorImage(display());
  ASSERT_NE(img, nullptr);
  unsigned long opaque = 0;
  for (int i = 0; i < img->width * img->height; ++i) opaque += (img->pixels[i] >> 24) != 0;
  EXPECT_EQ(opaque, 0u) << img->width << "x" << img->height;
  XFree(img);
  SetCursor(arrow);
  DestroyWindow(top);
}

}  // namespace
