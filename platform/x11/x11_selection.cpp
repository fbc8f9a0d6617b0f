// PRIMARY and CLIPBOARD for the edit control: owning a selection and answering other
// programs' requests for it (UTF8_STRING, STRING, TARGETS), and reading one that
// another program owns. The selection owner is a hidden input-only window of ours.
#include <X11/Xatom.h>
#include <poll.h>

#include <string>

#include "platform/user/native.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"

namespace x11 {

namespace {

Window g_owner = 0;
std::string g_text[2];
bool g_owned[2] = {false, false};

Atom selection_atom(int which) { return which == 1 ? atoms().clipboard : XA_PRIMARY; }

Window owner_window() {
  Display* d = display();
  if (!g_owner && d) {
    XSetWindowAttributes a{};
    a.event_mask = PropertyChangeMask;
    g_owner =
        XCreateWindow(d, root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &a);
  }
  return g_owner;
}

// UTF-8 to Latin-1 for STRING requests; characters beyond it become '?'.
std::string latin1(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c >> 5) == 6 && i + 1 < s.size()) {
      unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
      out += cp < 0x100 ? static_cast<char>(cp) : '?';
      i += 2;
    } else {
      out += '?';
      ++i;
      while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

struct NotifyWait {
  Window w;
};
Bool is_notify(Display*, XEvent* ev, XPointer arg) {
  return ev->type == SelectionNotify &&
         ev->xselection.requestor == reinterpret_cast<NotifyWait*>(arg)->w;
}

bool convert(Display* d, Atom selection, Atom target, std::string* out, int timeout_ms) {
  Window w = owner_window();
  const Atom prop = atoms().tinctra_selection;
  XConvertSelection(d, selection, target, prop, w, last_event_time());
  XFlush(d);
  NotifyWait wait{w};
  XEvent ev;
  for (int waited = 0;; waited += 10) {
    if (XCheckIfEvent(d, &ev, is_notify, reinterpret_cast<XPointer>(&wait))) break;
    if (waited >= timeout_ms) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 10);
  }
  if (ev.xselection.property == None) return false;
  Atom actual;
  int format;
  unsigned long n, left;
  unsigned char* data = nullptr;
  count_round_trip();
  if (XGetWindowProperty(d, w, prop, 0, 1 << 20, True, AnyPropertyType, &actual, &format, &n, &left,
                         &data) != Success)
    return false;
  bool ok = data && format == 8 && (actual == atoms().utf8_string || actual == XA_STRING);
  if (ok) {
    std::string raw(reinterpret_cast<char*>(data), n);
    if (actual == XA_STRING) {  // Latin-1 to UTF-8
      std::string u;
      for (unsigned char c : raw) {
        if (c < 0x80) {
          u += static_cast<char>(c);
        } else {
          u += static_cast<char>(0xC0 | (c >> 6));
          u += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
      raw.swap(u);
    }
    *out = raw;
  }
  if (data) XFree(data);
  return ok;
}

}  // namespace

bool own_selection(int which, const std::string& utf8) {
  Display* d = display();
  if (!d || which < 0 || which > 1) return false;
  Window w = owner_window();
  XSetSelectionOwner(d, selection_atom(which), w, last_event_time());
  count_round_trip();
  if (XGetSelectionOwner(d, selection_atom(which)) != w) return false;
  g_text[which] = utf8;
  g_owned[which] = true;
  return true;
}

bool read_selection(int which, std::string* utf8, int timeout_ms) {
  Display* d = display();
  if (!d || which < 0 || which > 1) return false;
  if (g_owned[which]) {
    *utf8 = g_text[which];
    return true;
  }
  Atom sel = selection_atom(which);
  count_round_trip();
  if (XGetSelectionOwner(d, sel) == None) return false;
  return convert(d, sel, atoms().utf8_string, utf8, timeout_ms) ||
         convert(d, sel, XA_STRING, utf8, timeout_ms);
}

void handle_selection_request(const XSelectionRequestEvent& r) {
  Display* d = display();
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.requestor = r.requestor;
  reply.selection = r.selection;
  reply.target = r.target;
  reply.time = r.time;
  reply.property = None;
  int which = r.selection == XA_PRIMARY ? 0 : r.selection == atoms().clipboard ? 1 : -1;
  // Obsolete clients give no property: the target names it then (ICCCM).
  Atom prop = r.property != None ? r.property : r.target;
  if (which >= 0 && g_owned[which] && r.owner == g_owner) {
    const Atoms& a = atoms();
    if (r.target == a.targets) {
      Atom list[] = {a.targets, a.utf8_string, XA_STRING};
      XChangeProperty(d, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list), 3);
      reply.property = prop;
    } else if (r.target == a.utf8_string || r.target == XA_STRING) {
      std::string text = r.target == XA_STRING ? latin1(g_text[which]) : g_text[which];
      XChangeProperty(d, r.requestor, prop, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
      reply.property = prop;
    }
  }
  XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(d);
}

void handle_selection_clear(const XSelectionClearEvent& c) {
  int which = c.selection == XA_PRIMARY ? 0 : c.selection == atoms().clipboard ? 1 : -1;
  if (which >= 0) {
    g_owned[which] = false;
    g_text[which].clear();
  }
}

}  // namespace x11
