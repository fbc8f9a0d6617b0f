// Sending Xlib's buffered requests without reading: XFlush reads the connection after
// writing, which with no event waiting is a read that fails (EAGAIN), several times a
// tick. The pump reads the connection once, before it sleeps.
#include <X11/Xlibint.h>

#include "platform/x11/x11_connection.h"

namespace x11 {

void send_buffered(Display* d) {
  LockDisplay(d);
  _XSend(d, nullptr, 0);  // an empty buffer sends nothing and makes no system call
  UnlockDisplay(d);
}

}  // namespace x11
