// What other programs see of our windows, read back with the standard X tools: texts
// (UTF-8 and WM_NAME), class, control IDs, icons.
#include <gtest/gtest.h>
// X after gtest: Xlib's macros clash with gtest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "harness.h"
#include "platform/api/extensions.h"
#include "platform/gdi/dc_internal.h"

using namespace coretest;

namespace {

// Runs xprop as a separate process, so it sees only what has already reached the X server. Several
// property names may be given in `props`, separated by spaces.
std::string xprop(HWND h, const char* props) {
  return run("xprop -id " + std::to_string(tinctra::native_window(h)) + " " + props);
}

TEST(CoreProperties, TextsClassAndControlIdOnEveryWindow) {
  HWND top = make_top_level(RECT{100, 100, 300, 250}, "Tinctra");
  // The ID -1 is published as an unsigned 32-bit CARDINAL, so xprop prints it below as 2^32 - 1 =
  // 4294967295.
  HWND label = make_child(top, -1, RECT{5, 5, 60, 20}, "CoreRecorder", "絶対座標");
  HWND edit = make_child(top, 1002, RECT{5, 30, 60, 45});
  SetWindowText(edit, "100 x 200");
  // Xlib buffers requests, so our side runs for a moment before another process reads the
  // properties.
  pump_for(50);

  std::string t = xprop(top, "_NET_WM_NAME WM_NAME WM_CLASS");
  EXPECT_NE(t.find("_NET_WM_NAME(UTF8_STRING) = \"Tinctra\""), std::string::npos) << t;
  EXPECT_NE(t.find("WM_NAME"), std::string::npos) << t;
  // A top-level window is of the program's class, whatever its window class; a
  // control's class is its window class.
  EXPECT_NE(t.find("WM_CLASS(STRING) = \"tinctra\", \"Tinctra\""), std::string::npos) << t;

  std::string l = xprop(label, "_NET_WM_NAME _TINCTRA_CONTROL_ID WM_CLASS");
  EXPECT_NE(l.find("\"絶対座標\""), std::string::npos) << l;
  EXPECT_NE(l.find("WM_CLASS(STRING) = \"tinctra\", \"CoreRecorder\""), std::string::npos) << l;
  EXPECT_NE(l.find("_TINCTRA_CONTROL_ID(CARDINAL) = 4294967295"), std::string::npos) << l;
  std::string e = xprop(edit, "_NET_WM_NAME _TINCTRA_CONTROL_ID");
  EXPECT_NE(e.find("\"100 x 200\""), std::string::npos) << e;
  EXPECT_NE(e.find("_TINCTRA_CONTROL_ID(CARDINAL) = 1002"), std::string::npos) << e;

  // Tools that match WM_NAME only find the windows by their UTF-8 texts too.
  std::string found = run("xdotool search --name '絶対座標'");
  // xdotool prints window IDs in decimal, the form std::to_string gives.
  EXPECT_NE(found.find(std::to_string(tinctra::native_window(label))), std::string::npos) << found;
  DestroyWindow(top);
}

// Setting the text a window already has writes no property (a ticking display sets
// its texts ten times a second), yet the window still hears WM_SETTEXT and a control
// repaints; a new text is published at once.
TEST(CoreProperties, TheSameTextAgainWritesNoProperty) {
  HWND top = make_top_level(RECT{100, 100, 300, 250}, "same title");
  HWND recorder = make_child(top, 1001, RECT{5, 5, 60, 20}, "CoreRecorder", "");
  HWND label = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 5, 30, 60, 15, top,
                              reinterpret_cast<HMENU>(1002), nullptr, nullptr);
  ASSERT_TRUE(label);
  pump_for(100);
  OtherProgram other;
  Display* od = other.dpy();
  Window xids[] = {tinctra::native_window(top), tinctra::native_window(recorder),
                   tinctra::native_window(label)};
  // Event masks are kept per client, so selecting here leaves our own connection's mask on these
  // windows alone. It comes after the pumping so that the writes made at creation are not counted,
  // and the XSync makes sure the server has the selection before any text is set.
  for (Window x : xids) XSelectInput(od, x, PropertyChangeMask);
  XSync(od, False);
  // The order of the two syncs matters: the first makes the server carry out our buffered writes,
  // the second brings the resulting PropertyNotify events into the observer's queue. Counting
  // takes the events out, so each call reports only the writes since the one before.
  auto property_writes = [&] {
    XSync(display(), False);
    XSync(od, False);
    int n = 0;
    XEvent e;
    while (XCheckTypedEvent(od, PropertyNotify, &e)) ++n;
    return n;
  };
  clear_seen();
  SetWindowText(top, "same title");
  SetWindowText(recorder, "");
  // Clears any paint still pending, so that the WM_PAINT looked for below can only come from
  // setting the text again.
  ValidateRect(label, nullptr);
  SetWindowText(label, "");
  EXPECT_EQ(property_writes(), 0);
  auto got = seen_messages(recorder);
  EXPECT_NE(std::find(got.begin(), got.end(), static_cast<UINT>(WM_SETTEXT)), got.end());
  MSG paint;
  EXPECT_TRUE(PeekMessage(&paint, label, WM_PAINT, WM_PAINT, PM_NOREMOVE))
      << "the control was not repainted";

  SetWindowText(label, "ff8000");
  // More than zero rather than an exact number, since one text may be written to more than one
  // property. Nothing is pumped between the change and the count.
  EXPECT_GT(property_writes(), 0);
  EXPECT_NE(xprop(label, "_NET_WM_NAME").find("\"ff8000\""), std::string::npos);
  // Going back to empty is a change like any other: the old text must not stay visible to other
  // programs.
  SetWindowText(label, "");
  EXPECT_GT(property_writes(), 0);
  EXPECT_EQ(xprop(label, "_NET_WM_NAME").find("ff8000"), std::string::npos);
  DestroyWindow(top);
}

TEST(CoreProperties, IconsArePublishedForTheTaskbar) {
  HWND top = make_top_level(RECT{100, 100, 300, 250}, "icons");
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
  if (!icon) GTEST_SKIP() << "no stock icon to publish";
  int w = 0, h = 0;
  const uint32_t* argb = nullptr;
  ASSERT_TRUE(gdi::icon_pixels(icon, &w, &h, &argb));
  SendMessage(top, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  // WM_SETICON returns the icon it replaces. The answer 0 shows that setting the big icon did not
  // fill the small one too.
  EXPECT_EQ(SendMessage(top, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessage(top, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
  pump_for(50);
  // Ours, not the manager's stand-in: the icon's own size and pixels.
  Display* d = display();
  Atom actual;
  int format;
  unsigned long n, left;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so up to 65536 items are read, the two size items
  // included.
  ASSERT_EQ(
      XGetWindowProperty(d, tinctra::native_window(top), XInternAtom(d, "_NET_WM_ICON", False), 0,
                         1 << 16, False, XA_CARDINAL, &actual, &format, &n, &left, &data),
      Success);
  ASSERT_NE(data, nullptr);
  // Xlib hands back format 32 data as an array of C longs, 8 bytes each on 64-bit Linux, so it
  // can't be read as uint32_t.
  auto* v = reinterpret_cast<unsigned long*>(data);
  // The layout is width, height, then the pixels row by row. A 32x32 icon needs at least 2 + 1024
  // = 1026 items, with its last pixel at v[1025]; more may follow when other sizes are published.
  ASSERT_GE(n, 2u + static_cast<unsigned long>(w * h));
  EXPECT_EQ(v[0], static_cast<unsigned long>(w));
  EXPECT_EQ(v[1], static_cast<unsigned long>(h));
  EXPECT_EQ(v[2], argb[0]);
  EXPECT_EQ(v[2 + w * h - 1], argb[w * h - 1]);
  XFree(data);
  DestroyWindow(top);
}

// Asks for `target` of `selection` as another program would, while our side pumps.
std::string request(OtherProgram& other, Atom selection, Atom target, Atom* type) {
  Display* d = other.dpy();
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom prop = XInternAtom(d, "CORE_TEST_SEL", False);
  XConvertSelection(d, selection, target, prop, w, CurrentTime);
  XFlush(d);
  XEvent ev{};
  // Our own thread has to answer the request, so a blocking wait for the event would deadlock.
  // Checking between pumps lets both sides advance.
  pump_until([&] { return XCheckTypedWindowEvent(d, w, SelectionNotify, &ev) != 0; }, 2000);
  std::string out;
  *type = 0;
  // A refusal arrives with property None and a timeout leaves `ev` zeroed; both return an empty
  // string with *type 0.
  if (ev.type == SelectionNotify && ev.xselection.property != 0) {
    Atom actual;
    int format;
    unsigned long n, left;
    unsigned char* data = nullptr;
    // Reads up to 4096 32-bit units, 16384 bytes, and deletes the property once it has been read
    // to its end.
    XGetWindowProperty(d, w, prop, 0, 4096, True, AnyPropertyType, &actual, &format, &n, &left,
                       &data);
    *type = actual;
    if (data && format == 8) out.assign(reinterpret_cast<char*>(data), n);
    // TARGETS is answered with a list of atoms, which becomes their names, each followed by a
    // space.
    if (data && format == 32) {
      for (unsigned long i = 0; i < n; ++i) {
        char* name = XGetAtomName(d, reinterpret_cast<Atom*>(data)[i]);
        out += std::string(name) + " ";
        XFree(name);
      }
    }
    if (data) XFree(data);
  }
  XDestroyWindow(d, w);
  return out;
}

TEST(CoreProperties, SelectionsAnswerOtherProgramsAndAreRead) {
  register_classes();
  const std::string text = "絶対座標 255 :   0 :  16";
  ASSERT_TRUE(tinctra::set_selection_text(tinctra::kClipboard, text));
  OtherProgram other;
  Display* d = other.dpy();
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  EXPECT_EQ(request(other, clipboard, utf8, &type), text);
  EXPECT_EQ(type, utf8);
  // STRING is Latin-1, which lacks the four Japanese characters. Each becomes one '?', not one for
  // each of its three UTF-8 bytes.
  EXPECT_EQ(request(other, clipboard, XA_STRING, &type), "???? 255 :   0 :  16");
  std::string targets = request(other, clipboard, XInternAtom(d, "TARGETS", False), &type);
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  EXPECT_NE(targets.find("STRING"), std::string::npos) << targets;
  std::string ours;
  ASSERT_TRUE(tinctra::get_selection_text(tinctra::kClipboard, &ours));
  EXPECT_EQ(ours, text);

  // Another program owns PRIMARY and answers from a thread of its own.
  std::atomic<bool> stop{false}, owning{false};
  // The thread opens its own connection, so it is a separate client to the server and can answer
  // while the main thread waits in get_selection_text.
  std::thread owner([&] {
    Display* od = XOpenDisplay(nullptr);
    Window w = XCreateSimpleWindow(od, DefaultRootWindow(od), 0, 0, 1, 1, 0, 0, 0);
    Atom u = XInternAtom(od, "UTF8_STRING", False);
    XSetSelectionOwner(od, XA_PRIMARY, w, CurrentTime);
    // The server must have recorded the ownership before `owning` lets the main thread ask.
    XSync(od, False);
    owning = true;
    while (!stop) {
      // XNextEvent blocks on an empty queue, so XPending guards it and `stop` is noticed within a
      // few milliseconds.
      while (XPending(od)) {
        XEvent e;
        XNextEvent(od, &e);
        if (e.type != SelectionRequest) continue;
        XSelectionRequestEvent& r = e.xselectionrequest;
        // Zeroed, so `property` stays None, which tells the requestor that the target is refused
        // unless the branch below fills it in.
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        if (r.target == u) {
          const char* s = "from another program ✓";
          // The data must be in place before the notification is sent, as the requestor reads it
          // on receipt.
          XChangeProperty(od, r.requestor, r.property, u, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(s), static_cast<int>(strlen(s)));
          reply.property = r.property;
        }
        // With an event mask of 0 the event goes to the client that created the requestor window.
        XSendEvent(od, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(od);
      }
      usleep(2000);
    }
    XCloseDisplay(od);
  });
  while (!owning) usleep(1000);
  std::string got;
  // EXPECT rather than ASSERT: returning early would destroy a thread still joinable, which
  // terminates the program.
  EXPECT_TRUE(tinctra::get_selection_text(tinctra::kPrimary, &got, 2000));
  EXPECT_EQ(got, "from another program ✓");
  stop = true;
  owner.join();
}

}  // namespace
