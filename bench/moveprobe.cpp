// A moving probe on the running Tinctra, driven the way a user drives it: presses on
// the probe icon by XTest, moves to a start point and then moves the pointer by one
// pixel for every reading, so that each reading shows a new position. A reading is a
// change of the position edit's _NET_WM_NAME to the expected text; it is on screen at
// the position edit's next damage (XDamage) after that.
//
//   moveprobe [--readings N] [--latency] [--at X,Y] [--windows N] [--gradient]
//             [--tiles N [--input-only]] [--pid NAME=PID]...
//
// --latency waits a random 0 to 100 ms after each reading before it moves, so that the
// moves fall at every phase of the 100 ms timer, and reports the time from each move to
// its reading on screen. --windows N maps N other top-level windows (managed, 40 x 30,
// away from the dialog and the start point) first. --gradient maps a managed window of
// a gradient under the start point first, every column of it another colour, so that
// every reading is a new colour. --tiles N maps, once the probe is pressed, a managed
// window of N children of 6 x 8 pixels, 100 a row, the start point on the last column of
// one in the bottom row, so that every reading is over another child of the window;
// --input-only adds an InputOnly window over the two bottom rows, above the children
// (what shows is the child below it). --pid gives processes whose CPU time
// (all threads, /proc/PID/task/*/schedstat) is reported per reading, from the first
// reading to the last. Prints one line of NAME=VALUE fields.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "wintext.h"

namespace {

double now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// CPU time of a process, all its threads, in nanoseconds.
double cpu_ns(long pid) {
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  double total = 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::FILE* f = std::fopen((dir + "/" + e->d_name + "/schedstat").c_str(), "r");
    if (!f) continue;
    double run = 0;
    if (std::fscanf(f, "%lf", &run) == 1) total += run;
    std::fclose(f);
  }
  closedir(d);
  return total;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

struct Probe {
  Display* d = nullptr;
  Window position = 0;
  Atom net_wm_name = 0;
  int damage_event = -1;
  std::string text;      // the position edit's text as last seen
  double text_time = 0;  // when it changed to that
  double damage_time = 0;

  void move(int x, int y) {
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XFlush(d);
  }

  // Handles the events queued or arriving within `ms`.
  void pump(double ms) {
    const double end = now_ms() + ms;
    for (;;) {
      while (XPending(d)) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == PropertyNotify && ev.xproperty.window == position &&
            ev.xproperty.atom == net_wm_name && ev.xproperty.state == PropertyNewValue) {
          std::string t = wintext::Text(d, position);
          if (t != text) {
            text = t;
            text_time = now_ms();
          }
        } else if (damage_event >= 0 && ev.type == damage_event + XDamageNotify) {
          damage_time = now_ms();
        }
      }
      const double left = end - now_ms();
      if (left <= 0) return;
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left) + 1);
    }
  }

  // Waits until the position edit shows `want`; false after `ms`.
  bool wait_text(const std::string& want, double ms) {
    const double end = now_ms() + ms;
    while (text != want) {
      if (now_ms() >= end) return false;
      pump(5);
    }
    return true;
  }

  // The first damage of the position edit at or after `since`, waited for up to `ms`;
  // `since` itself when none comes.
  double wait_damage(double since, double ms) {
    const double end = now_ms() + ms;
    while (damage_time < since && now_ms() < end) pump(2);
    return damage_time >= since ? damage_time : since;
  }
};

std::string position_text(int x, int y) { return std::to_string(x) + " x " + std::to_string(y); }

// Maps `n` managed top-level windows along the bottom of the screen and waits until
// each is mapped (the window manager has framed it).
std::vector<Window> other_windows(Display* d, int n) {
  std::vector<Window> windows;
  const int screen_h = DisplayHeight(d, DefaultScreen(d));
  for (int i = 0; i < n; ++i) {
    const int x = (i * 37) % 1100, y = screen_h - 120 + (i * 13) % 60;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, 40, 30, 0, 0,
                                   0x808080 + static_cast<unsigned long>(i % 64));
    XSizeHints h{};
    h.flags = USPosition | PPosition;
    h.x = x;
    h.y = y;
    XSetWMNormalHints(d, w, &h);
    XStoreName(d, w, "moveprobe other window");
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    windows.push_back(w);
  }
  XFlush(d);
  int mapped = 0;
  const double end = now_ms() + 60000;
  while (mapped < n && now_ms() < end) {
    XEvent ev;
    if (XCheckTypedEvent(d, MapNotify, &ev)) {
      ++mapped;
      continue;
    }
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 50);
  }
  XSync(d, False);
  return windows;
}

// A managed window around (x, y) whose every column is another colour (its background,
// which the server paints itself), mapped and framed before it returns.
Window gradient_window(Display* d, int x, int y) {
  const int w = 240, h = 120;
  const int screen = DefaultScreen(d);
  Pixmap pixmap = XCreatePixmap(d, DefaultRootWindow(d), w, h, DefaultDepth(d, screen));
  GC gc = XCreateGC(d, pixmap, 0, nullptr);
  for (int c = 0; c < w; ++c) {
    const unsigned long r = (c * 3) & 255, g = (c * 5 + 80) & 255, b = (255 - c) & 255;
    XSetForeground(d, gc, r << 16 | g << 8 | b);  // TrueColor, 8 bits a component
    XDrawLine(d, pixmap, gc, c, 0, c, h - 1);
  }
  XFreeGC(d, gc);
  Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), x - w / 2, y - h / 2, w, h, 0, 0, 0);
  XSetWindowBackgroundPixmap(d, win, pixmap);
  XFreePixmap(d, pixmap);
  XSizeHints hints{};
  hints.flags = USPosition | PPosition;
  hints.x = x - w / 2;
  hints.y = y - h / 2;
  XSetWMNormalHints(d, win, &hints);
  XStoreName(d, win, "moveprobe gradient");
  XSelectInput(d, win, StructureNotifyMask);
  XMapWindow(d, win);
  XEvent ev;
  const double end = now_ms() + 10000;
  while (now_ms() < end && !XCheckTypedWindowEvent(d, win, MapNotify, &ev)) {
    XFlush(d);
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 50);
  }
  XSync(d, False);
  return win;
}

// The window of --tiles, mapped and framed before it returns: `n` children in rows of
// 100, asked for where the point (x, y) is on the last column of child 50 of the last
// full row. The manager places the frame there, not the client: (x, y) is moved to
// that pixel where the window landed.
Window tiles_window(Display* d, int n, int* x, int* y, bool input_only) {
  constexpr int kCols = 100, kW = 6, kH = 8;
  const int rows = std::max(1, n / kCols);
  const int dx = 50 * kW + kW - 1, dy = (rows - 1) * kH + kH / 2;
  const int left = *x - dx, top = *y - dy;
  Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), left, top, kCols * kW, rows * kH, 0, 0,
                                   0x202020);
  for (int i = 0; i < n; ++i)
    XCreateSimpleWindow(d, win, (i % kCols) * kW, (i / kCols) * kH, kW, kH, 0, 0,
                        i % 2 ? 0x993366 : 0x336699);
  XMapSubwindows(d, win);
  if (input_only) {
    XSetWindowAttributes a{};
    Window veil = XCreateWindow(d, win, 0, (rows - 2) * kH, kCols * kW, 2 * kH, 0, 0, InputOnly,
                                CopyFromParent, 0, &a);
    XMapRaised(d, veil);
  }
  XSizeHints hints{};
  hints.flags = USPosition | PPosition;
  hints.x = left;
  hints.y = top;
  XSetWMNormalHints(d, win, &hints);
  XStoreName(d, win, "moveprobe tiles");
  XSelectInput(d, win, StructureNotifyMask);
  XMapWindow(d, win);
  XEvent ev;
  const double end = now_ms() + 10000;
  while (now_ms() < end && !XCheckTypedWindowEvent(d, win, MapNotify, &ev)) {
    XFlush(d);
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 50);
  }
  XSync(d, False);
  Window child;
  XTranslateCoordinates(d, win, DefaultRootWindow(d), dx, dy, x, y, &child);
  return win;
}

}  // namespace

int main(int argc, char** argv) {
  int readings = 100, windows = 0, tiles = 0;
  bool latency = false, gradient = false, input_only = false;
  int at_x = 1250, at_y = 750;
  std::vector<std::pair<std::string, long>> pids;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--readings" && i + 1 < argc) {
      readings = std::atoi(argv[++i]);
    } else if (a == "--latency") {
      latency = true;
    } else if (a == "--at" && i + 1 < argc &&
               std::sscanf(argv[i + 1], "%d,%d", &at_x, &at_y) == 2) {
      ++i;
    } else if (a == "--gradient") {
      gradient = true;
    } else if (a == "--tiles" && i + 1 < argc) {
      tiles = std::atoi(argv[++i]);
    } else if (a == "--input-only") {
      input_only = true;
    } else if (a == "--windows" && i + 1 < argc) {
      windows = std::atoi(argv[++i]);
    } else if (a == "--pid" && i + 1 < argc && std::strchr(argv[i + 1], '=')) {
      std::string v = argv[++i];
      size_t eq = v.find('=');
      pids.push_back({v.substr(0, eq), std::atol(v.c_str() + eq + 1)});
    } else {
      std::fprintf(stderr,
                   "usage: moveprobe [--readings N] [--latency] [--at X,Y] [--windows N] "
                   "[--gradient] [--tiles N [--input-only]] [--pid NAME=PID]...\n");
      return 2;
    }
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  wintext::IgnoreXErrors();
  std::vector<Window> others = other_windows(d, windows);
  if (gradient) others.push_back(gradient_window(d, at_x, at_y));
  Window dialog = wintext::ProbeDialog(d);
  Probe p;
  p.d = d;
  p.position = dialog ? wintext::Control(d, dialog, wintext::kIdPosition) : 0;
  p.net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
  wintext::Rect icon;
  if (!p.position || !wintext::RootRect(d, wintext::Control(d, dialog, wintext::kIdProbe), &icon)) {
    std::fprintf(stderr, "moveprobe: no probe dialog\n");
    return 1;
  }
  XSelectInput(d, p.position, PropertyChangeMask);
  int damage_error;
  if (XDamageQueryExtension(d, &p.damage_event, &damage_error)) {
    XDamageCreate(d, p.position, XDamageReportRawRectangles);
  } else {
    p.damage_event = -1;
  }
  p.text = wintext::Text(d, p.position);
  p.move(icon.centre_x(), icon.centre_y());
  p.pump(50);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XFlush(d);
  p.pump(50);
  if (tiles > 0) {  // mapped now, so that it cannot cover the probe icon
    others.push_back(tiles_window(d, tiles, &at_x, &at_y, input_only));
    p.pump(50);
  }
  int x = at_x, y = at_y;
  p.move(x, y);
  bool ok = p.wait_text(position_text(x, y), 5000);

  std::mt19937 random(12345);
  std::uniform_real_distribution<double> phase(0, 100);
  std::vector<double> to_screen, to_text, beyond_period;
  std::vector<double> cpu0;
  for (auto& pid : pids) cpu0.push_back(cpu_ns(pid.second));
  const double start = now_ms();
  double last_screen = p.wait_damage(p.text_time, 50);
  int seen = 0;
  for (; ok && seen < readings; ++seen) {
    if (latency) p.pump(phase(random));
    x = x == at_x ? at_x + 1 : at_x;  // one pixel to and fro
    p.move(x, y);
    const double moved = now_ms();
    if (!(ok = p.wait_text(position_text(x, y), 5000))) break;
    const double shown = p.wait_damage(p.text_time, 50);
    to_text.push_back(p.text_time - moved);
    to_screen.push_back(shown - moved);
    beyond_period.push_back(shown - last_screen - 100);
    last_screen = shown;
  }
  const double seconds = (now_ms() - start) / 1e3;
  std::vector<double> cpu1;
  for (auto& pid : pids) cpu1.push_back(cpu_ns(pid.second));
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  for (Window w : others) XDestroyWindow(d, w);
  XSync(d, False);

  std::printf("readings=%d seconds=%.2f readings_per_s=%.2f", seen, seconds,
              seconds > 0 ? seen / seconds : 0.0);
  for (size_t i = 0; i < pids.size(); ++i)
    std::printf(" %s_cpu_us_per_reading=%.1f", pids[i].first.c_str(),
                seen ? (cpu1[i] - cpu0[i]) / 1e3 / seen : -1.0);
  if (latency) {
    std::printf(
        " latency_median_ms=%.1f latency_p95_ms=%.1f latency_max_ms=%.1f text_median_ms=%.1f "
        "beyond_period_median_ms=%.1f beyond_period_p95_ms=%.1f",
        quantile(to_screen, 0.5), quantile(to_screen, 0.95), quantile(to_screen, 1.0),
        quantile(to_text, 0.5), quantile(beyond_period, 0.5), quantile(beyond_period, 0.95));
    std::vector<double> paint;  // from the published text to the paint on screen
    for (size_t i = 0; i < to_screen.size(); ++i) paint.push_back(to_screen[i] - to_text[i]);
    std::printf(" paint_after_text_median_ms=%.2f paint_after_text_p95_ms=%.2f",
                quantile(paint, 0.5), quantile(paint, 0.95));
  }
  std::printf("\n");
  XCloseDisplay(d);
  return ok ? 0 : 1;
}
