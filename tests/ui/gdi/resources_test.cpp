// Drawing never leaves X resources behind: many rounds of every drawing call, pixel
// read and icon draw leave the server's count of our client's resources (XRes) where
// the first round left it, and the GDI object count where it started.
// clang-format off
#include "tests/ui/gdi/gdi_fixture.h"  // first: it includes gtest, then Xlib
#include <X11/extensions/XRes.h>
// clang-format on

#include <cstring>

namespace {

// The server's count of the resources of the client that owns `ours`. Shape event
// selections are left out: the server counts one on a window for its owner when any
// client (a window manager noticing the window) selects shape events on it.
long server_resources(Display* dpy, XID ours) {
  int n = 0;
  XResType* types = nullptr;
  if (!XResQueryClientResources(dpy, ours, &n, &types)) return -1;
  const Atom shape_event = XInternAtom(dpy, "ShapeEvent", False);
  long total = 0;
  for (int i = 0; i < n; ++i)
    if (types[i].resource_type != shape_event) total += types[i].count;
  XFree(types);
  return total;
}

void one_round(HDC dc, HICON icon, int i) {
  HBRUSH b = CreateSolidBrush(RGB(i & 0xFF, 0, 16));
  RECT r{0, 0, 100, 40};
  FillRect(dc, &r, b);
  SetBkColor(dc, RGB(i & 0xFF, 0, 16));
  LOGFONT lf{};
  lf.lfHeight = -12;
  std::strcpy(lf.lfFaceName, "IPAPGothic");
  HFONT f = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, f);
  DrawText(dc, "&R \xe7\xb5\xb6\xe5\xaf\xbe", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  DeleteObject(f);
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  DrawFocusRect(dc, &r);
  if (icon) DrawIcon(dc, 60, 4, icon);
  GetPixel(dc, 5, 5);
  DeleteObject(b);
}

TEST(GdiResources, DrawingLeavesNoServerResourcesBehind) {
  Display* dpy = x11::display();
  ASSERT_NE(dpy, nullptr);
  Window win = gdi_test::make_window(dpy, 0, 0, 100, 40, 0);
  HICON icon = LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(130));
  const int objects = gdi::live_object_count();
  auto round_with_dc = [&](int i) {
    HDC dc = gdi_test::window_dc(win, 0, 0, 100, 40, true);
    one_round(dc, icon, i);
    gdi::destroy_window_dc(dc);
  };
  round_with_dc(0);  // the first round makes what is kept: the GC, the icon's picture
  XSync(dpy, False);
  const long after_first = server_resources(dpy, win);
  ASSERT_GT(after_first, 0);
  for (int i = 1; i < 2000; ++i) round_with_dc(i);
  XSync(dpy, False);
  EXPECT_EQ(server_resources(dpy, win), after_first);
  EXPECT_EQ(gdi::live_object_count(), objects);
  XDestroyWindow(dpy, win);
}

}  // namespace
