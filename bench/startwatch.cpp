// Start-up and memory of one X program, as the benchmark compares them: runs the
// command, and reports the time from exec to its first top-level window being mapped,
// the time to the end of its first paint (the last damage to the screen before the
// screen has stayed unchanged for a quiet period), its resident size then, and the CPU
// time it had used. Watches through XDamage on the root window, so it costs the program
// under test nothing. A program that keeps redrawing a live area (a magnifier, a colour
// preview) never leaves the screen quiet, so only damage to a rectangle not damaged
// before counts as painting: the first paint ends with the last new rectangle.
//
//   startwatch [--quiet MS] [--timeout MS] [--keep] -- command args...
//
// Prints one line: map_ms=.. paint_ms=.. rss_kb=.. cpu_ms=.. (or an error on stderr and
// a non-zero status when no window appeared). The program is ended with SIGTERM after
// the measurement unless --keep is given, in which case its pid is printed too.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

namespace {

double now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long status_kb(pid_t pid, const char* key) {
  std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
      kb = std::atol(line + n + 1);
      break;
    }
  }
  std::fclose(f);
  return kb;
}

double cpu_ms(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  char buf[1024];
  size_t len = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[len] = 0;
  const char* p = std::strrchr(buf, ')');  // the command name may hold spaces
  if (!p) return -1;
  unsigned long ut = 0, st = 0;
  // Fields after the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt
  // cmajflt utime stime.
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st) != 2)
    return -1;
  return (ut + st) * 1000.0 / sysconf(_SC_CLK_TCK);
}

}  // namespace

int main(int argc, char** argv) {
  double quiet = 300, timeout = 15000;
  bool keep = false;
  int i = 1;
  for (; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--quiet") && i + 1 < argc) {
      quiet = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc) {
      timeout = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--keep")) {
      keep = true;
    } else if (!std::strcmp(argv[i], "--")) {
      ++i;
      break;
    } else {
      break;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: startwatch [--quiet MS] [--timeout MS] [--keep] -- cmd...\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "startwatch: cannot open the display\n");
    return 2;
  }
  int dmg_event, dmg_error;
  if (!XDamageQueryExtension(dpy, &dmg_event, &dmg_error)) {
    std::fprintf(stderr, "startwatch: no DAMAGE extension\n");
    return 2;
  }
  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  Damage damage = XDamageCreate(dpy, root, XDamageReportRawRectangles);
  XSync(dpy, False);
  // Drain what is already there so that only the program's own drawing counts.
  while (XPending(dpy)) {
    XEvent ev;
    XNextEvent(dpy, &ev);
  }

  double t0 = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(dpy));
    execvp(argv[i], argv + i);
    std::fprintf(stderr, "startwatch: cannot run %s: %s\n", argv[i], std::strerror(errno));
    _exit(127);
  }
  double t_map = -1, t_last = -1;
  std::set<std::tuple<int, int, int, int>> seen;
  bool exited = false;
  int status = 0;
  for (;;) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      double t = now_ms();
      if (ev.type == MapNotify && ev.xmap.event == root && t_map < 0) {
        t_map = t;
        t_last = t;
      } else if (ev.type == dmg_event + XDamageNotify && t_map >= 0) {
        const XRectangle& a = reinterpret_cast<XDamageNotifyEvent*>(&ev)->area;
        if (seen.emplace(a.x, a.y, a.width, a.height).second) t_last = t;
      }
    }
    double t = now_ms();
    if (t_map >= 0 && t - t_last >= quiet) break;
    if (t - t0 >= timeout) break;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
    pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
    double wait = t_map >= 0 ? t_last + quiet - t : 20;
    if (wait > 20) wait = 20;  // keep checking on the child
    poll(&pfd, 1, wait < 1 ? 1 : static_cast<int>(wait));
  }
  if (exited || t_map < 0) {
    if (!exited) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    std::fprintf(stderr, "startwatch: %s showed no window (%s)\n", argv[i],
                 exited ? "it exited" : "timed out");
    return 1;
  }
  long rss = status_kb(pid, "VmRSS");
  double cpu = cpu_ms(pid);
  if (keep) {
    std::printf("map_ms=%.1f paint_ms=%.1f rss_kb=%ld cpu_ms=%.0f pid=%d\n", t_map - t0,
                t_last - t0, rss, cpu, pid);
    return 0;
  }
  std::printf("map_ms=%.1f paint_ms=%.1f rss_kb=%ld cpu_ms=%.0f\n", t_map - t0, t_last - t0, rss,
              cpu);
  std::fflush(stdout);
  kill(pid, SIGTERM);
  for (int k = 0; k < 100 && waitpid(pid, &status, WNOHANG) != pid; ++k) usleep(10000);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  XDamageDestroy(dpy, damage);
  XCloseDisplay(dpy);
  return 0;
}
