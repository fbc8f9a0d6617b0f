// How a flood from another client affects a running probe: takes CLIPBOARD in Tinctra
// (a reading copied from its position edit), starts a probe by XTest and keeps the
// pointer moving so that every tick shows a new position, then sends N requests for
// the selection at once ("selection"), changes the root's _NET_WORKAREA N times
// ("workarea", the value left as it was), or rewrites the whole keyboard mapping N
// times over three seconds, one unused key's symbol changing each time ("keymap": every
// client gets a MappingNotify for each). Readings are seen as changes of the position
// edit's _NET_WM_NAME, timed by the server.
//   selflood selection|workarea|keymap [N]
// prints: requests=.. answered=.. answer_ms=.. baseline_max_gap_ms=.. flood_max_gap_ms=..
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "wintext.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

Display* g_input;  // XTest input and the watch on the position edit
Window g_edit;
Atom g_name;
std::vector<Time> g_readings;  // server times of the position edit's changes
int g_step = 0;
int g_base_x = 0, g_base_y = 0;

void Key(const char* name, bool control = false) {
  KeyCode ctrl = XKeysymToKeycode(g_input, XStringToKeysym("Control_L"));
  KeyCode key = XKeysymToKeycode(g_input, XStringToKeysym(name));
  if (control) XTestFakeKeyEvent(g_input, ctrl, True, CurrentTime);
  XTestFakeKeyEvent(g_input, key, True, CurrentTime);
  XTestFakeKeyEvent(g_input, key, False, CurrentTime);
  if (control) XTestFakeKeyEvent(g_input, ctrl, False, CurrentTime);
  XSync(g_input, False);
  std::this_thread::sleep_for(50ms);
}

// Moves the pointer one pixel (a new position every few milliseconds, so that no two
// ticks read the same one) and collects the readings seen so far.
void Step() {
  g_step = (g_step + 1) % 300;
  XTestFakeMotionEvent(g_input, -1, g_base_x + g_step, g_base_y + g_step / 3, CurrentTime);
  XFlush(g_input);
  while (XPending(g_input) > 0) {
    XEvent ev;
    XNextEvent(g_input, &ev);
    if (ev.type == PropertyNotify && ev.xproperty.window == g_edit && ev.xproperty.atom == g_name)
      g_readings.push_back(ev.xproperty.time);
  }
}

struct Figures {
  long max_gap_ms = 0;
  double per_second = 0;
};
Figures Measure(size_t from, Time start, Time end) {
  Figures f;
  Time last = start;
  size_t n = 0;
  for (size_t i = from; i < g_readings.size(); ++i) {
    if (g_readings[i] > end) break;
    f.max_gap_ms = std::max<long>(f.max_gap_ms, static_cast<long>(g_readings[i] - last));
    last = g_readings[i];
    ++n;
  }
  f.max_gap_ms = std::max<long>(f.max_gap_ms, static_cast<long>(end - last));
  f.per_second = end > start ? n * 1000.0 / static_cast<double>(end - start) : 0;
  return f;
}

// The server's time now, from a property change on a window of our own.
Atom g_time_atom;
Bool IsTimeChange(Display*, XEvent* ev, XPointer w) {
  return ev->type == PropertyNotify && ev->xproperty.window == reinterpret_cast<Window>(w) &&
         ev->xproperty.atom == g_time_atom;
}
Time ServerTime(Display* d, Window w) {
  g_time_atom = XInternAtom(d, "_SELFLOOD_TIME", False);
  XSelectInput(d, w, PropertyChangeMask);
  XChangeProperty(d, w, g_time_atom, XA_INTEGER, 8, PropModeReplace, nullptr, 0);
  XEvent ev;
  XIfEvent(d, &ev, IsTimeChange, reinterpret_cast<XPointer>(w));
  return ev.xproperty.time;
}

}  // namespace

int main(int argc, char** argv) {
  const bool workarea = argc > 1 && std::string(argv[1]) == "workarea";
  const bool keymap = argc > 1 && std::string(argv[1]) == "keymap";
  long requests = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100000;
  g_input = XOpenDisplay(nullptr);
  Display* flood = XOpenDisplay(nullptr);
  if (!g_input || !flood) return 2;
  wintext::IgnoreXErrors();
  Window dialog = wintext::ProbeDialog(g_input);
  g_edit = wintext::Control(g_input, dialog, wintext::kIdPosition);
  Window icon = wintext::Control(g_input, dialog, wintext::kIdProbe);
  wintext::Rect icon_rect, dialog_rect;
  if (!g_edit || !icon || !wintext::RootRect(g_input, icon, &icon_rect) ||
      !wintext::RootRect(g_input, dialog, &dialog_rect)) {
    std::fprintf(stderr, "selflood: no Tinctra dialog\n");
    return 2;
  }
  g_name = XInternAtom(g_input, "_NET_WM_NAME", False);
  XSelectInput(g_input, g_edit, PropertyChangeMask);
  // Left of the dialog, away from it: the probe reads the desktop there.
  g_base_x = std::max(0, dialog_rect.x - 400);
  g_base_y = std::max(0, dialog_rect.y);

  // A reading, then copied: Tab to the position edit, Ctrl+A, Ctrl+C.
  auto press_icon = [&](int dx) {
    XTestFakeMotionEvent(g_input, -1, icon_rect.centre_x() + dx, icon_rect.centre_y(), CurrentTime);
    XSync(g_input, False);
    std::this_thread::sleep_for(50ms);
    XTestFakeButtonEvent(g_input, 1, True, CurrentTime);
    XSync(g_input, False);
  };
  press_icon(-6);
  for (int i = 0; i < 30; ++i) {
    Step();
    std::this_thread::sleep_for(10ms);
  }
  XTestFakeButtonEvent(g_input, 1, False, CurrentTime);
  XSync(g_input, False);
  std::this_thread::sleep_for(200ms);
  Key("Tab");
  Key("a", true);
  Key("c", true);
  const Atom clipboard = XInternAtom(flood, "CLIPBOARD", False);
  for (int i = 0; i < 100 && XGetSelectionOwner(flood, clipboard) == None; ++i)
    std::this_thread::sleep_for(20ms);
  if (XGetSelectionOwner(flood, clipboard) == None) {
    std::fprintf(stderr, "selflood: Tinctra took no selection\n");
    return 2;
  }

  // The probe, with the pointer kept moving; a quiet second first.
  press_icon(6);  // 12 px from the first press: no double click
  Window requestor = XCreateSimpleWindow(flood, DefaultRootWindow(flood), 0, 0, 1, 1, 0, 0, 0);
  const Atom utf8 = XInternAtom(flood, "UTF8_STRING", False);
  const Atom prop = XInternAtom(flood, "_SELFLOOD", False);
  auto run_for = [&](Clock::duration d) {
    for (auto end = Clock::now() + d; Clock::now() < end;) {
      Step();
      std::this_thread::sleep_for(5ms);
    }
  };
  run_for(300ms);
  const Time quiet_start = ServerTime(flood, requestor);
  const size_t quiet_from = g_readings.size();
  run_for(2s);
  const Time quiet_end = ServerTime(flood, requestor);
  const Figures quiet = Measure(quiet_from, quiet_start, quiet_end);

  // The flood: every request at once, and the probe going on meanwhile.
  const size_t flood_from = g_readings.size();
  const Time flood_start = ServerTime(flood, requestor);
  long answered = 0;
  if (keymap) {
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(flood, &min, &max);
    KeySym* map = XGetKeyboardMapping(flood, static_cast<KeyCode>(min), max - min + 1, &per);
    int spare = 0;
    for (int k = max; k >= min && !spare; --k) {
      bool empty = true;
      for (int i = 0; i < per; ++i) empty = empty && map[(k - min) * per + i] == NoSymbol;
      if (empty) spare = k;
    }
    if (!spare) {
      std::fprintf(stderr, "selflood: no unused keycode\n");
      return 2;
    }
    const KeySym syms[] = {XStringToKeysym("F20"), XStringToKeysym("F21")};
    const long per_step = std::max(1L, requests / 600);  // 600 steps of about 5 ms
    const auto until = Clock::now() + 3s;
    for (long i = 0; i < requests && Clock::now() < until;) {
      for (long j = 0; j < per_step && i < requests; ++j, ++i) {
        map[(spare - min) * per] = syms[i % 2];
        XChangeKeyboardMapping(flood, min, per, map, max - min + 1);
      }
      XSync(flood, False);
      answered = i;
      Step();
      std::this_thread::sleep_for(5ms);
    }
    map[(spare - min) * per] = NoSymbol;
    XChangeKeyboardMapping(flood, min, per, map, max - min + 1);
    XFree(map);
    requests = answered;  // the changes made in the time: nothing to answer
  } else if (workarea) {
    Atom area = XInternAtom(flood, "_NET_WORKAREA", False), type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(flood, DefaultRootWindow(flood), area, 0, 4096, False, XA_CARDINAL, &type,
                       &format, &n, &after, &data);
    if (!data || format != 32) {
      std::fprintf(stderr, "selflood: no _NET_WORKAREA\n");
      return 2;
    }
    for (long i = 0; i < requests; ++i)
      XChangeProperty(flood, DefaultRootWindow(flood), area, XA_CARDINAL, 32, PropModeReplace, data,
                      static_cast<int>(n));
    XFree(data);
    answered = requests;  // nothing to answer: the probe is watched for three seconds
  } else {
    for (long i = 0; i < requests; ++i)
      XConvertSelection(flood, clipboard, utf8, prop, requestor, CurrentTime);
  }
  XFlush(flood);
  const auto sent = Clock::now();
  long answer_ms = -1;
  while (Clock::now() - sent < 30s) {
    while (XPending(flood) > 0) {
      XEvent ev;
      XNextEvent(flood, &ev);
      if (ev.type == SelectionNotify) ++answered;
    }
    if (answered >= requests && answer_ms < 0) {
      answer_ms = static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
    }
    // Three seconds of probing at least, and until every request is answered.
    if (answer_ms >= 0 && Clock::now() - sent > 3s) break;
    Step();
    std::this_thread::sleep_for(5ms);
  }
  const Time flood_end = ServerTime(flood, requestor);
  const Figures during = Measure(flood_from, flood_start, flood_end);
  XTestFakeButtonEvent(g_input, 1, False, CurrentTime);
  XSync(g_input, False);
  const std::string answer = workarea || keymap ? "n/a" : std::to_string(answer_ms);
  std::printf(
      "requests=%ld answered=%ld answer_ms=%s baseline_max_gap_ms=%ld "
      "baseline_readings_per_s=%.1f flood_max_gap_ms=%ld flood_readings_per_s=%.1f\n",
      requests, answered, answer.c_str(), quiet.max_gap_ms, quiet.per_second, during.max_gap_ms,
      during.per_second);
  XDestroyWindow(flood, requestor);
  XCloseDisplay(flood);
  XCloseDisplay(g_input);
  return 0;
}
