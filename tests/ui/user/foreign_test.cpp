// WindowFromPoint, ScreenToClient, GetDC and GetPixel over another program's client
// area, its title bar, the desktop and our own windows; a window that vanishes in the
// middle of a tick; the round trips a tick costs; two monitors with the primary on
// the right.
#include <gtest/gtest.h>
// X after gtest: Xlib's macros clash with gtest's names.
#include <X11/Xlib.h>

#include <functional>

#include "harness.h"
#include "platform/api/extensions.h"

using namespace coretest;

namespace {

// One sampling tick, as the probe takes it.
struct Tick {
  POINT screen{}, client{};
  HWND hwnd = nullptr;
  HDC dc = nullptr;
  COLORREF colour = 0;
};
Tick tick() {
  Tick t;
  GetCursorPos(&t.screen);
  t.hwnd = WindowFromPoint(t.screen);
  t.dc = GetDC(t.hwnd);
  t.client = t.screen;
  ScreenToClient(t.hwnd, &t.client);
  t.colour = GetPixel(t.dc, t.client.x, t.client.y);
  ReleaseDC(t.hwnd, t.dc);
  return t;
}

// Another message retrieved: a new tick for the caches.
void next_tick() {
  PostMessage(nullptr, WM_USER, 0, 0);
  MSG m;
  PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
}

TEST(CoreForeign, ClientAreaTitleBarAndDesktopOfOtherPrograms) {
  POINT off = primary_origin();
  OtherProgram other;
  Window w = other.make_window(600 + off.x, 300 + off.y, 200, 150, 0x336699);
  ASSERT_TRUE(w);

  move_pointer(650 + off.x, 340 + off.y);
  next_tick();
  Tick in = tick();
  EXPECT_EQ(in.hwnd, tinctra::foreign_window(w));
  EXPECT_EQ(in.screen.x, 650);
  EXPECT_EQ(in.client.x, 50);
  EXPECT_EQ(in.client.y, 40);
  EXPECT_NE(in.dc, nullptr);
  EXPECT_EQ(in.colour, RGB(0x33, 0x66, 0x99));
  RECT rc;
  ASSERT_TRUE(GetClientRect(in.hwnd, &rc));
  EXPECT_EQ(rc.right, 200);
  EXPECT_EQ(rc.bottom, 150);

  // The title bar: the framed client, the point above its client area, no colour.
  move_pointer(650 + off.x, 290 + off.y);
  next_tick();
  Tick title = tick();
  EXPECT_EQ(title.hwnd, tinctra::foreign_window(w));
  EXPECT_EQ(title.client.y, -10);
  EXPECT_EQ(title.colour, CLR_INVALID);

  // The desktop: client coordinates are screen coordinates; the root's pixel is read.
  move_pointer(1500 + off.x, 900 + off.y);
  next_tick();
  Tick desk = tick();
  EXPECT_EQ(desk.hwnd, tinctra::foreign_window(DefaultRootWindow(display())));
  EXPECT_EQ(desk.client.x, 1500);
  EXPECT_EQ(desk.client.y, 900);
  EXPECT_NE(desk.colour, CLR_INVALID);
}

TEST(CoreForeign, OurOwnWindowsDownToTheChild) {
  HWND top = make_top_level(RECT{100, 100, 400, 300});
  HWND child = make_child(top, 1, RECT{10, 10, 110, 60});
  HWND hidden = make_child(top, 2, RECT{120, 10, 220, 60});
  HWND disabled = make_child(top, 3, RECT{10, 100, 110, 150});
  HWND transparent = make_child(top, 4, RECT{120, 100, 220, 150});
  ShowWindow(hidden, SW_HIDE);
  EnableWindow(disabled, FALSE);
  g_hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (h != transparent || m != WM_NCHITTEST) return false;
    *r = HTTRANSPARENT;
    return true;
  };
  pump_for(100);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), child);
  EXPECT_EQ(WindowFromPoint(POINT{230, 120}), top);  // hidden child: passed over
  EXPECT_EQ(WindowFromPoint(POINT{120, 220}), top);  // disabled child: its parent
  EXPECT_EQ(WindowFromPoint(POINT{230, 220}), top);  // HTTRANSPARENT: the window beneath
  // Our own title bar, however many windows the manager wraps our window in, is ours.
  RECT wr;
  GetWindowRect(top, &wr);
  ASSERT_LT(wr.top, 100);
  EXPECT_EQ(WindowFromPoint(POINT{250, (wr.top + 100) / 2}), top);
  g_hook = nullptr;
  POINT p{120, 120};
  ScreenToClient(child, &p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 10);
  DestroyWindow(top);
}

TEST(CoreForeign, OverlappingChildrenFollowTheirZOrder) {
  HWND top = make_top_level(RECT{100, 100, 400, 300});
  HWND first = make_child(top, 1, RECT{10, 10, 110, 60});
  HWND second = make_child(top, 2, RECT{60, 30, 160, 80});
  pump_for(50);
  EXPECT_EQ(WindowFromPoint(POINT{180, 145}), first);  // the first created is on top
  SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(POINT{180, 145}), second);
  EXPECT_EQ(GetWindow(top, GW_CHILD), second);
  // The server agrees: the raised child's X window is above the other.
  Display* d = display();
  Window root, parent;
  Window* kids = nullptr;
  unsigned n = 0;
  XQueryTree(d, tinctra::native_window(top), &root, &parent, &kids, &n);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(kids[1], tinctra::native_window(second));  // bottom to top
  XFree(kids);
  DestroyWindow(top);
}

TEST(CoreForeign, WindowGoneBetweenWindowFromPointAndGetDC) {
  POINT off = primary_origin();
  OtherProgram other;
  Window w = other.make_window(600 + off.x, 300 + off.y, 200, 150, 0x00FF00);
  move_pointer(650 + off.x, 340 + off.y);
  next_tick();
  POINT pt;
  GetCursorPos(&pt);
  HWND h = WindowFromPoint(pt);
  ASSERT_EQ(h, tinctra::foreign_window(w));
  other.destroy(w);
  // Within the same tick what WindowFromPoint learnt is used; the read itself finds
  // the window gone or reads what is there now, never crashes.
  HDC dc = GetDC(h);
  POINT c = pt;
  ScreenToClient(h, &c);
  COLORREF colour = GetPixel(dc, c.x, c.y);
  EXPECT_NE(colour, RGB(0, 255, 0));
  ReleaseDC(h, dc);
  // In a later tick the handle is simply dead.
  next_tick();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(GetDC(h), nullptr);
  POINT c2 = pt;
  EXPECT_FALSE(ScreenToClient(h, &c2));
  EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
}

// After a first look, a tick costs the pointer query's round trip and the pixel read's
// whatever lies under the pointer: a managed client, its title bar, or a window that no
// manager adopted, bare or holding a tree of its own (no client in it).
TEST(CoreForeign, ATickOverAnotherProgramNeedsFewRoundTrips) {
  POINT off = primary_origin();
  OtherProgram other;
  Display* od = other.dpy();
  Window managed = other.make_window(600 + off.x, 300 + off.y, 200, 150);
  Window bare = other.make_unmanaged_window(900 + off.x, 300 + off.y, 200, 150);
  Window tree = other.make_unmanaged_window(1200 + off.x, 300 + off.y, 200, 150);
  for (int i = 0; i < 4; ++i) {  // two levels below it, away from the pointer
    Window kid = XCreateSimpleWindow(od, tree, 100 + 20 * i, 100, 10, 10, 0, 0, 0);
    XCreateSimpleWindow(od, kid, 0, 0, 5, 5, 0, 0, 0);
    XMapSubwindows(od, kid);
  }
  XMapSubwindows(od, tree);
  XSync(od, False);
  int title_x = 0, title_y = 0;
  Window unused;
  ASSERT_TRUE(XTranslateCoordinates(od, managed, DefaultRootWindow(od), 50, -5, &title_x, &title_y,
                                    &unused));
  const struct {
    const char* what;
    const char* name;  // of the figure recorded
    long x, y;
    Window expected;
  } cases[] = {
      {"a managed client", "managed", 650 + off.x, 340 + off.y, managed},
      {"its title bar", "title_bar", title_x, title_y, managed},
      {"an unmanaged window", "unmanaged", 950 + off.x, 340 + off.y, bare},
      {"an unmanaged window holding a tree", "unmanaged_tree", 1250 + off.x, 340 + off.y, tree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    move_pointer(static_cast<int>(c.x), static_cast<int>(c.y));
    next_tick();
    tick();  // learns what stays true (WM_STATE, what the root child holds)
    for (int i = 0; i < 3; ++i) {
      next_tick();
      unsigned long long before = tinctra::x_round_trips();
      POINT pt;
      GetCursorPos(&pt);
      HWND h = WindowFromPoint(pt);
      HDC dc = GetDC(h);
      ScreenToClient(h, &pt);
      ReleaseDC(h, dc);
      unsigned long long window_core = tinctra::x_round_trips() - before;
      EXPECT_EQ(h, tinctra::foreign_window(c.expected));
      // The pointer query asks again about the path of the tick before, and about what
      // its root child holds, in the same round trip; the pixel read adds one more.
      EXPECT_LE(window_core, 1u);
      if (i == 0)
        RecordProperty(std::string("window_core_round_trips_") + c.name,
                       static_cast<int>(window_core));
    }
  }
}

// What one message's handling learnt of another program's window serves the rest of
// that handling without asking the server again, and no longer: moved meanwhile, the
// window is seen where it now is from the next message on.
TEST(CoreForeign, WhatAMessageLearntServesItsHandlingAndNoLonger) {
  POINT off = primary_origin();
  OtherProgram other;
  Display* od = other.dpy();
  // Window ids of its own: the server gives a new connection the ids of one that has
  // closed, and a manager still letting go of the earlier test's window would take this
  // one's for it. Each test skips a number of its own.
  for (int i = 0; i < 96; ++i) XFreePixmap(od, XCreatePixmap(od, DefaultRootWindow(od), 1, 1, 1));
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = 0x336699;
  Window w = XCreateWindow(od, DefaultRootWindow(od), 700 + off.x, 400 + off.y, 200, 150, 0,
                           CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(od, w);
  XSync(od, False);
  move_pointer(750 + off.x, 440 + off.y);
  next_tick();
  Tick first = tick();
  ASSERT_EQ(first.hwnd, tinctra::foreign_window(w));
  EXPECT_EQ(first.client.x, 50);
  EXPECT_EQ(first.client.y, 40);

  XMoveWindow(od, w, 720 + off.x, 410 + off.y);
  XSync(od, False);
  unsigned long long before = tinctra::x_round_trips();
  POINT same = first.screen;
  ASSERT_TRUE(ScreenToClient(first.hwnd, &same));
  EXPECT_EQ(tinctra::x_round_trips() - before, 0u);
  EXPECT_EQ(same.x, 50);
  EXPECT_EQ(same.y, 40);

  next_tick();
  POINT later = first.screen;
  ASSERT_TRUE(ScreenToClient(first.hwnd, &later));
  EXPECT_EQ(later.x, 30);
  EXPECT_EQ(later.y, 30);
  XDestroyWindow(od, w);
  XSync(od, False);
}

// Each tick finds the window under the pointer afresh, though it asks about the path
// of the tick before in the same round trip as the pointer: whatever changed since (a
// child mapped under the pointer, unmapped or moved away, another window over the
// point and gone again, the pointer on the title bar), the answer is the server's of
// this moment.
TEST(CoreForeign, EachTickFindsTheWindowAfreshWhateverChangedSince) {
  POINT off = primary_origin();
  OtherProgram other;
  Display* od = other.dpy();
  // Window ids of its own, as above.
  for (int i = 0; i < 128; ++i) XFreePixmap(od, XCreatePixmap(od, DefaultRootWindow(od), 1, 1, 1));
  Window w = other.make_window(600 + off.x, 300 + off.y, 200, 150, 0x336699);
  ASSERT_TRUE(w);
  // Where the manager put it (some place a new window themselves): the pointer goes to
  // client (50, 40).
  int x = 0, y = 0;
  Window unused;
  ASSERT_TRUE(XTranslateCoordinates(od, w, DefaultRootWindow(od), 0, 0, &x, &y, &unused));
  move_pointer(x + 50, y + 40);
  next_tick();
  Tick first = tick();
  ASSERT_EQ(first.hwnd, tinctra::foreign_window(w));
  ASSERT_EQ(first.client.x, 50);
  ASSERT_EQ(first.client.y, 40);
  Window child = XCreateSimpleWindow(od, w, 40, 30, 30, 30, 0, 0, 0xAA0000);
  Window inner = XCreateSimpleWindow(od, child, 20, 20, 10, 10, 0, 0, 0x0000AA);
  XMapWindow(od, inner);
  Window over = 0;
  const struct {
    const char* what;
    std::function<void()> change;
    std::function<Window()> expected;  // the X window of the answer
    COLORREF colour;
  } cases[] = {
      {"a child mapped under the pointer", [&] { XMapWindow(od, child); }, [&] { return child; },
       RGB(0xAA, 0, 0)},
      {"the same again", [] {}, [&] { return child; }, RGB(0xAA, 0, 0)},
      {"its child moved under the pointer", [&] { XMoveWindow(od, inner, 8, 8); },
       [&] { return inner; }, RGB(0, 0, 0xAA)},
      {"that one moved away", [&] { XMoveWindow(od, inner, 0, 0); }, [&] { return child; },
       RGB(0xAA, 0, 0)},
      {"the child unmapped", [&] { XUnmapWindow(od, child); }, [&] { return w; },
       RGB(0x33, 0x66, 0x99)},
      {"the child mapped and moved away",
       [&] { XMoveWindow(od, child, 150, 100), XMapWindow(od, child); }, [&] { return w; },
       RGB(0x33, 0x66, 0x99)},
      {"another window over the point",
       [&] {
         XSetWindowAttributes a{};
         a.override_redirect = True;
         a.background_pixel = 0x00AA00;
         over = XCreateWindow(od, DefaultRootWindow(od), x + 40, y + 30, 30, 30, 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
         XMapRaised(od, over);
       },
       [&] { return over; }, RGB(0, 0xAA, 0)},
      {"that window gone", [&] { XDestroyWindow(od, over); }, [&] { return w; },
       RGB(0x33, 0x66, 0x99)},
      {"the pointer on the title bar", [&] { move_pointer(x + 50, y - 5); }, [&] { return w; },
       CLR_INVALID},
      {"back in the client", [&] { move_pointer(x + 50, y + 40); }, [&] { return w; },
       RGB(0x33, 0x66, 0x99)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    XSync(od, False);
    next_tick();
    Tick t = tick();
    EXPECT_EQ(t.hwnd, tinctra::foreign_window(c.expected()));
    EXPECT_EQ(t.colour, c.colour) << t.client.x << "," << t.client.y;
  }
}

// Windows with thousands of children, or nested deep, under the pointer, as any
// program may make them: a tick, the first look included, makes a few round trips
// however many windows there are, and its answer stays right. An unmanaged window is
// client area throughout; a managed one's client area reads, its title bar does not.
TEST(CoreForeign, ATickOverAWideOrDeepTreeStaysWithinAFewRoundTrips) {
  // The descent follows at most 13 windows; the pointer, the questions about the path,
  // the search for a frame's client and its rectangle take 7 more at most.
  constexpr unsigned long long kTickBound = 20;
  POINT off = primary_origin();
  const struct {
    const char* what;
    bool managed;
    int children;  // side by side, 2 x 2 pixels each
    int depth;     // nested, each 1 pixel inside its parent
  } cases[] = {
      {"unmanaged, no children", false, 0, 0},
      {"unmanaged, 5000 children", false, 5000, 0},
      {"unmanaged, 20000 children", false, 20000, 0},
      {"unmanaged, nested 2000 deep", false, 0, 2000},
      {"managed, 20000 children", true, 20000, 0},
      {"managed, nested 2000 deep", true, 0, 2000},
  };
  // One connection for every case: its windows' ids are never used twice, so nothing
  // learnt of an earlier case's windows counts. Its first ids are left unused: the
  // server gives a new connection the ids of one that has closed, and a manager still
  // letting go of the earlier test's window would take this one's for it.
  OtherProgram other;
  Display* od = other.dpy();
  for (int i = 0; i < 64; ++i) XFreePixmap(od, XCreatePixmap(od, DefaultRootWindow(od), 1, 1, 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int x = 400 + off.x, y = 300 + off.y, w = 400, h = 300;
    Window top;
    if (c.managed) {
      top = other.make_window(x, y, w, h, 0x336699);
    } else {
      XSetWindowAttributes a{};
      a.override_redirect = True;
      a.background_pixel = 0x336699;
      top = XCreateWindow(od, DefaultRootWindow(od), x, y, w, h, 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    }
    for (int i = 0; i < c.children; ++i)
      XCreateSimpleWindow(od, top, (i % 200) * 2, (i / 200) * 2, 2, 2, 0, 0, 0x336699);
    Window parent = top;
    for (int i = 0; i < c.depth; ++i)
      parent = XCreateSimpleWindow(od, parent, 1, 1, 300, 200, 0, 0, 0x336699);
    XMapSubwindows(od, top);
    for (Window p = parent; p != top;) {  // the nested ones, each inside the last
      XMapSubwindows(od, p);
      Window r, up, *kids = nullptr;
      unsigned n = 0;
      XQueryTree(od, p, &r, &up, &kids, &n);
      if (kids) XFree(kids);
      p = up;
    }
    XMapRaised(od, top);
    XSync(od, False);

    move_pointer(x + 101, y + 51);  // over a child, or the innermost window
    next_tick();
    unsigned long long before = tinctra::x_round_trips();
    Tick in = tick();
    unsigned long long first = tinctra::x_round_trips() - before;
    EXPECT_EQ(in.colour, RGB(0x33, 0x66, 0x99));
    EXPECT_LE(first, kTickBound);
    RecordProperty(std::string("round_trips_") + std::to_string(c.children) + "_" +
                       std::to_string(c.depth) + (c.managed ? "_managed" : ""),
                   static_cast<int>(first));
    // The next tick asks again, in the pointer query's round trip, whatever the first
    // found (the path, and for an unmanaged window that it holds no client within
    // reach): it and the pixel read make two.
    next_tick();
    before = tinctra::x_round_trips();
    Tick again = tick();
    EXPECT_EQ(again.colour, RGB(0x33, 0x66, 0x99));
    EXPECT_LE(tinctra::x_round_trips() - before, 2u);
    if (c.managed) {
      move_pointer(x + 101, y - 5);  // the title bar
      next_tick();
      before = tinctra::x_round_trips();
      Tick title = tick();
      unsigned long long over_title = tinctra::x_round_trips() - before;
      EXPECT_LE(over_title, kTickBound);
      RecordProperty(std::string("title_round_trips_") + std::to_string(c.children) + "_" +
                         std::to_string(c.depth),
                     static_cast<int>(over_title));
      EXPECT_EQ(title.hwnd, tinctra::foreign_window(top));
      EXPECT_EQ(title.colour, CLR_INVALID);
    }
    XDestroyWindow(od, top);
    XSync(od, False);
  }
}

// Which client a root child holds, or that it holds none, is the server's answer of
// the moment at every tick, though what was found of it before saves round trips: a
// window in it that gains WM_STATE (the manager adopting a window it has framed) or
// loses it, a client that arrives in it or leaves it, deep or shallow, shows at the very
// next reading. Here the other program plays its own manager: a frame with a title
// strip and a box, the pointer on the strip.
TEST(CoreForeign, WhatARootChildHoldsIsAskedAgainAtEveryTick) {
  POINT off = primary_origin();
  OtherProgram other;
  Display* od = other.dpy();
  // Window ids of its own: the server gives a new connection the ids of one that has
  // closed, and what we learnt of the earlier tests' windows is not this test's point.
  for (int i = 0; i < 64; ++i) XFreePixmap(od, XCreatePixmap(od, DefaultRootWindow(od), 1, 1, 1));
  const int fx = 900 + off.x, fy = 500 + off.y;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = 0x202020;
  Window frame = XCreateWindow(od, DefaultRootWindow(od), fx, fy, 200, 150, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  Window strip = XCreateSimpleWindow(od, frame, 0, 0, 200, 20, 0, 0, 0x404040);
  Window box = XCreateSimpleWindow(od, frame, 0, 20, 200, 130, 0, 0, 0x336699);
  Window inner = XCreateSimpleWindow(od, box, 0, 0, 200, 130, 0, 0, 0x993366);
  Window outside = XCreateSimpleWindow(od, DefaultRootWindow(od), 0, 0, 200, 130, 0, 0, 0x669933);
  XMapSubwindows(od, frame);
  XMapRaised(od, frame);
  Atom wm_state = XInternAtom(od, "WM_STATE", False);
  auto set_state = [&](Window w) {
    long state[2] = {1 /* NormalState */, 0};
    XChangeProperty(od, w, wm_state, wm_state, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state), 2);
  };
  Window second = XCreateSimpleWindow(od, DefaultRootWindow(od), 0, 0, 200, 130, 0, 0, 0x996633);
  set_state(outside);  // clients elsewhere, unmapped, to be moved in
  set_state(second);
  XSync(od, False);
  move_pointer(fx + 50, fy + 10);

  // The answer on the strip: the strip itself while nothing in the frame is a client,
  // else that client, the point 10 pixels above its client area, no colour.
  const COLORREF kStrip = RGB(0x40, 0x40, 0x40);
  const struct {
    const char* what;
    std::function<void()> change;
    Window* client;  // nullptr: none
  } cases[] = {
      {"nothing in the frame is a client", [] {}, nullptr},
      {"the same again", [] {}, nullptr},
      {"the box gains WM_STATE", [&] { set_state(box); }, &box},
      {"the same again", [] {}, &box},
      {"the box loses it", [&] { XDeleteProperty(od, box, wm_state); }, nullptr},
      {"the window in the box gains it", [&] { set_state(inner); }, &inner},
      {"that window destroyed", [&] { XDestroyWindow(od, inner); }, nullptr},
      {"a client moved into the box", [&] { XReparentWindow(od, outside, box, 0, 0); }, &outside},
      {"the same again", [] {}, &outside},
      // Two clients in one frame, as a manager showing them as tabs holds them: the
      // top-most is the one.
      {"a second client moved in above it", [&] { XReparentWindow(od, second, box, 0, 0); },
       &second},
      {"the first raised above the second", [&] { XRaiseWindow(od, outside); }, &outside},
      {"the first moved out", [&] { XReparentWindow(od, outside, DefaultRootWindow(od), 0, 0); },
       &second},
      {"the second moved out too",
       [&] { XReparentWindow(od, second, DefaultRootWindow(od), 0, 0); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    XSync(od, False);
    next_tick();
    Tick t = tick();
    if (c.client) {
      EXPECT_EQ(t.hwnd, tinctra::foreign_window(*c.client));
      EXPECT_EQ(t.client.x, 50);
      EXPECT_EQ(t.client.y, -10);
      EXPECT_EQ(t.colour, CLR_INVALID);
    } else {
      EXPECT_EQ(t.hwnd, tinctra::foreign_window(strip));
      EXPECT_EQ(t.client.x, 50);
      EXPECT_EQ(t.client.y, 10);
      EXPECT_EQ(t.colour, kStrip);
    }
  }
  XDestroyWindow(od, outside);
  XDestroyWindow(od, second);
  XDestroyWindow(od, frame);
  XSync(od, False);
}

TEST(CoreMonitors, PrimaryOnTheRightGivesNegativeCoordinatesOnTheLeft) {
  ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  MONITORINFO primary{sizeof primary, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL), &primary));
  EXPECT_EQ(primary.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  EXPECT_EQ(primary.rcMonitor.left, 0);
  EXPECT_EQ(primary.rcMonitor.right, 960);
  MONITORINFO left{sizeof left, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{-100, 10}, MONITOR_DEFAULTTONULL), &left));
  EXPECT_EQ(left.dwFlags, 0u);
  EXPECT_EQ(left.rcMonitor.left, -960);
  EXPECT_EQ(left.rcMonitor.right, 0);
  EXPECT_EQ(left.rcWork.left, -960);
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -960);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 960);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONULL), nullptr);

  Display* d = display();
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 100, 200);
  XSync(d, False);
  POINT pt;
  GetCursorPos(&pt);
  EXPECT_EQ(pt.x, -860);
  EXPECT_EQ(pt.y, 200);

  // Another program on the left monitor, and the desktop there.
  OtherProgram other;
  Window w = other.make_window(200, 300, 200, 150, 0x0000FF);
  next_tick();
  POINT in{-760 + 10, 300 + 20};
  HWND h = WindowFromPoint(in);
  EXPECT_EQ(h, tinctra::foreign_window(w));
  ScreenToClient(h, &in);
  EXPECT_EQ(in.x, 10);
  EXPECT_EQ(in.y, 20);
  HDC dc = GetDC(h);
  EXPECT_EQ(GetPixel(dc, in.x, in.y), RGB(0, 0, 0xFF));
  ReleaseDC(h, dc);
  HDC screen = GetDC(nullptr);  // the screen DC: screen coordinates, negative on the left
  EXPECT_EQ(GetPixel(screen, -760 + 10, 300 + 20), RGB(0, 0, 0xFF));
  ReleaseDC(nullptr, screen);

  // Our window placed on the left monitor lands there.
  HWND top = make_top_level(RECT{-700, 100, -500, 200});
  POINT o{0, 0};
  ClientToScreen(top, &o);
  EXPECT_EQ(o.x, -700);
  int rx, ry;
  Window child;
  XTranslateCoordinates(d, tinctra::native_window(top), DefaultRootWindow(d), 0, 0, &rx, &ry,
                        &child);
  EXPECT_EQ(rx, 260);
  EXPECT_EQ(ry, 100);
  DestroyWindow(top);
}

TEST(CoreMonitorChange, MonitorsAddedWhileRunningAreSeen) {
  HWND top = make_top_level(RECT{100, 100, 300, 200});
  ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  run("xrandr --setmonitor LEFT 960/254x1080/286+0+0 screen && "
      "xrandr --setmonitor '*RIGHT' 960/254x1080/286+960+0 none");
  EXPECT_TRUE(pump_until([] { return GetSystemMetrics(SM_CMONITORS) == 2; }, 3000));
  POINT p{0, 0};
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(p, MONITOR_DEFAULTTONULL), &mi));
  EXPECT_EQ(mi.rcMonitor.right, 960);
  DestroyWindow(top);
}

}  // namespace

namespace {
// An InputOnly window of another program's, mapped: no pixels, only input.
Window make_input_only(Display* d, Window parent, int x, int y, int w, int h) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  Window win = XCreateWindow(d, parent, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                             0, InputOnly, CopyFromParent, CWOverrideRedirect, &a);
  XMapRaised(d, win);
  XSync(d, False);
  return win;
}
}  // namespace

// InputOnly windows have no pixels: the reading is what lies below them, in the stacking
// order of their parent, at any depth, through every change of the windows involved
// (the window below unmapped and mapped again, the InputOnly window moved off and back,
// another one over it on the root, over the desktop); a tick that finds what the tick
// before found confirms it in the pointer query's round trip.
TEST(CoreForeign, InputOnlyWindowsShowWhatLiesBelowThem) {
  POINT off = primary_origin();
  OtherProgram other;
  Display* od = other.dpy();
  for (int i = 0; i < 96; ++i) XFreePixmap(od, XCreatePixmap(od, DefaultRootWindow(od), 1, 1, 1));
  const int bx = 600 + off.x, by = 300 + off.y;
  Window b = other.make_unmanaged_window(bx, by, 200, 150, 0x0000ff);
  XSetWindowAttributes a{};
  a.background_pixel = 0xff0000;
  Window c = XCreateWindow(od, b, 20, 20, 60, 60, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel, &a);
  XMapWindow(od, c);
  Window veil = make_input_only(od, b, 0, 0, 100, 100);  // above c among b's children
  Window root_veil = 0;
  const COLORREF kRedPixel = RGB(255, 0, 0), kBluePixel = RGB(0, 0, 255);
  const struct {
    const char* what;
    std::function<void()> change;
    Window window;
    COLORREF colour;
  } steps[] = {
      {"a window's InputOnly child over its other child", [] {}, c, kRedPixel},
      {"the child below unmapped", [&] { XUnmapWindow(od, c); }, b, kBluePixel},
      {"the child below mapped again", [&] { XMapWindow(od, c); }, c, kRedPixel},
      {"the InputOnly window moved off", [&] { XMoveWindow(od, veil, 120, 80); }, c, kRedPixel},
      {"the InputOnly window moved back", [&] { XMoveWindow(od, veil, 0, 0); }, c, kRedPixel},
      {"another InputOnly window over both, on the root",
       [&] { root_veil = make_input_only(od, DefaultRootWindow(od), bx - 10, by - 10, 80, 80); }, c,
       kRedPixel},
      {"the first InputOnly window gone", [&] { XDestroyWindow(od, veil); }, c, kRedPixel},
  };
  move_pointer(bx + 40, by + 40);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    XSync(od, False);
    for (int i = 0; i < 2; ++i) {
      next_tick();
      unsigned long long before = tinctra::x_round_trips();
      Tick t = tick();
      unsigned long long trips = tinctra::x_round_trips() - before;
      EXPECT_EQ(t.hwnd, tinctra::foreign_window(s.window));
      EXPECT_EQ(t.colour, s.colour);
      EXPECT_EQ(t.client.x, s.window == c ? 20 : 40);
      // The second tick at the same point: what the first found is confirmed with the
      // pointer query, and the pixel read adds one round trip.
      EXPECT_LE(trips, i == 0 ? 20u : 2u) << "tick " << i;
    }
  }
  // Over the desktop: an InputOnly root child and nothing else below it.
  Window desk_veil = make_input_only(od, DefaultRootWindow(od), 100 + off.x, 800 + off.y, 50, 50);
  move_pointer(120 + off.x, 820 + off.y);
  next_tick();
  Tick t = tick();
  EXPECT_EQ(t.hwnd, tinctra::foreign_window(DefaultRootWindow(display())));
  EXPECT_EQ(t.client.x, 120);
  EXPECT_NE(t.colour, CLR_INVALID);
  for (Window w : {desk_veil, root_veil}) XDestroyWindow(od, w);
  other.destroy(b);
}

// A pointer moving over a window of thousands of children: when the window under it
// changes, the links of the path that still hold stand and the descent goes on below
// them, a round trip a level. Moving to a neighbouring child, onto a child's own child
// and off it again, the tick makes the pointer query's round trip, one level's and the
// pixel read's; to another panel, a level more; below an InputOnly window over a panel,
// the look below it as well. Every answer is the window and colour under the pointer.
TEST(CoreForeign, ATickWhoseWindowChangesGoesOnFromTheLinksThatHold) {
  POINT off = primary_origin();
  OtherProgram other;
  Display* od = other.dpy();
  for (int i = 0; i < 160; ++i) XFreePixmap(od, XCreatePixmap(od, DefaultRootWindow(od), 1, 1, 1));
  // A managed client of two panels side by side, each of 50 x 50 tiles of 4 x 6 pixels
  // in two colours by column; one tile holds a window over its left half.
  Window client = other.make_window(500 + off.x, 300 + off.y, 400, 300, 0x000000);
  ASSERT_TRUE(client);
  constexpr int kCols = 50, kRows = 50, kTileW = 4, kTileH = 6;
  const unsigned long kEven = 0x336699, kOdd = 0x993366, kInner = 0x00aa00;
  Window panels[2];
  std::vector<Window> tiles[2];
  for (int p = 0; p < 2; ++p) {
    panels[p] = XCreateSimpleWindow(od, client, p * 200, 0, 200, 300, 0, 0, 0);
    for (int i = 0; i < kCols * kRows; ++i)
      tiles[p].push_back(XCreateSimpleWindow(od, panels[p], (i % kCols) * kTileW,
                                             (i / kCols) * kTileH, kTileW, kTileH, 0, 0,
                                             i % 2 ? kOdd : kEven));
    XMapSubwindows(od, panels[p]);
  }
  auto tile = [&](int p, int col, int row) { return tiles[p][row * kCols + col]; };
  Window holder = tile(0, 20, 10);
  Window inner = XCreateSimpleWindow(od, holder, 0, 0, 2, kTileH, 0, 0, kInner);
  XMapWindow(od, inner);
  XMapSubwindows(od, client);
  XSync(od, False);
  int cx = 0, cy = 0;
  Window unused;
  ASSERT_TRUE(XTranslateCoordinates(od, client, DefaultRootWindow(od), 0, 0, &cx, &cy, &unused));
  // Root position of pixel (dx, dy) of a tile.
  auto at = [&](int p, int col, int row, int dx, int dy) {
    return POINT{cx + p * 200 + col * kTileW + dx, cy + row * kTileH + dy};
  };
  auto colour = [](unsigned long pixel) {
    return RGB((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
  };
  struct Step {
    const char* what;
    POINT where;
    Window expected;
    COLORREF colour;
    unsigned long long trips;  // at most, the pixel read's included
  };
  std::vector<Step> steps = {
      {"a tile", at(0, 3, 5, 1, 2), tile(0, 3, 5), colour(kOdd), 20},
      {"the same tile", at(0, 3, 5, 2, 2), tile(0, 3, 5), colour(kOdd), 2},
  };
  for (int col = 4; col < 10; ++col)
    steps.push_back(
        {"the next tile", at(0, col, 5, 1, 2), tile(0, col, 5), colour(col % 2 ? kOdd : kEven), 3});
  steps.push_back({"a tile below", at(0, 9, 6, 1, 2), tile(0, 9, 6), colour(kOdd), 3});
  steps.push_back(
      {"a tile holding a window, beside it", at(0, 20, 10, 3, 2), holder, colour(kEven), 3});
  steps.push_back({"onto the window it holds", at(0, 20, 10, 1, 2), inner, colour(kInner), 3});
  steps.push_back({"off it again", at(0, 20, 10, 3, 3), holder, colour(kEven), 3});
  steps.push_back({"onto it once more", at(0, 20, 10, 1, 3), inner, colour(kInner), 3});
  steps.push_back(
      {"from it to the next tile", at(0, 21, 10, 1, 2), tile(0, 21, 10), colour(kOdd), 3});
  steps.push_back(
      {"a tile of the other panel", at(1, 7, 10, 1, 2), tile(1, 7, 10), colour(kOdd), 4});
  steps.push_back({"the next tile there", at(1, 8, 10, 1, 2), tile(1, 8, 10), colour(kEven), 3});
  steps.push_back(
      {"back to the first panel", at(0, 8, 10, 1, 2), tile(0, 8, 10), colour(kEven), 4});
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    move_pointer(static_cast<int>(s.where.x), static_cast<int>(s.where.y));
    next_tick();
    unsigned long long before = tinctra::x_round_trips();
    Tick t = tick();
    unsigned long long trips = tinctra::x_round_trips() - before;
    EXPECT_EQ(t.hwnd, tinctra::foreign_window(s.expected));
    EXPECT_EQ(t.colour, s.colour);
    EXPECT_LE(trips, s.trips) << s.where.x << "," << s.where.y;
    if (s.what == std::string("the next tile") && s.where.x == at(0, 4, 5, 1, 2).x)
      RecordProperty("next_tile_round_trips", static_cast<int>(trips));
  }

  // An InputOnly window over the second panel's bottom rows, above its tiles: a new
  // tile under it is found by looking below it again. The pointer query asked already
  // about the tiles between it and the tile found before (those made later, to the
  // right); a tile further down the stacking order (to the left) takes a round trip more.
  Window veil = make_input_only(od, panels[1], 0, 270, 200, 30);
  const int row = kRows - 1;
  int last = -1;
  for (int col : {10, 11, 12, 15, 16, 14, 13}) {
    SCOPED_TRACE(std::string("below the InputOnly window, tile ") + std::to_string(col));
    POINT p = at(1, col, row, 1, 2);
    move_pointer(static_cast<int>(p.x), static_cast<int>(p.y));
    next_tick();
    unsigned long long before = tinctra::x_round_trips();
    Tick t = tick();
    unsigned long long trips = tinctra::x_round_trips() - before;
    EXPECT_EQ(t.hwnd, tinctra::foreign_window(tile(1, col, row)));
    EXPECT_EQ(t.colour, colour(col % 2 ? kOdd : kEven));
    EXPECT_EQ(t.client.x, 1);
    EXPECT_EQ(t.client.y, 2);
    if (last >= 0) {
      EXPECT_LE(trips, col > last ? 3u : 4u);
    }
    if (last == 10) RecordProperty("input_only_round_trips", static_cast<int>(trips));
    last = col;
  }
  XDestroyWindow(od, veil);
  other.destroy(client);
}
