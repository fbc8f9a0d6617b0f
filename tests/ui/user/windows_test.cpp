// Windows and messages on a real server: creation and destruction order, window words
// and texts, the queue's order, paint, timers, frames and placement under openbox,
// the manager's close, Alt+F4, iconic state, owned windows.
#include <gtest/gtest.h>
// X after gtest: Xlib's macros (None, Bool) clash with gtest's names.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "harness.h"
#include "platform/api/extensions.h"

using namespace coretest;

namespace {

bool contains_in_order(const std::vector<UINT>& got, const std::vector<UINT>& want) {
  size_t i = 0;
  for (UINT m : got) {
    if (i < want.size() && m == want[i]) ++i;
  }
  return i == want.size();
}

// The window manager's outermost frame around `client`: its ancestor that is a child of
// the root (some managers nest the client in more than one window).
Window frame_window(Window client) {
  Window w = client;
  for (;;) {
    Window root, parent;
    Window* kids = nullptr;
    unsigned n;
    if (!XQueryTree(display(), w, &root, &parent, &kids, &n)) return 0;
    if (kids) XFree(kids);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
}

// _NET_FRAME_EXTENTS as the window manager published it: left, right, top, bottom.
RECT frame_extents(Window client) {
  RECT r{0, 0, 0, 0};
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display(), client, XInternAtom(display(), "_NET_FRAME_EXTENTS", False), 0,
                         4, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
      data && format == 32 && n == 4) {
    long* v = reinterpret_cast<long*>(data);
    r = RECT{v[0], v[2], v[1], v[3]};
  }
  if (data) XFree(data);
  return r;
}

// The screen rectangle the user sees as the window: the client where X has it, widened
// by the published extents, in primary-monitor coordinates.
RECT seen_frame(Window client) {
  Window root, child;
  int x, y;
  unsigned w, h, border, depth;
  XGetGeometry(display(), client, &root, &x, &y, &w, &h, &border, &depth);
  XTranslateCoordinates(display(), client, root, 0, 0, &x, &y, &child);
  RECT e = frame_extents(client);  // left, top, right, bottom
  POINT off = primary_origin();
  return RECT{x - e.left - off.x, y - e.top - off.y, x + static_cast<LONG>(w) + e.right - off.x,
              y + static_cast<LONG>(h) + e.bottom - off.y};
}

// Whether the manager's outermost frame window covers `r` (primary-monitor coordinates):
// it is the frame, or holds it with invisible resize borders around.
bool frame_window_holds(Window client, const RECT& r) {
  Window f = frame_window(client);
  Window root, child;
  int x, y;
  unsigned w, h, border, depth;
  if (!XGetGeometry(display(), f, &root, &x, &y, &w, &h, &border, &depth)) return false;
  XTranslateCoordinates(display(), f, root, 0, 0, &x, &y, &child);
  POINT off = primary_origin();
  x -= off.x;
  y -= off.y;
  return x <= r.left && y <= r.top && x + static_cast<LONG>(w + 2 * border) >= r.right &&
         y + static_cast<LONG>(h + 2 * border) >= r.bottom;
}

POINT root_position(Window w) {
  int x, y;
  Window child;
  XTranslateCoordinates(display(), w, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
  return POINT{x, y};
}

TEST(CoreWindows, CreationDestructionAndWindowWords) {
  register_classes();
  clear_seen();
  HWND top = CreateWindowEx(0, "corerecorder", "上", WS_POPUP | WS_CAPTION, 10, 10, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);  // class names ignore case
  ASSERT_TRUE(top);
  HWND a = make_child(top, 1000, RECT{5, 5, 105, 25}, "CoreRecorder", "絶対座標");
  HWND b = make_child(a, 1001, RECT{1, 1, 20, 10});
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(contains_in_order(seen_messages(top), {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));

  EXPECT_EQ(GetDlgCtrlID(a), 1000);
  EXPECT_EQ(GetDlgItem(top, 1000), a);
  EXPECT_EQ(GetDlgItem(top, 1001), nullptr);  // a grandchild is not a dialog item
  EXPECT_EQ(GetParent(b), a);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_TRUE(IsChild(top, b));
  EXPECT_EQ(GetAncestor(b, GA_ROOT), top);

  char buf[64];
  EXPECT_EQ(GetWindowText(a, buf, sizeof buf), static_cast<int>(strlen("絶対座標")));
  EXPECT_STREQ(buf, "絶対座標");
  EXPECT_EQ(GetWindowText(a, buf, 8), 6);  // 7 bytes fit, but not half a character
  EXPECT_STREQ(buf, "絶対");
  EXPECT_TRUE(SetWindowText(a, "RGB(16)"));
  EXPECT_EQ(GetWindowTextLength(a), 7);

  EXPECT_EQ(GetWindowLongPtr(a, GWLP_ID), 1000);
  SetWindowLongPtr(a, GWLP_USERDATA, 0x1234);
  EXPECT_EQ(GetWindowLongPtr(a, GWLP_USERDATA), 0x1234);
  EXPECT_EQ(GetWindowLongPtr(a, GWL_STYLE) & WS_CHILD, WS_CHILD);
  EXPECT_EQ(GetWindowLongPtr(a, 0), 0);  // no extra bytes: 0, nothing written
  EXPECT_EQ(SetWindowLongPtr(a, 0, 5), 0);

  EXPECT_FALSE(EnableWindow(a, FALSE));  // was enabled
  EXPECT_TRUE(EnableWindow(a, TRUE));    // was disabled
  RECT rc;
  ASSERT_TRUE(GetClientRect(a, &rc));
  EXPECT_EQ(rc.right, 100);
  EXPECT_EQ(rc.bottom, 20);

  clear_seen();
  EXPECT_TRUE(DestroyWindow(top));
  // WM_DESTROY parent first, WM_NCDESTROY children first.
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen& s : seen()) {
    if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.push_back({s.hwnd, s.message});
  }
  std::vector<std::pair<HWND, UINT>> want = {{top, WM_DESTROY}, {a, WM_DESTROY},
                                             {b, WM_DESTROY},   {b, WM_NCDESTROY},
                                             {a, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(order, want);
  // Stale handles are answered with failures.
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(GetWindowText(a, buf, sizeof buf), 0);
  EXPECT_EQ(SendMessage(a, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_FALSE(PostMessage(top, WM_USER, 0, 0));
}

TEST(CoreWindows, CreateFailsForUnknownClassAndRefusingProcedure) {
  register_classes();
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr),
            nullptr);
  EXPECT_EQ(CreateWindowEx(0, "CoreRecorder", "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr),
            nullptr);  // a child needs a parent
  g_hook = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  clear_seen();
  EXPECT_EQ(CreateWindowEx(0, "CoreRecorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr),
            nullptr);
  g_hook = nullptr;
  ASSERT_FALSE(seen().empty());
  EXPECT_FALSE(IsWindow(seen().front().hwnd));
  EXPECT_EQ(seen().back().message, static_cast<UINT>(WM_NCDESTROY));
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "CoreRecorder";
  EXPECT_EQ(RegisterClass(&wc), 0);  // already there
}

TEST(CoreWindows, SentAtOncePostedInOrderThenQuitThenPaintThenTimer) {
  HWND h = make_top_level(RECT{100, 100, 300, 200});
  ASSERT_TRUE(h);
  pump_for(200);  // first paint done
  clear_seen();
  SetTimer(h, 9, 10, nullptr);
  InvalidateRect(h, nullptr, TRUE);
  PostMessage(h, WM_USER + 1, 0, 0);
  PostQuitMessage(7);
  PostMessage(h, WM_USER + 2, 0, 0);
  EXPECT_EQ(SendMessage(h, WM_USER + 3, 0, 0), 0);
  EXPECT_EQ(seen_messages(h), (std::vector<UINT>{WM_USER + 3}));  // sent: handled at once
  usleep(20000);
  MSG m;
  std::vector<UINT> got;
  for (;;) {
    BOOL r = GetMessage(&m, nullptr, 0, 0);
    got.push_back(m.message);
    if (!r) break;
    DispatchMessage(&m);
  }
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT}));
  got.clear();
  while (got.size() < 2 && GetMessage(&m, nullptr, 0, 0)) {
    if (m.message == WM_PAINT || m.message == WM_TIMER) got.push_back(m.message);
    DispatchMessage(&m);
  }
  EXPECT_EQ(got, (std::vector<UINT>{WM_PAINT, WM_TIMER}));
  KillTimer(h, 9);
  DestroyWindow(h);
}

TEST(CoreWindows, PaintMergesInvalidationsAndErases) {
  HWND h = make_top_level(RECT{100, 100, 300, 200});
  pump_for(200);
  RECT painted{};
  BOOL erased = FALSE;
  int paints = 0, erases = 0;
  g_hook = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (w != h) return false;
    if (m == WM_ERASEBKGND) {
      ++erases;
      *r = 1;
      return true;
    }
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    painted = ps.rcPaint;
    erased = ps.fErase;
    EndPaint(w, &ps);
    ++paints;
    *r = 0;
    return true;
  };
  RECT a{10, 10, 20, 20}, b{50, 5, 60, 30};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, TRUE);
  pump_for(100);
  g_hook = nullptr;
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(erases, 1);
  EXPECT_FALSE(erased);  // the erase message answered non-zero
  EXPECT_EQ(painted.left, 10);
  EXPECT_EQ(painted.top, 5);
  EXPECT_EQ(painted.right, 60);
  EXPECT_EQ(painted.bottom, 30);
  DestroyWindow(h);
}

TEST(CoreWindows, APaintHandlerThatValidatesNothingIsNotAskedForEver) {
  HWND h = make_top_level(RECT{100, 100, 300, 200});
  pump_for(100);
  int paints = 0, again = 0;
  g_hook = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (w != h || m != WM_PAINT) return false;
    ++paints;
    if (again > 0) {  // validates, then asks for one more paint
      --again;
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      InvalidateRect(w, nullptr, FALSE);
    }
    *r = 0;
    return true;  // without BeginPaint when `again` is 0
  };
  InvalidateRect(h, nullptr, FALSE);
  pump_for(100);
  EXPECT_EQ(paints, 1);
  paints = 0;
  again = 2;
  InvalidateRect(h, nullptr, FALSE);
  pump_for(100);
  EXPECT_EQ(paints, 3);  // the invalidations made while painting were kept
  g_hook = nullptr;
  DestroyWindow(h);
}

TEST(CoreWindows, TimersTickRestartAndDieWithTheirWindow) {
  HWND h = make_top_level(RECT{100, 100, 300, 200});
  EXPECT_FALSE(KillTimer(h, 1));  // none runs: harmless
  EXPECT_EQ(SetTimer(h, 1, 20, nullptr), 1u);
  clear_seen();
  ASSERT_TRUE(pump_until([&] {
    auto v = seen_messages(h);
    return std::count(v.begin(), v.end(), static_cast<UINT>(WM_TIMER)) >= 3;
  }));
  for (const Seen& s : seen()) {
    if (s.message == WM_TIMER) {
      EXPECT_EQ(s.wParam, 1u);
    }
  }
  EXPECT_TRUE(KillTimer(h, 1));
  clear_seen();
  pump_for(60);
  auto after = seen_messages(h);
  EXPECT_EQ(std::count(after.begin(), after.end(), static_cast<UINT>(WM_TIMER)), 0);
  SetTimer(h, 1, 20, nullptr);
  DestroyWindow(h);
  EXPECT_FALSE(KillTimer(h, 1));  // destroying the window killed it
}

TEST(CoreWindows, FramedWindowIsPlacedByItsFrameAndHasAFixedSize) {
  HWND h = make_top_level(RECT{300, 200, 500, 350});
  ASSERT_TRUE(h);
  Window xid = tinctra::native_window(h);
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  EXPECT_EQ(cr.right, 200);
  EXPECT_EQ(cr.bottom, 150);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  EXPECT_EQ(origin.x, 300);
  EXPECT_EQ(origin.y, 200);
  // The frame the manager draws is where GetWindowRect says.
  POINT off = primary_origin();
  POINT client = root_position(xid);
  EXPECT_EQ(client.x, 300 + off.x);
  EXPECT_EQ(client.y, 200 + off.y);
  RECT seen = seen_frame(xid);
  EXPECT_EQ(seen.left, wr.left);
  EXPECT_EQ(seen.top, wr.top);
  EXPECT_EQ(seen.right, wr.right);
  EXPECT_EQ(seen.bottom, wr.bottom);
  EXPECT_TRUE(frame_window_holds(xid, wr));

  // Moving the window moves its frame there.
  SetWindowPos(h, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  pump_until([&] { return seen_frame(xid).left == 50; }, 2000);
  seen = seen_frame(xid);
  EXPECT_EQ(seen.left, 50);
  EXPECT_EQ(seen.top, 60);
  GetWindowRect(h, &wr);
  EXPECT_EQ(wr.left, 50);
  EXPECT_EQ(wr.top, 60);

  XSizeHints hints;
  long supplied;
  ASSERT_TRUE(XGetWMNormalHints(display(), xid, &hints, &supplied));
  EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
  EXPECT_EQ(hints.min_width, 200);
  EXPECT_EQ(hints.max_width, 200);
  EXPECT_EQ(hints.min_height, 150);
  EXPECT_EQ(hints.max_height, 150);
  std::string actions = run("xprop -id " + std::to_string(xid) + " _NET_WM_ALLOWED_ACTIONS");
  EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
  EXPECT_EQ(actions.find("MAXIMIZE"), std::string::npos) << actions;
  // openbox keeps minimising in its own window menu whatever the hints say (it never
  // lets hints take that away), as Windows lets a dialog without a minimise box be
  // minimised by other means; the hints ask for no minimise function or button.
  std::string motif = run("xprop -id " + std::to_string(xid) + " _MOTIF_WM_HINTS");
  EXPECT_NE(motif.find("= 0x3, 0x24, 0x1a"), std::string::npos)
      << motif;  // move+close; border, title, menu
  EXPECT_EQ(actions.find("RESIZE"), std::string::npos) << actions;

  MONITORINFO mi{sizeof mi, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi));
  EXPECT_EQ(mi.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  EXPECT_EQ(mi.rcMonitor.left, 0);
  EXPECT_EQ(mi.rcMonitor.right, 1920);
  // The work area is the screen less what panels reserve, as the manager publishes it.
  {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long bottom = 1080;
    if (XGetWindowProperty(display(), DefaultRootWindow(display()),
                           XInternAtom(display(), "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL,
                           &type, &format, &n, &after, &data) == Success &&
        data && format == 32 && n == 4) {
      long* v = reinterpret_cast<long*>(data);
      bottom = v[1] + v[3];
    }
    if (data) XFree(data);
    EXPECT_EQ(mi.rcWork.bottom, bottom);
  }
  DestroyWindow(h);
}

TEST(CoreWindows, AResizableWindowsFrameIsMeasuredToo) {
  register_classes();
  // A sizable window's frame may differ from a fixed one's (openbox adds a handle at the
  // bottom).
  DWORD style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
  HWND h = CreateWindowEx(0, "CoreRecorder", "sizable", style, 200, 200, 300, 200, nullptr, nullptr,
                          nullptr, nullptr);
  ShowWindow(h, SW_SHOW);
  ASSERT_TRUE(wait_managed(h));
  // Reparented is not yet placed: the manager may move the new frame to its place after,
  // and says so with a ConfigureNotify of its own, which is waited for here.
  RECT wr;
  pump_until([&] { return GetWindowRect(h, &wr) && wr.left == 200 && wr.top == 200; });
  Window xid = tinctra::native_window(h);
  GetWindowRect(h, &wr);
  EXPECT_EQ(wr.left, 200);
  EXPECT_EQ(wr.right - wr.left, 300);
  EXPECT_EQ(wr.bottom - wr.top, 200);
  RECT seen = seen_frame(xid);
  EXPECT_EQ(seen.left, 200);
  EXPECT_EQ(seen.top, 200);
  EXPECT_EQ(seen.right - seen.left, 300);
  EXPECT_EQ(seen.bottom - seen.top, 200);
  EXPECT_TRUE(frame_window_holds(xid, wr));
  RECT adjusted{0, 0, 100, 100};
  AdjustWindowRectEx(&adjusted, style, FALSE, 0);
  RECT cr;
  GetClientRect(h, &cr);
  EXPECT_EQ(adjusted.right - adjusted.left - 100, 300 - cr.right);
  EXPECT_EQ(adjusted.bottom - adjusted.top - 100, 200 - cr.bottom);
  DestroyWindow(h);
}

TEST(CoreWindows, ManagerCloseAndAltF4ArriveAsScClose) {
  HWND h = make_top_level(RECT{100, 100, 300, 200});
  Window xid = tinctra::native_window(h);
  clear_seen();
  // The manager's close: WM_DELETE_WINDOW, as the close button sends it.
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = xid;
  ev.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display(), "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  OtherProgram other;
  XSendEvent(other.dpy(), xid, False, NoEventMask, &ev);
  XSync(other.dpy(), False);
  ASSERT_TRUE(pump_until([&] { return !IsWindow(h); }));
  bool sc_close = false;
  for (const Seen& s : seen()) {
    if (s.message == WM_SYSCOMMAND && (s.wParam & 0xFFF0) == SC_CLOSE) sc_close = true;
  }
  EXPECT_TRUE(sc_close);
  EXPECT_TRUE(contains_in_order(seen_messages(h), {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));

  HWND h2 = make_top_level(RECT{100, 100, 300, 200});
  clear_seen();
  key("Alt_L", true);
  tap("F4");
  key("Alt_L", false);
  ASSERT_TRUE(pump_until([&] { return !IsWindow(h2); }));
  EXPECT_TRUE(contains_in_order(seen_messages(h2), {WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE}));
}

TEST(CoreWindows, SystemMenuMoveStartsTheManagersKeyboardMove) {
  HWND h = make_top_level(RECT{300, 300, 500, 400});
  RECT before;
  GetWindowRect(h, &before);
  SendMessage(h, WM_SYSCOMMAND, SC_MOVE, 0);
  pump_for(100);
  for (int i = 0; i < 5; ++i) tap("Right");
  tap("Return");
  ASSERT_TRUE(pump_until([&] {
    RECT now;
    GetWindowRect(h, &now);
    return now.left > before.left;
  }));
  RECT after;
  GetWindowRect(h, &after);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  DestroyWindow(h);
}

TEST(CoreWindows, IconicStateFollowsTheManager) {
  // With a minimise box, so that every manager lets it be minimised (icewm, following
  // the hints, minimises no window that offers no minimise function).
  HWND h = make_top_level(RECT{100, 100, 300, 200}, "core test", 0,
                          WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_FALSE(IsIconic(h));
  ShowWindow(h, SW_MINIMIZE);
  EXPECT_TRUE(pump_until([&] { return IsIconic(h) != FALSE; }));
  ShowWindow(h, SW_RESTORE);
  EXPECT_TRUE(pump_until([&] { return IsIconic(h) == FALSE; }));
  DestroyWindow(h);
}

TEST(CoreWindows, FocusLeavingAHiddenOrDestroyedChildGoesToItsParent) {
  HWND top = make_top_level(RECT{100, 100, 300, 200});
  HWND a = make_child(top, 1, RECT{0, 0, 10, 10});
  HWND b = make_child(top, 2, RECT{20, 0, 30, 10});
  SetFocus(a);
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(GetFocus(), top);
  SetFocus(b);
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), top);
  EXPECT_EQ(GetActiveWindow(), top);
  ShowWindow(top, SW_HIDE);  // no owner to take the activation
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  DestroyWindow(top);
}

TEST(CoreWindows, OwnedWindowIsTransientAndADisabledOwnerTakesNoInput) {
  HWND owner = make_top_level(RECT{100, 100, 400, 300}, "owner", WS_EX_APPWINDOW);
  RECT r{500, 100, 700, 200};
  AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION, FALSE, 0);
  HWND owned = CreateWindowEx(0, "CoreRecorder", "owned", WS_POPUP | WS_CAPTION, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, owner, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owned);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  Window transient = 0;
  ASSERT_TRUE(XGetTransientForHint(display(), tinctra::native_window(owned), &transient));
  EXPECT_EQ(transient, tinctra::native_window(owner));
  // The owned window has no taskbar entry; the app window does.
  std::string s1 =
      run("xprop -id " + std::to_string(tinctra::native_window(owned)) + " _NET_WM_STATE");
  EXPECT_NE(s1.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << s1;
  std::string s2 =
      run("xprop -id " + std::to_string(tinctra::native_window(owner)) + " _NET_WM_STATE");
  EXPECT_EQ(s2.find("SKIP_TASKBAR"), std::string::npos) << s2;

  ShowWindow(owned, SW_SHOW);
  EnableWindow(owner, FALSE);
  pump_until([&] { return GetForegroundWindow() == owned; });
  EXPECT_EQ(GetActiveWindow(), owned);
  POINT off = primary_origin();
  clear_seen();
  click(200 + off.x, 200 + off.y);
  pump_for(200);
  auto to_owner = seen_messages(owner);
  EXPECT_EQ(std::count(to_owner.begin(), to_owner.end(), static_cast<UINT>(WM_LBUTTONDOWN)), 0);
  EXPECT_EQ(GetActiveWindow(), owned);  // the click sent the user to the owned window
  EnableWindow(owner, TRUE);
  DestroyWindow(owned);
  // Destroying the active owned window activates its owner again.
  EXPECT_EQ(GetActiveWindow(), owner);
  DestroyWindow(owner);
}

}  // namespace
