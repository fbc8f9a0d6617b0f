// The wintext command: Tinctra's windows as seen from a shell.
//
//   wintext dialog            the probe dialog's window id
//   wintext about             the About box's window id, if one is shown
//   wintext text ID           the text of control ID of the probe dialog
//   wintext centre ID         "x y": the centre of control ID in root coordinates
//   wintext rect [ID]         "x y width height" of control ID, or of the dialog's client
//   wintext controls          one line per control of the probe dialog: ID, tab, text
//
// Exits 1 when the window asked for does not exist.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "wintext.h"

namespace {

void ForEachControl(Display* dpy, Window w, const std::function<void(Window, long)>& fn) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    if (auto id = wintext::ControlId(dpy, children[i])) fn(children[i], *id);
    ForEachControl(dpy, children[i], fn);
  }
  if (children) XFree(children);
}

int Run(Display* dpy, int argc, char** argv) {
  const char* cmd = argv[1];
  if (!std::strcmp(cmd, "about")) {
    Window about = wintext::AboutBox(dpy);
    if (!about) return 1;
    std::printf("0x%lx\n", about);
    return 0;
  }
  Window dialog = wintext::ProbeDialog(dpy);
  if (!dialog) return 1;
  if (!std::strcmp(cmd, "dialog")) {
    std::printf("0x%lx\n", dialog);
  } else if (!std::strcmp(cmd, "rect")) {
    Window w = argc == 3 ? wintext::Control(dpy, dialog, std::strtol(argv[2], nullptr, 0)) : dialog;
    wintext::Rect r;
    if (!w || !wintext::RootRect(dpy, w, &r)) return 1;
    std::printf("%d %d %d %d\n", r.x, r.y, r.width, r.height);
  } else if (!std::strcmp(cmd, "controls")) {
    ForEachControl(dpy, dialog, [dpy](Window w, long id) {
      std::printf("%ld\t%s\n", id, wintext::Text(dpy, w).c_str());
    });
  } else if ((!std::strcmp(cmd, "text") || !std::strcmp(cmd, "centre")) && argc == 3) {
    Window control = wintext::Control(dpy, dialog, std::strtol(argv[2], nullptr, 0));
    if (!control) return 1;
    if (cmd[0] == 't') {
      std::printf("%s\n", wintext::Text(dpy, control).c_str());
    } else {
      wintext::Rect r;
      if (!wintext::RootRect(dpy, control, &r)) return 1;
      std::printf("%d %d\n", r.centre_x(), r.centre_y());
    }
  } else {
    std::fprintf(stderr, "wintext: unknown command %s\n", cmd);
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wintext dialog|about|controls|text ID|centre ID|rect [ID]\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "wintext: cannot open the display\n");
    return 2;
  }
  wintext::IgnoreXErrors();
  const int status = Run(dpy, argc, argv);
  XCloseDisplay(dpy);
  return status;
}
