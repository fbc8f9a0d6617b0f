// Real input for the framework tests, sent through XTest on a connection of its own, as
// a user's mouse and keyboard would; and the window manager's close request. Kept apart
// so the tests' own files include no X header.
#pragma once

namespace fwtest {

void MovePointer(int x, int y);
void Click(int x, int y);  // left button, pressed and released at screen x, y
// A key by its X keysym name ("Return", "Escape", "F1", "Tab"), with Shift held if asked.
void TapKey(const char* keysym, bool shift = false);
// One key's press or release alone, for chords typed as slowly as a person types them.
void PressKey(const char* keysym);
void ReleaseKey(const char* keysym);
// What a click on the title bar's close button makes the window manager do.
void RequestClose(unsigned long xid);
void Flush();
// Whether the window manager calls the top-level window `xid` active
// (_NET_ACTIVE_WINDOW) and the X input focus is in it: keys typed now reach it.
bool ManagerActive(unsigned long xid);
// Whether the window manager has published the frame of top-level `xid` and the frame it
// shows has the screen rectangle `window` (GetWindowRect's): the window core knows the
// frame and the window stands where it says.
bool FrameSettled(unsigned long xid, int left, int top, int right, int bottom);

}  // namespace fwtest
