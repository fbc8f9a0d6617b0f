// libdbus-1, loaded when a bus is first needed (an accessibility bus is found, or the
// screen-cast portal is asked) and not before: a program that never meets a bus maps neither it nor
// the libraries it pulls in, so its start-up and memory are what they were. The functions are
// called through this table, named as the library names them. None of them waits on a peer: the
// calls that block (the
// *_block calls, flush, read_write with a timeout) are not in it.
#pragma once

#include <dbus/dbus.h>

namespace bus {

#define TINCTRA_DBUS_FUNCTIONS(X)              \
  X(dbus_error_init)                           \
  X(dbus_error_free)                           \
  X(dbus_error_is_set)                         \
  X(dbus_parse_address)                        \
  X(dbus_address_entry_get_method)             \
  X(dbus_address_entry_get_value)              \
  X(dbus_address_entries_free)                 \
  X(dbus_connection_open_private)              \
  X(dbus_connection_close)                     \
  X(dbus_connection_unref)                     \
  X(dbus_connection_set_exit_on_disconnect)    \
  X(dbus_connection_set_watch_functions)       \
  X(dbus_connection_set_timeout_functions)     \
  X(dbus_connection_add_filter)                \
  X(dbus_connection_remove_filter)             \
  X(dbus_connection_get_is_connected)          \
  X(dbus_connection_get_dispatch_status)       \
  X(dbus_connection_dispatch)                  \
  X(dbus_connection_send)                      \
  X(dbus_connection_send_with_reply)           \
  X(dbus_connection_has_messages_to_send)      \
  X(dbus_connection_get_outgoing_size)         \
  X(dbus_connection_set_max_received_size)     \
  X(dbus_connection_set_max_message_size)      \
  X(dbus_connection_set_max_received_unix_fds) \
  X(dbus_watch_get_unix_fd)                    \
  X(dbus_watch_get_flags)                      \
  X(dbus_watch_get_enabled)                    \
  X(dbus_watch_handle)                         \
  X(dbus_timeout_get_interval)                 \
  X(dbus_timeout_get_enabled)                  \
  X(dbus_timeout_handle)                       \
  X(dbus_pending_call_set_notify)              \
  X(dbus_pending_call_steal_reply)             \
  X(dbus_pending_call_cancel)                  \
  X(dbus_pending_call_unref)                   \
  X(dbus_message_new_method_call)              \
  X(dbus_message_new_method_return)            \
  X(dbus_message_new_error)                    \
  X(dbus_message_new_signal)                   \
  X(dbus_message_unref)                        \
  X(dbus_message_get_type)                     \
  X(dbus_message_get_path)                     \
  X(dbus_message_get_interface)                \
  X(dbus_message_get_member)                   \
  X(dbus_message_get_sender)                   \
  X(dbus_message_get_signature)                \
  X(dbus_message_get_no_reply)                 \
  X(dbus_message_iter_init)                    \
  X(dbus_message_iter_init_append)             \
  X(dbus_message_iter_get_arg_type)            \
  X(dbus_message_iter_get_basic)               \
  X(dbus_message_iter_next)                    \
  X(dbus_message_iter_recurse)                 \
  X(dbus_message_iter_append_basic)            \
  X(dbus_message_iter_open_container)          \
  X(dbus_message_iter_close_container)         \
  X(dbus_validate_utf8)

struct DbusLibrary {
#define TINCTRA_DBUS_MEMBER(f) decltype(&::f) f = nullptr;
  TINCTRA_DBUS_FUNCTIONS(TINCTRA_DBUS_MEMBER)
#undef TINCTRA_DBUS_MEMBER
};

// The table, loading the library on first use; NULL when it cannot be loaded (there
// is no accessibility and no portal, and nothing is said: a desktop without D-Bus has
// no screen reader to miss it).
const DbusLibrary* dbus_library();

}  // namespace bus
