// PRIMARY and CLIPBOARD for the edit control: owning a selection and answering other
// programs' requests for it (UTF8_STRING, STRING, and TARGETS, TIMESTAMP and MULTIPLE
// as the ICCCM asks of every owner), and reading one that another program owns. The
// selection owner is a hidden input-only window of ours. Requests come from any
// client: what they name is checked, and answering one costs a bounded amount of work.
#include "platform/x11/x11_selection.h"

#include <X11/Xatom.h>

#include <string>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_io.h"
#include "platform/x11/x11_property.h"
#include "platform/x11/x11_window.h"

namespace x11 {

namespace {

Window g_owner = 0;
std::string g_text[2];
bool g_owned[2] = {false, false};
Time g_time[2] = {CurrentTime, CurrentTime};  // when each was taken, for TIMESTAMP

constexpr unsigned long kMaxText = 1ul << 22;  // bytes of another program's selection
constexpr unsigned long kMaxPairs = 64;        // conversions of one MULTIPLE request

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
  send_buffered(d);
  NotifyWait wait{w};
  XEvent ev;
  for (int waited = 0;; waited += 10) {
    if (XCheckIfEvent(d, &ev, is_notify, reinterpret_cast<XPointer>(&wait))) break;
    if (waited >= timeout_ms) return false;
    wait_readable(d, 10);
  }
  if (ev.xselection.property == None) return false;
  Property p;
  if (!read_property(w, prop, AnyPropertyType, 8, 0, kMaxText, &p, true) ||
      (p.type != atoms().utf8_string && p.type != XA_STRING))
    return false;
  std::string raw = std::move(p.bytes);
  if (p.type == XA_STRING) {  // Latin-1 to UTF-8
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
  return true;
}

// Writes `target` of selection `which` into `prop` on `requestor`; false for a target
// we do not offer (or no property to write to).
bool convert_to(int which, Window requestor, Atom target, Atom prop) {
  Display* d = display();
  const Atoms& a = atoms();
  if (prop == None) return false;
  if (target == a.targets) {
    Atom list[] = {a.targets, a.multiple, a.timestamp, a.utf8_string, XA_STRING};
    XChangeProperty(d, requestor, prop, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list), sizeof list / sizeof list[0]);
  } else if (target == a.timestamp) {
    long time = static_cast<long>(g_time[which]);  // Xlib's format 32 is long
    XChangeProperty(d, requestor, prop, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&time), 1);
  } else if (target == a.utf8_string || target == XA_STRING) {
    std::string text = target == XA_STRING ? latin1(g_text[which]) : g_text[which];
    XChangeProperty(d, requestor, prop, target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
  } else {
    return false;
  }
  return true;
}

// MULTIPLE: the requestor's property holds (target, property) pairs; each is converted
// in turn, and a target that cannot be (None, unknown, MULTIPLE itself, or a pair
// without a property) is replaced by None in the list written back, as the ICCCM asks.
bool convert_multiple(int which, Window requestor, Atom prop) {
  const Atoms& a = atoms();
  Property pairs;
  if (prop == None ||
      !read_property(requestor, prop, AnyPropertyType, 32, 2, 2 * kMaxPairs, &pairs) ||
      (pairs.type != a.atom_pair && pairs.type != XA_ATOM) || pairs.items.size() % 2 != 0)
    return false;
  std::vector<long> result(pairs.items.begin(), pairs.items.end());
  for (size_t i = 0; i < result.size(); i += 2) {
    const Atom target = static_cast<Atom>(pairs.items[i]);
    const Atom target_prop = static_cast<Atom>(pairs.items[i + 1]);
    if (target == a.multiple || !convert_to(which, requestor, target, target_prop))
      result[i] = None;
  }
  XChangeProperty(display(), requestor, prop, pairs.type, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(result.data()), static_cast<int>(result.size()));
  return true;
}

}  // namespace

bool own_selection(int which, const std::string& utf8) {
  Display* d = display();
  if (!d || which < 0 || which > 1) return false;
  Window w = owner_window();
  const Time time = last_event_time();
  XSetSelectionOwner(d, selection_atom(which), w, time);
  count_round_trip();
  if (XGetSelectionOwner(d, selection_atom(which)) != w) return false;
  g_text[which] = utf8;
  g_owned[which] = true;
  g_time[which] = time;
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

bool selection_owned(int which) {
  Display* d = display();
  if (!d || which < 0 || which > 1) return false;
  if (g_owned[which]) return true;
  count_round_trip();
  return XGetSelectionOwner(d, selection_atom(which)) != None;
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
    if (r.target == atoms().multiple) {
      // Names its property itself: no obsolete form.
      if (convert_multiple(which, r.requestor, r.property)) reply.property = r.property;
    } else if (convert_to(which, r.requestor, r.target, prop)) {
      reply.property = prop;
    }
  }
  // Errors for a requestor that is gone (or never was) are ignored by the error
  // handler. No flush here: the pump flushes before it sleeps, so a flood of requests
  // costs no system call each.
  XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

void handle_selection_clear(const XSelectionClearEvent& c) {
  int which = c.selection == XA_PRIMARY ? 0 : c.selection == atoms().clipboard ? 1 : -1;
  if (which >= 0) {
    g_owned[which] = false;
    g_text[which].clear();
  }
}

}  // namespace x11
