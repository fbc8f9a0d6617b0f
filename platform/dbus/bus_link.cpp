// The pump-driven D-Bus connection of bus_link.h. libdbus does all of its I/O
// (authentication included) inside dbus_watch_handle and its timeouts inside
// dbus_timeout_handle when no blocking call is made, so the link only has to poll the
// watches' sockets for what they are enabled for, run the timeouts when due and
// dispatch what was read, a bounded number of messages at a time. Our own deadlines sit
// on top: the set-up, the outgoing queue that no longer moves, and its size.
#include "platform/dbus/bus_link.h"

#include <poll.h>
#include <signal.h>
#include <sys/time.h>

#include <algorithm>
#include <cstring>

#include "platform/user/pump.h"

namespace bus {

namespace {
const DbusLibrary* D = nullptr;  // loaded by the first address checked
}  // namespace

bool usable_bus_address(const std::string& address) {
  if (!D) D = dbus_library();
  if (!D || address.empty() || address.size() > 1024) return false;
  DBusAddressEntry** entries = nullptr;
  int n = 0;
  DBusError e;
  D->dbus_error_init(&e);
  if (!D->dbus_parse_address(address.c_str(), &entries, &n, &e)) {
    D->dbus_error_free(&e);
    return false;
  }
  bool ok = n > 0 && n <= 2;  // each is tried in turn
  for (int i = 0; ok && i < n; ++i) {
    const char* method = D->dbus_address_entry_get_method(entries[i]);
    ok = method && std::strcmp(method, "unix") == 0 &&
         (D->dbus_address_entry_get_value(entries[i], "path") ||
          D->dbus_address_entry_get_value(entries[i], "abstract"));
  }
  D->dbus_address_entries_free(entries);
  return ok;
}

namespace {

// connect() on a unix socket waits for as long as the listener's backlog is full and
// nobody accepts, which any program can arrange: while the connection is opened a
// timer's signal, handled without SA_RESTART, cuts each such wait short (libdbus then
// reports that the connection failed). Nothing else in the program uses SIGALRM.
class ConnectBound {
 public:
  explicit ConnectBound(long ms) {
    struct sigaction sa {};
    sa.sa_handler = [](int) {};
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, &old_action_);
    itimerval t{};
    t.it_value.tv_usec = ms * 1000;
    t.it_interval = t.it_value;  // the next address entry's connect() too
    setitimer(ITIMER_REAL, &t, &old_timer_);
  }
  ~ConnectBound() {
    setitimer(ITIMER_REAL, &old_timer_, nullptr);
    sigaction(SIGALRM, &old_action_, nullptr);
  }
  ConnectBound(const ConnectBound&) = delete;
  ConnectBound& operator=(const ConnectBound&) = delete;

 private:
  struct sigaction old_action_ {};
  itimerval old_timer_{};
};

// A bus name as Hello gives it: ":" and at most 255 printable characters.
bool plausible_unique(const char* s) {
  if (!s || s[0] != ':') return false;
  size_t n = 0;
  for (const char* p = s; *p; ++p, ++n)
    if (n >= 255 || *p <= 0x20 || *p >= 0x7f) return false;
  return true;
}

}  // namespace

BusLink::BusLink(DBusConnection* c, Handlers handlers) : c_(c), handlers_(std::move(handlers)) {}

BusLink* BusLink::open(const std::string& address, Handlers handlers) {
  if (!usable_bus_address(address)) return nullptr;
  DBusError e;
  D->dbus_error_init(&e);
  // Only the connect() is done here; authentication waits for the watches.
  DBusConnection* c;
  {
    ConnectBound bound(kConnectMs);
    c = D->dbus_connection_open_private(address.c_str(), &e);
  }
  D->dbus_error_free(&e);
  if (!c) return nullptr;
  D->dbus_connection_set_exit_on_disconnect(c, FALSE);
  // What a peer can make us hold: our calls and replies are small.
  D->dbus_connection_set_max_received_size(c, 1 << 20);
  D->dbus_connection_set_max_message_size(c, 1 << 20);
  D->dbus_connection_set_max_received_unix_fds(c, 16);
  BusLink* link = new BusLink(c, std::move(handlers));
  user::PumpSource s;
  s.deadline_in = [link] { return link->next_deadline(); };
  s.on_deadline = [link] { link->deadline_came(); };
  link->source_ = user::pump_add_source(std::move(s));
  link->setup_until_ = user::now_ms() + kSetupMs;
  if (!D->dbus_connection_set_watch_functions(c, add_watch, remove_watch, toggle_watch, link,
                                              nullptr) ||
      !D->dbus_connection_set_timeout_functions(c, add_timeout, remove_timeout, toggle_timeout,
                                                link, nullptr) ||
      !D->dbus_connection_add_filter(c, filter, link, nullptr)) {
    link->close();
    return nullptr;
  }
  // Hello, as dbus_bus_register would say it, but answered through the pump.
  link->call(D->dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                             "Hello"),
             kSetupMs, [link](DBusMessage* r) {
               // No answer can come: the link may be freed already; if not, the set-up's
               // deadline ends it.
               if (!r) return;
               if (link->dead_) return;
               const char* name = nullptr;
               const char* sig = D->dbus_message_get_signature(r);
               if (D->dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_METHOD_RETURN && sig &&
                   std::strcmp(sig, "s") == 0) {
                 DBusMessageIter it;
                 D->dbus_message_iter_init(r, &it);
                 D->dbus_message_iter_get_basic(&it, &name);
               }
               if (!plausible_unique(name)) return link->drop();
               link->unique_ = name;
               link->ready_ = true;
               if (link->handlers_.ready) link->handlers_.ready();
             });
  return link;
}

void BusLink::close() {
  closed_ = true;
  drop();
}

bool BusLink::send(DBusMessage* m) {
  if (!m) return !dead_;
  if (dead_) {
    D->dbus_message_unref(m);
    return false;
  }
  D->dbus_connection_send(c_, m, nullptr);
  D->dbus_message_unref(m);
  check_queue(user::now_ms());
  return !dead_;
}

bool BusLink::call(DBusMessage* m, int timeout_ms, ReplyHandler done) {
  if (!m) return false;
  if (dead_) {
    D->dbus_message_unref(m);
    return false;
  }
  DBusPendingCall* p = nullptr;
  const bool sent = D->dbus_connection_send_with_reply(c_, m, &p, timeout_ms);
  D->dbus_message_unref(m);
  if (!sent || !p || !D->dbus_pending_call_set_notify(p, replied, this, nullptr)) {
    // Not connected (any more), or out of memory: the answer is "none", at the next turn.
    if (p) {
      D->dbus_pending_call_cancel(p);
      D->dbus_pending_call_unref(p);
    }
    failed_.push_back(std::move(done));
    return true;
  }
  pending_[p] = std::move(done);
  check_queue(user::now_ms());
  return true;
}

dbus_bool_t BusLink::add_watch(DBusWatch* w, void* self) {
  BusLink* link = static_cast<BusLink*>(self);
  Watch& entry = link->watches_[w];
  if (link->dead_) return TRUE;
  user::PumpSource s;
  s.fd = D->dbus_watch_get_unix_fd(w);
  // While a message is dispatched (a nested loop run by a handler) the link waits:
  // libdbus takes no second dispatch then.
  s.events = [link, w]() -> short {
    if (link->dispatching_ || !D->dbus_watch_get_enabled(w)) return 0;
    const unsigned flags = D->dbus_watch_get_flags(w);
    return static_cast<short>(((flags & DBUS_WATCH_READABLE) ? POLLIN : 0) |
                              ((flags & DBUS_WATCH_WRITABLE) ? POLLOUT : 0));
  };
  s.on_events = [link, w](short revents) { link->watch_ready(w, revents); };
  entry.source = user::pump_add_source(std::move(s));
  return TRUE;
}

void BusLink::remove_watch(DBusWatch* w, void* self) {
  BusLink* link = static_cast<BusLink*>(self);
  auto it = link->watches_.find(w);
  if (it == link->watches_.end()) return;
  user::pump_remove_source(it->second.source);
  link->watches_.erase(it);
}

// The watch's events are asked for before every sleep: nothing to do here.
void BusLink::toggle_watch(DBusWatch*, void*) {}

dbus_bool_t BusLink::add_timeout(DBusTimeout* t, void* self) {
  BusLink* link = static_cast<BusLink*>(self);
  const int interval = std::max(0, D->dbus_timeout_get_interval(t));
  link->timeouts_.push_back(Timeout{t, user::now_ms() + static_cast<uint64_t>(interval)});
  return TRUE;
}

void BusLink::remove_timeout(DBusTimeout* t, void* self) {
  auto& list = static_cast<BusLink*>(self)->timeouts_;
  list.erase(std::remove_if(list.begin(), list.end(), [t](const Timeout& x) { return x.t == t; }),
             list.end());
}

// A timeout enabled again starts its interval afresh.
void BusLink::toggle_timeout(DBusTimeout* t, void* self) {
  for (Timeout& x : static_cast<BusLink*>(self)->timeouts_) {
    if (x.t == t)
      x.due = user::now_ms() + static_cast<uint64_t>(std::max(0, D->dbus_timeout_get_interval(t)));
  }
}

DBusHandlerResult BusLink::filter(DBusConnection*, DBusMessage* m, void* self) {
  BusLink* link = static_cast<BusLink*>(self);
  switch (D->dbus_message_get_type(m)) {
    case DBUS_MESSAGE_TYPE_METHOD_CALL:
      if (link->dead_ || !link->handlers_.incoming) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
      link->handlers_.incoming(m);
      return DBUS_HANDLER_RESULT_HANDLED;
    case DBUS_MESSAGE_TYPE_SIGNAL:
      // What the owner subscribed to, if it did; libdbus's own Disconnected is seen
      // from the connection's state.
      if (!link->dead_ && link->handlers_.signal) link->handlers_.signal(m);
      return DBUS_HANDLER_RESULT_HANDLED;
    default:
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;  // a reply to a call given up
  }
}

void BusLink::replied(DBusPendingCall* p, void* self) {
  BusLink* link = static_cast<BusLink*>(self);
  auto it = link->pending_.find(p);
  if (it == link->pending_.end()) return;
  ReplyHandler done = std::move(it->second);
  link->pending_.erase(it);
  DBusMessage* r = D->dbus_pending_call_steal_reply(p);
  D->dbus_pending_call_unref(p);
  if (done) done(r);
  if (r) D->dbus_message_unref(r);
}

void BusLink::watch_ready(DBusWatch* w, short revents) {
  if (dead_ || dispatching_) return;
  unsigned flags = 0;
  if (revents & POLLIN) flags |= DBUS_WATCH_READABLE;
  if (revents & POLLOUT) flags |= DBUS_WATCH_WRITABLE;
  if (revents & POLLERR) flags |= DBUS_WATCH_ERROR;
  if (revents & POLLHUP) flags |= DBUS_WATCH_HANGUP;
  const long before = D->dbus_connection_get_outgoing_size(c_);
  D->dbus_watch_handle(w, flags);  // may remove the watch
  if (dead_) return;
  const uint64_t now = user::now_ms();
  // Something was written: the queue moves, whatever it holds.
  if (D->dbus_connection_get_outgoing_size(c_) < before) stalled_since_ = now;
  dispatch_some();
  if (dead_) return;
  check_queue(now);
}

int64_t BusLink::next_deadline() {
  if (dead_ || dispatching_) return -1;
  const uint64_t now = user::now_ms();
  int64_t best = -1;
  auto take = [&](uint64_t due) {
    const int64_t in = due > now ? static_cast<int64_t>(due - now) : 0;
    if (best < 0 || in < best) best = in;
  };
  if (!failed_.empty() || remains_) take(now);
  if (!ready_) take(setup_until_);
  if (stalled_since_) take(stalled_since_ + kStallMs);
  for (const Timeout& t : timeouts_)
    if (D->dbus_timeout_get_enabled(t.t)) take(t.due);
  return best;
}

void BusLink::deadline_came() {
  if (dead_ || dispatching_) return;
  uint64_t now = user::now_ms();
  if (!failed_.empty()) {
    std::vector<ReplyHandler> failed;
    failed.swap(failed_);
    for (ReplyHandler& done : failed)
      if (done) done(nullptr);
    if (dead_) return;
  }
  if ((!ready_ && now >= setup_until_) || (stalled_since_ && now >= stalled_since_ + kStallMs))
    return drop();
  std::vector<DBusTimeout*> due;
  for (const Timeout& t : timeouts_)
    if (t.due <= now && D->dbus_timeout_get_enabled(t.t)) due.push_back(t.t);
  for (DBusTimeout* t : due) {
    auto it = std::find_if(timeouts_.begin(), timeouts_.end(),
                           [t](const Timeout& x) { return x.t == t; });
    if (it == timeouts_.end()) continue;  // removed by the one before
    it->due = now + static_cast<uint64_t>(std::max(0, D->dbus_timeout_get_interval(t)));
    D->dbus_timeout_handle(t);  // may remove it
    if (dead_) return;
  }
  dispatch_some();
  if (dead_) return;
  check_queue(user::now_ms());
}

void BusLink::dispatch_some() {
  for (int n = 0; n < kMessagesPerTurn && !dead_; ++n) {
    if (D->dbus_connection_get_dispatch_status(c_) != DBUS_DISPATCH_DATA_REMAINS) break;
    dispatching_ = true;
    D->dbus_connection_dispatch(c_);
    dispatching_ = false;
  }
  remains_ = !dead_ && D->dbus_connection_get_dispatch_status(c_) == DBUS_DISPATCH_DATA_REMAINS;
}

void BusLink::check_queue(uint64_t now) {
  if (dead_) return;
  if (!D->dbus_connection_get_is_connected(c_)) return drop();
  const long size = D->dbus_connection_get_outgoing_size(c_);
  if (size > kMaxOutgoing) return drop();
  if (!D->dbus_connection_has_messages_to_send(c_)) {
    stalled_since_ = 0;
  } else if (!stalled_since_) {
    stalled_since_ = now;
  }
}

// The pump stops serving the link at once; the reaper, at the next turn, frees it
// outside any call of libdbus's or the owner's.
void BusLink::drop() {
  if (dead_) return;
  dead_ = true;
  remains_ = false;
  for (auto& [w, entry] : watches_) user::pump_remove_source(entry.source);
  user::pump_remove_source(source_);
  source_ = 0;
  user::PumpSource r;
  r.deadline_in = [] { return int64_t{0}; };
  r.on_deadline = [this] { reap(); };
  reaper_ = user::pump_add_source(std::move(r));
}

void BusLink::reap() {
  user::pump_remove_source(reaper_);
  D->dbus_connection_remove_filter(c_, filter, this);
  D->dbus_connection_set_watch_functions(c_, nullptr, nullptr, nullptr, nullptr, nullptr);
  D->dbus_connection_set_timeout_functions(c_, nullptr, nullptr, nullptr, nullptr, nullptr);
  std::vector<ReplyHandler> unanswered;
  unanswered.swap(failed_);
  for (auto& [p, done] : pending_) {
    D->dbus_pending_call_cancel(p);
    D->dbus_pending_call_unref(p);
    unanswered.push_back(std::move(done));
  }
  pending_.clear();
  D->dbus_connection_close(c_);
  D->dbus_connection_unref(c_);
  std::function<void()> lost = closed_ ? nullptr : std::move(handlers_.lost);
  delete this;
  if (lost) lost();
  for (ReplyHandler& done : unanswered)
    if (done) done(nullptr);
}

}  // namespace bus
