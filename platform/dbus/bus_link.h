// One D-Bus connection served by the message pump and never waited on. libdbus's
// watches and timeouts become pump sources: the socket is read when it is readable and
// written when it is writable, authentication and Hello go on while the program runs,
// and a call of ours is answered through a callback, by a deadline. A peer that stalls
// the set-up, stops reading or floods us cannot hold the pump: the link is dropped and
// its owner told. Shared by the accessibility bridge and the screen-cast portal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbus/dbus_library.h"

namespace bus {

// A call's outcome: its reply (a method return, or an error, also the one libdbus makes
// when no reply came in time), borrowed for the handler's call; NULL when no answer can
// come (the call could not be sent, or the link went: then it may be freed already). Called once,
// from the pump, never inside BusLink::call. A handler may send and call again, and close links,
// but runs no modal loop: a click it causes is posted.
using ReplyHandler = std::function<void(DBusMessage* reply)>;

// Whether a bus may be connected to without waiting on a peer: unix transports only
// (path or abstract). The others would block in connect() (tcp) or run a program
// (unixexec, autolaunch), and the address may come from any X client.
bool usable_bus_address(const std::string& address);

class BusLink {
 public:
  struct Handlers {
    std::function<void()> ready;  // Hello answered: unique() is our name on the bus
    std::function<void()> lost;   // dropped or disconnected; never after close()
    // A method call to us (borrowed); empty: libdbus answers UnknownMethod.
    std::function<void(DBusMessage*)> incoming;
    // A signal (borrowed) that a match rule of the owner's let through; empty: dropped.
    std::function<void(DBusMessage*)> signal;
  };
  // How long a connect() may wait for a listener that does not accept, how long the
  // set-up (authentication and Hello) may take, how long the outgoing
  // queue may stay without any of it written, and how much it may hold.
  static constexpr int kConnectMs = 200;  // each connect(), at most two
  static constexpr int kSetupMs = 2000;
  static constexpr int kStallMs = 2000;
  static constexpr long kMaxOutgoing = 4l << 20;
  // Messages dispatched in one turn of the pump: a flood waits for the next turn, the
  // X events and the timers go first.
  static constexpr int kMessagesPerTurn = 64;

  // Connects to `address` and says Hello; what follows comes through the pump. NULL when
  // the library or the address is unusable or nothing listens there.
  static BusLink* open(const std::string& address, Handlers handlers);
  // Ends the link: from now on only the pending calls' handlers run, with NULL, from the
  // pump, which then frees the object. The pointer is not to be used after.
  void close();

  DBusConnection* connection() const { return c_; }
  const std::string& unique() const { return unique_; }
  bool alive() const { return !dead_; }
  // Queues a message (taken; NULL is ignored); false when the link is down. A queue
  // grown past kMaxOutgoing drops the link.
  bool send(DBusMessage* m);
  // Sends a method call (taken) and calls `done` with the outcome within timeout_ms;
  // false (and `done` never called) when the link is down or the message NULL.
  bool call(DBusMessage* m, int timeout_ms, ReplyHandler done);

 private:
  BusLink(DBusConnection* c, Handlers handlers);
  ~BusLink() = default;
  struct Watch {
    unsigned source = 0;
  };
  struct Timeout {
    DBusTimeout* t;
    uint64_t due;
  };

  static dbus_bool_t add_watch(DBusWatch* w, void* self);
  static void remove_watch(DBusWatch* w, void* self);
  static void toggle_watch(DBusWatch* w, void* self);
  static dbus_bool_t add_timeout(DBusTimeout* t, void* self);
  static void remove_timeout(DBusTimeout* t, void* self);
  static void toggle_timeout(DBusTimeout* t, void* self);
  static DBusHandlerResult filter(DBusConnection* c, DBusMessage* m, void* self);
  static void replied(DBusPendingCall* p, void* self);

  void watch_ready(DBusWatch* w, short revents);
  int64_t next_deadline();
  void deadline_came();
  void dispatch_some();
  void check_queue(uint64_t now);
  void drop();
  void reap();

  DBusConnection* c_;
  Handlers handlers_;
  std::string unique_;
  bool ready_ = false;
  bool dead_ = false;           // dropped or closed: only the reaper runs
  bool closed_ = false;         // by the owner: nobody is told
  bool dispatching_ = false;    // inside dbus_connection_dispatch
  bool remains_ = false;        // messages read and not yet dispatched
  uint64_t setup_until_ = 0;    // the set-up's deadline
  uint64_t stalled_since_ = 0;  // the outgoing queue not empty, nothing written since
  unsigned source_ = 0;         // the timeouts, the dispatch and the deadlines
  unsigned reaper_ = 0;
  std::map<DBusWatch*, Watch> watches_;
  std::vector<Timeout> timeouts_;
  std::map<DBusPendingCall*, ReplyHandler> pending_;
  std::vector<ReplyHandler> failed_;  // calls that could not be sent, told at the next turn
};

}  // namespace bus
