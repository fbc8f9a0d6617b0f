// The pointer and the windows under it (pointer.cpp): the position messages are
// stamped with, where a window's client area is on the screen, and what the handling
// of one message has learnt from the server about the pointer and other programs'
// windows, kept so that a probe's reading (GetCursorPos, WindowFromPoint, GetDC,
// ScreenToClient, GetPixel) costs few round trips.
#pragma once

#include "platform/api/windows.h"

namespace user {

// What the server told us while the current message is handled. The one rule: it is
// fresh from the moment the pump hands out a message until it hands out the next (a
// nested loop, such as a modal dialog's, takes messages too and so starts it afresh).
// Nothing learnt here outlives the handler that asked, so no event has to correct it.
struct MessageCache {
  // GetCursorPos: where the pointer was on the root and the root's child under it,
  // where WindowFromPoint at that same point starts its descent.
  struct Pointer {
    bool known = false;
    int root_x = 0, root_y = 0;
    unsigned long child = 0;
  } pointer;
  // Other programs' windows as WindowFromPoint found them (or GetDC and ScreenToClient
  // first asked): the client area on the root. The latest four.
  struct Foreign {
    bool known = false;
    unsigned long xid = 0;
    RECT root{};
  } foreign[4];
  unsigned foreign_next = 0;

  void remember_foreign(unsigned long xid, const RECT& root) {
    foreign[foreign_next++ % 4] = {true, xid, root};
  }
  const RECT* foreign_rect(unsigned long xid) const {
    for (const Foreign& f : foreign) {
      if (f.known && f.xid == xid) return &f.root;
    }
    return nullptr;
  }
};

// The pump took a message from the queue: what the last one learnt is stale now.
void forget_message_cache();

// The pointer's last known screen position (from input and GetCursorPos), for the pt
// of messages made without asking the server.
POINT last_pointer();
void note_pointer(POINT screen);

// Where `hwnd`'s client (0, 0) is in API screen coordinates, ours or another program's
// window; false for a window that is gone.
bool client_origin(HWND hwnd, POINT* origin);

}  // namespace user
