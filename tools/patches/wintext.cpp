// Finding Tinctra's dialogs and controls through their published X properties.
#include "wintext.h"

#include <X11/Xatom.h>

namespace wintext {
namespace {

// Locates another program's windows by walking the X window tree and reading properties off each
// window. TopLevels gathers managed windows by caption and Control searches inside one by ID;
// ProbeDialogs and AboutBox combine the two, telling windows with the same caption apart by
// whether they hold kIdProbe. Nothing is cached, so a window can vanish between two steps of a
// search. Xlib's default error handler ends the process in that case, so IgnoreXErrors has to run
// before any search; failed requests then read as a missing property or an empty child list.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

Atom Intern(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

// Asks for one 32-bit unit at most, since only the type matters: a missing property still returns
// Success, but with type None.
bool HasProperty(Display* dpy, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, property, 0, 1, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) != Success) {
    return false;
  }
  if (data) XFree(data);
  return type != None;
}

// Copies the list so that Xlib's array is freed before callers recurse. Order is the server's,
// bottom of the stack first.
std::vector<Window> Children(Display* dpy, Window w) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  std::vector<Window> out;
  if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
    out.assign(children, children + count);
    if (children) XFree(children);
  }
  return out;
}

void CollectTopLevels(Display* dpy, Window w, Atom wmState, const std::string& caption,
                      std::vector<Window>* out) {
  for (Window child : Children(dpy, w)) {
    if (HasProperty(dpy, child, wmState)) {
      if (Text(dpy, child) == caption) out->push_back(child);
      continue;  // a client's own children are not top levels
    }
    // A window without WM_STATE, such as a window manager's frame, may hold a client further down.
    CollectTopLevels(dpy, child, wmState, caption, out);
  }
}

}  // namespace

void IgnoreXErrors() { XSetErrorHandler(IgnoreError); }

std::string Text(Display* dpy, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // The length counts 32-bit units, so 1 << 16 reads up to 262144 bytes and longer text is cut
  // there.
  if (XGetWindowProperty(dpy, w, Intern(dpy, "_NET_WM_NAME"), 0, 1 << 16, False,
                         Intern(dpy, "UTF8_STRING"), &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (format == 8) text.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return text;
}

std::optional<long> ControlId(Display* dpy, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<long> id;
  if (XGetWindowProperty(dpy, w, Intern(dpy, "_TINCTRA_CONTROL_ID"), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    // Xlib hands 32-bit items over as longs; the ID is a signed 32-bit value (-1 for
    // the statics that no code addresses).
    if (format == 32 && count == 1) {
      // Narrowing to 32 bits first restores the sign however the long's upper half is filled:
      // 0xFFFFFFFF becomes -1, not 4294967295.
      id = static_cast<long>(static_cast<int32_t>(*reinterpret_cast<unsigned long*>(data)));
    }
    XFree(data);
  }
  return id;
}

std::vector<Window> TopLevels(Display* dpy, const std::string& caption) {
  std::vector<Window> out;
  CollectTopLevels(dpy, DefaultRootWindow(dpy), Intern(dpy, "WM_STATE"), caption, &out);
  return out;
}

Window Control(Display* dpy, Window top, long id) {
  for (Window child : Children(dpy, top)) {
    // Depth first, so the earliest match wins; a window without an ID compares unequal to every
    // id.
    if (ControlId(dpy, child) == id) return child;
    if (Window found = Control(dpy, child, id)) return found;
  }
  return 0;
}

std::vector<Window> ProbeDialogs(Display* dpy) {
  std::vector<Window> out;
  for (Window w : TopLevels(dpy, "Tinctra")) {
    if (Control(dpy, w, kIdProbe)) out.push_back(w);
  }
  return out;
}

Window ProbeDialog(Display* dpy) {
  auto all = ProbeDialogs(dpy);
  return all.empty() ? 0 : all.front();
}

std::optional<long> Pid(Display* dpy, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<long> pid;
  if (XGetWindowProperty(dpy, w, Intern(dpy, "_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    if (format == 32 && count == 1)
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  return pid;
}

Window AboutBox(Display* dpy) {
  for (Window w : TopLevels(dpy, "Tinctra")) {
    if (!Control(dpy, w, kIdProbe) && Viewable(dpy, w)) return w;
  }
  return 0;
}

bool RootRect(Display* dpy, Window w, Rect* out) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(dpy, w, &attrs)) return false;
  Window child = 0;
  int x = 0, y = 0;
  // The attributes' x and y are relative to the parent, which may be a frame, so the window's own
  // origin is translated to the root instead.
  if (!XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) return false;
  *out = Rect{x, y, attrs.width, attrs.height};
  return true;
}

bool Viewable(Display* dpy, Window w) {
  XWindowAttributes attrs;
  // IsViewable also requires every ancestor to be mapped.
  return XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state == IsViewable;
}

}  // namespace wintext
