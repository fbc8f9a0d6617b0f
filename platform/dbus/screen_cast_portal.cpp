// The screen-cast portal's flow (screen_cast_portal.h): CreateSession, SelectSources
// (monitors, several allowed, no cursor, a grant for this run only), Start with our
// dialog as the consent dialog's parent, and OpenPipeWireRemote. Each of the first
// three answers through a Response signal on a request object whose path we know
// before we ask, and which only the portal that answered our call may send: a signal
// from any other peer (anyone can address one to us) is ignored. The answers are
// untrusted: every type is checked, the streams are bounded.
#include "platform/dbus/screen_cast_portal.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/dbus/bus_link.h"

namespace bus {

namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kScreenCast[] = "org.freedesktop.portal.ScreenCast";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
constexpr char kSession[] = "org.freedesktop.portal.Session";
constexpr char kRequestPrefix[] = "/org/freedesktop/portal/desktop/request/";
// The portal's calls answer at once (the dialog's answer comes as a signal): a call
// unanswered this long means a portal that is not there or not working.
constexpr int kCallTimeoutMs = 10000;
constexpr size_t kMaxStreams = 16;
// The portal's values: a monitor source, a hidden cursor, a grant kept while the
// program runs and never stored.
constexpr uint32_t kSourceMonitor = 1;
constexpr uint32_t kCursorHidden = 1;
constexpr uint32_t kPersistWhileRunning = 1;

const DbusLibrary* D = nullptr;

// Dictionaries of options (a{sv}) as the portal takes them.
class Options {
 public:
  explicit Options(DBusMessageIter* parent) : parent_(parent) {
    D->dbus_message_iter_open_container(parent_, DBUS_TYPE_ARRAY, "{sv}", &dict_);
  }
  ~Options() { D->dbus_message_iter_close_container(parent_, &dict_); }
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;

  void s(const char* key, const std::string& v) {
    const char* p = v.c_str();
    add(key, DBUS_TYPE_STRING, "s", &p);
  }
  void u(const char* key, uint32_t v) { add(key, DBUS_TYPE_UINT32, "u", &v); }
  void b(const char* key, bool v) {
    dbus_bool_t t = v ? TRUE : FALSE;
    add(key, DBUS_TYPE_BOOLEAN, "b", &t);
  }

 private:
  void add(const char* key, int type, const char* signature, const void* value) {
    DBusMessageIter entry, variant;
    D->dbus_message_iter_open_container(&dict_, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    D->dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    D->dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    D->dbus_message_iter_append_basic(&variant, type, value);
    D->dbus_message_iter_close_container(&entry, &variant);
    D->dbus_message_iter_close_container(&dict_, &entry);
  }
  DBusMessageIter* parent_;
  DBusMessageIter dict_;
};

// The value of `key` in a dictionary a{sv} (the iterator on the array), as the
// variant's content; false when the key is absent.
bool lookup(DBusMessageIter* dict, const char* key, DBusMessageIter* value) {
  if (D->dbus_message_iter_get_arg_type(dict) != DBUS_TYPE_ARRAY) return false;
  DBusMessageIter entries;
  D->dbus_message_iter_recurse(dict, &entries);
  for (int n = 0; n < 256 && D->dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
       ++n, D->dbus_message_iter_next(&entries)) {
    DBusMessageIter entry;
    D->dbus_message_iter_recurse(&entries, &entry);
    if (D->dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) return false;
    const char* k = nullptr;
    D->dbus_message_iter_get_basic(&entry, &k);
    if (!k || std::strcmp(k, key) != 0) continue;
    D->dbus_message_iter_next(&entry);
    if (D->dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) return false;
    D->dbus_message_iter_recurse(&entry, value);
    return true;
  }
  return false;
}

// A pair of int32 in a struct, (ii).
bool pair(DBusMessageIter* v, int32_t* a, int32_t* b) {
  if (D->dbus_message_iter_get_arg_type(v) != DBUS_TYPE_STRUCT) return false;
  DBusMessageIter s;
  D->dbus_message_iter_recurse(v, &s);
  if (D->dbus_message_iter_get_arg_type(&s) != DBUS_TYPE_INT32) return false;
  D->dbus_message_iter_get_basic(&s, a);
  D->dbus_message_iter_next(&s);
  if (D->dbus_message_iter_get_arg_type(&s) != DBUS_TYPE_INT32) return false;
  D->dbus_message_iter_get_basic(&s, b);
  return true;
}

// The streams of Start's results, a(ua{sv}); empty when malformed.
std::vector<CastStream> streams_of(DBusMessageIter* results) {
  std::vector<CastStream> out;
  DBusMessageIter v;
  if (!lookup(results, "streams", &v) || D->dbus_message_iter_get_arg_type(&v) != DBUS_TYPE_ARRAY)
    return out;
  DBusMessageIter items;
  D->dbus_message_iter_recurse(&v, &items);
  while (D->dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRUCT) {
    if (out.size() >= kMaxStreams) break;  // more monitors than any desk has
    DBusMessageIter item;
    D->dbus_message_iter_recurse(&items, &item);
    D->dbus_message_iter_next(&items);
    if (D->dbus_message_iter_get_arg_type(&item) != DBUS_TYPE_UINT32) return {};
    CastStream s;
    D->dbus_message_iter_get_basic(&item, &s.node);
    D->dbus_message_iter_next(&item);
    DBusMessageIter value;
    if (lookup(&item, "position", &value) && pair(&value, &s.x, &s.y) &&
        lookup(&item, "size", &value) && pair(&value, &s.width, &s.height))
      s.placed = true;
    out.push_back(s);
  }
  return out;
}

struct Flow {
  BusLink* link = nullptr;
  std::string parent;
  CastGranted granted;
  std::string sender;   // our name as the request paths spell it
  std::string portal;   // the portal's unique name, from its first answer
  std::string session;  // the session's object path
  std::string awaited;  // the request whose Response comes next
  std::function<void(uint32_t code, DBusMessageIter* results)> next;
  std::vector<CastStream> streams;  // Start's, until the PipeWire remote is open
  int tokens = 0;
};

CastState g_state = CastState::kNotAsked;
int g_requests = 0;
Flow* g_flow = nullptr;

void end(CastState state) {
  g_state = state;
  Flow* f = g_flow;
  if (!f) return;
  if (state != CastState::kGranted) {
    g_flow = nullptr;
    if (f->link) {
      if (!f->session.empty())
        f->link->send(
            D->dbus_message_new_method_call(kPortalName, f->session.c_str(), kSession, "Close"));
      f->link->close();
    }
    delete f;
  }
  // Granted: the link stays for the run, as the portal ends the session when we leave
  // the bus.
}

// A method call of the portal's that answers with a request's path, its Response
// handed to `next`: `lead` appends the arguments before the options, `options` adds to
// them (the handle token is there already).
void request(const char* member, const std::function<void(DBusMessageIter*)>& lead,
             const std::function<void(Options&)>& options,
             std::function<void(uint32_t, DBusMessageIter*)> next) {
  Flow* f = g_flow;
  std::string token = "tinctra" + std::to_string(++f->tokens);
  f->awaited = kRequestPrefix + f->sender + "/" + token;
  f->next = std::move(next);
  DBusMessage* m = D->dbus_message_new_method_call(kPortalName, kPortalPath, kScreenCast, member);
  if (!m) return end(CastState::kFailed);
  {
    DBusMessageIter it;
    D->dbus_message_iter_init_append(m, &it);
    if (lead) lead(&it);
    Options o(&it);
    o.s("handle_token", token);
    if (options) options(o);
  }
  f->link->call(m, kCallTimeoutMs, [f](DBusMessage* r) {
    if (g_flow != f) return;
    const char* sig = r ? D->dbus_message_get_signature(r) : nullptr;
    const char* from = r ? D->dbus_message_get_sender(r) : nullptr;
    if (!r || D->dbus_message_get_type(r) != DBUS_MESSAGE_TYPE_METHOD_RETURN || !sig ||
        std::strcmp(sig, "o") != 0 || !from)
      return end(CastState::kFailed);
    if (f->portal.empty()) f->portal = from;
    if (f->portal != from) return end(CastState::kFailed);
    DBusMessageIter it;
    D->dbus_message_iter_init(r, &it);
    const char* path = nullptr;
    D->dbus_message_iter_get_basic(&it, &path);
    // A portal older than the handle tokens makes a path of its own.
    if (path && f->awaited != path) f->awaited = path;
  });
}

void open_remote() {
  Flow* f = g_flow;
  DBusMessage* m =
      D->dbus_message_new_method_call(kPortalName, kPortalPath, kScreenCast, "OpenPipeWireRemote");
  if (!m) return end(CastState::kFailed);
  {
    DBusMessageIter it;
    D->dbus_message_iter_init_append(m, &it);
    const char* session = f->session.c_str();
    D->dbus_message_iter_append_basic(&it, DBUS_TYPE_OBJECT_PATH, &session);
    Options none(&it);
  }
  f->link->call(m, kCallTimeoutMs, [f](DBusMessage* r) {
    if (g_flow != f) return;
    const char* sig = r ? D->dbus_message_get_signature(r) : nullptr;
    if (!r || D->dbus_message_get_type(r) != DBUS_MESSAGE_TYPE_METHOD_RETURN || !sig ||
        std::strcmp(sig, "h") != 0)
      return end(CastState::kFailed);
    DBusMessageIter it;
    D->dbus_message_iter_init(r, &it);
    int fd = -1;
    D->dbus_message_iter_get_basic(&it, &fd);  // ours: libdbus hands over a duplicate
    if (fd < 0) return end(CastState::kFailed);
    std::vector<CastStream> streams = std::move(f->streams);
    CastGranted granted = std::move(f->granted);
    end(CastState::kGranted);
    if (granted) {
      granted(fd, std::move(streams));
    } else {
      close(fd);
    }
  });
}

// A Response on the request awaited, from the portal: the flow's next step.
void on_signal(DBusMessage* m) {
  Flow* f = g_flow;
  if (!f || f->awaited.empty() || f->portal.empty()) return;
  const char* iface = D->dbus_message_get_interface(m);
  const char* member = D->dbus_message_get_member(m);
  const char* path = D->dbus_message_get_path(m);
  const char* from = D->dbus_message_get_sender(m);
  if (!iface || !member || !path || !from || std::strcmp(iface, kRequest) != 0 ||
      std::strcmp(member, "Response") != 0 || f->awaited != path || f->portal != from)
    return;
  const char* sig = D->dbus_message_get_signature(m);
  if (!sig || std::strcmp(sig, "ua{sv}") != 0) return end(CastState::kFailed);
  DBusMessageIter it;
  D->dbus_message_iter_init(m, &it);
  uint32_t code = 2;
  D->dbus_message_iter_get_basic(&it, &code);
  D->dbus_message_iter_next(&it);
  f->awaited.clear();
  auto next = std::move(f->next);
  // 1: the user cancelled (or closed the dialog); 2: any other end.
  if (code != 0) return end(code == 1 ? CastState::kRefused : CastState::kFailed);
  if (next) next(code, &it);
}

void start() {
  Flow* f = g_flow;
  const std::string* session = &f->session;
  request(
      "Start",
      [session, f](DBusMessageIter* it) {
        const char* path = session->c_str();
        D->dbus_message_iter_append_basic(it, DBUS_TYPE_OBJECT_PATH, &path);
        const char* parent = f->parent.c_str();
        D->dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &parent);
      },
      nullptr,
      [f](uint32_t, DBusMessageIter* results) {
        f->streams = streams_of(results);
        if (f->streams.empty()) return end(CastState::kFailed);
        open_remote();
      });
}

void select_sources() {
  Flow* f = g_flow;
  request(
      "SelectSources",
      [f](DBusMessageIter* it) {
        const char* path = f->session.c_str();
        D->dbus_message_iter_append_basic(it, DBUS_TYPE_OBJECT_PATH, &path);
      },
      [](Options& o) {
        o.u("types", kSourceMonitor);
        o.b("multiple", true);
        o.u("cursor_mode", kCursorHidden);
        o.u("persist_mode", kPersistWhileRunning);
      },
      [](uint32_t, DBusMessageIter*) { start(); });
}

// The session's handle, a string (an object path from some portals) that must be a
// well-formed object path to be used as one.
bool session_handle(DBusMessageIter* results, std::string* out) {
  DBusMessageIter v;
  if (!lookup(results, "session_handle", &v)) return false;
  int type = D->dbus_message_iter_get_arg_type(&v);
  if (type != DBUS_TYPE_STRING && type != DBUS_TYPE_OBJECT_PATH) return false;
  const char* p = nullptr;
  D->dbus_message_iter_get_basic(&v, &p);
  if (!p || p[0] != '/' || std::strlen(p) > 255) return false;
  for (const char* c = p; *c; ++c) {
    bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
              *c == '_' || *c == '/';
    if (!ok || (c[0] == '/' && c[1] == '/')) return false;
  }
  if (std::strlen(p) > 1 && p[std::strlen(p) - 1] == '/') return false;
  *out = p;
  return true;
}

void create_session() {
  Flow* f = g_flow;
  request(
      "CreateSession", nullptr,
      [f](Options& o) { o.s("session_handle_token", "tinctra" + std::to_string(f->tokens)); },
      [f](uint32_t, DBusMessageIter* results) {
        if (!session_handle(results, &f->session)) return end(CastState::kFailed);
        select_sources();
      });
}

// On the bus: the Responses are subscribed to first (the bus keeps the order of our
// messages), then the session is asked for.
void on_ready() {
  Flow* f = g_flow;
  if (!f) return;
  for (char c : f->link->unique().substr(1)) f->sender += c == '.' ? '_' : c;
  std::string rule = std::string("type='signal',sender='") + kPortalName + "',interface='" +
                     kRequest + "',member='Response',path_namespace='" + kRequestPrefix +
                     f->sender + "'";
  DBusMessage* m = D->dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                   DBUS_INTERFACE_DBUS, "AddMatch");
  if (!m) return end(CastState::kFailed);
  DBusMessageIter it;
  D->dbus_message_iter_init_append(m, &it);
  const char* r = rule.c_str();
  D->dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &r);
  f->link->call(m, kCallTimeoutMs, [f](DBusMessage* reply) {
    if (g_flow == f &&
        (!reply || D->dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN))
      end(CastState::kFailed);
  });
  create_session();
}

}  // namespace

void ask_screen_cast(const std::string& parent_window, CastGranted granted) {
  if (g_state != CastState::kNotAsked) return;
  g_state = CastState::kFailed;  // unless the flow gets under way
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address || !(D = dbus_library())) return;
  auto* f = new Flow;
  f->parent = parent_window;
  f->granted = std::move(granted);
  g_flow = f;
  g_state = CastState::kAsking;
  g_requests++;
  f->link = BusLink::open(address, BusLink::Handlers{on_ready,
                                                     [f] {
                                                       f->link = nullptr;
                                                       if (g_flow == f)
                                                         end(g_state == CastState::kGranted
                                                                 ? CastState::kGranted
                                                                 : CastState::kFailed);
                                                     },
                                                     nullptr, on_signal});
  if (!f->link) end(CastState::kFailed);
}

CastState screen_cast_state() { return g_state; }

int screen_cast_requests() { return g_requests; }

}  // namespace bus
