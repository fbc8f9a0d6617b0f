// A peer program for the demonstration and the end-to-end tests: one plain X window
// holding a row of colour patches of known colours, each 100 x 100 pixels, so that a
// probe has another program's client area (and, under the window manager, its title
// bar) to read.
//
//   patches [--at X,Y] [--title TEXT]
//
// Once the window is mapped and painted it prints its window id ("0x...") on stdout.
// Patch i covers client x 100*i to 100*i+99; the colours are listed in kPatches.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Patch {
  unsigned short red, green, blue;
};
const Patch kPatches[] = {{255, 0, 16}, {0, 0, 0}, {255, 255, 255}, {18, 52, 86}};
constexpr int kPatchSize = 100;
constexpr int kCount = sizeof kPatches / sizeof kPatches[0];

unsigned long AllocPixel(Display* dpy, const Patch& p) {
  XColor colour{};
  colour.red = p.red * 257;
  colour.green = p.green * 257;
  colour.blue = p.blue * 257;
  colour.flags = DoRed | DoGreen | DoBlue;
  if (!XAllocColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), &colour)) {
    return BlackPixel(dpy, DefaultScreen(dpy));
  }
  return colour.pixel;
}

}  // namespace

int main(int argc, char** argv) {
  int x = 100, y = 600;
  std::string title = "Tinctra patches";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--at") && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d", &x, &y) != 2) {
        std::fprintf(stderr, "patches: --at wants X,Y\n");
        return 2;
      }
    } else if (!std::strcmp(argv[i], "--title") && i + 1 < argc) {
      title = argv[++i];
    } else {
      std::fprintf(stderr, "usage: patches [--at X,Y] [--title TEXT]\n");
      return 2;
    }
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "patches: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  Window win = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), x, y, kPatchSize * kCount,
                                   kPatchSize, 0, 0, WhitePixel(dpy, screen));
  // Our own position, not the window manager's choice, with the client (not the frame)
  // at the requested place: StaticGravity.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | PMinSize | PMaxSize | PWinGravity;
  hints.x = x;
  hints.y = y;
  hints.min_width = hints.max_width = kPatchSize * kCount;
  hints.min_height = hints.max_height = kPatchSize;
  hints.win_gravity = StaticGravity;
  XSetWMNormalHints(dpy, win, &hints);
  Xutf8SetWMProperties(dpy, win, title.c_str(), title.c_str(), nullptr, 0, nullptr, nullptr,
                       nullptr);
  Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, win, &deleteWindow, 1);
  XSelectInput(dpy, win, ExposureMask | StructureNotifyMask);

  unsigned long pixels[kCount];
  for (int i = 0; i < kCount; ++i) pixels[i] = AllocPixel(dpy, kPatches[i]);
  GC gc = XCreateGC(dpy, win, 0, nullptr);
  XMapWindow(dpy, win);

  bool announced = false;
  for (;;) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type == Expose && ev.xexpose.count == 0) {
      for (int i = 0; i < kCount; ++i) {
        XSetForeground(dpy, gc, pixels[i]);
        XFillRectangle(dpy, win, gc, i * kPatchSize, 0, kPatchSize, kPatchSize);
      }
      XSync(dpy, False);
      if (!announced) {
        std::printf("0x%lx\n", win);
        std::fflush(stdout);
        announced = true;
      }
    } else if (ev.type == ClientMessage &&
               static_cast<Atom>(ev.xclient.data.l[0]) == deleteWindow) {
      break;
    }
  }
  XFreeGC(dpy, gc);
  XDestroyWindow(dpy, win);
  XCloseDisplay(dpy);
  return 0;
}
