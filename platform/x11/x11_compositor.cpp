// Whether a compositing manager runs: it holds the selection _NET_WM_CM_S<screen>
// (EWMH) while it composites. Under one, windows draw into pixmaps of their own and
// the compositor blends them (translucency, shadows) into what the root shows. The
// selection's owner is asked once when the display opens and then followed through
// XFixes selection events (a new owner, the owner's window destroyed, its client gone),
// so that compositing() costs a probe's tick nothing.
#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <string>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"

namespace x11 {

namespace {

Atom g_selection = None;
Window g_owner = None;
int g_event_base = -1;  // XFixes' first event; -1 without XFixes
bool g_watched = false;

}  // namespace

void watch_compositor() {
  Display* d = display();
  if (!d || g_watched) return;
  g_watched = true;
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen());
  g_selection = XInternAtom(d, name.c_str(), False);
  int error_base = 0, major = 5, minor = 0;
  count_round_trip(2);
  if (XFixesQueryExtension(d, &g_event_base, &error_base) &&
      XFixesQueryVersion(d, &major, &minor) && major >= 1) {
    count_round_trip();
    XFixesSelectSelectionInput(d, root(), g_selection,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  } else {
    g_event_base = -1;
  }
  // Asked after the watch is set, so that no change falls between the two.
  count_round_trip();
  g_owner = XGetSelectionOwner(d, g_selection);
}

bool compositor_event(const XEvent& e) {
  if (g_event_base < 0 || e.type != g_event_base + XFixesSelectionNotify) return false;
  const auto& s = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
  // Another selection's notice, asked for elsewhere, goes on to the rest of the events.
  if (s.selection != g_selection) return false;
  g_owner = s.subtype == XFixesSetSelectionOwnerNotify ? s.owner : None;
  return true;
}

bool compositing() {
  Display* d = display();
  if (!d) return false;
  if (g_event_base < 0) {
    // A server without XFixes: asked at each read, one round trip more.
    count_round_trip();
    g_owner = XGetSelectionOwner(d, g_selection);
  }
  return g_owner != None;
}

}  // namespace x11
