// The services of our own (platform/api/extensions.h) that the framework calls, in the
// Windows build, where the system's USER32 runs the windows and dialogs. Only these two
// are needed there; the rest serve the X11 layer and its tests.
#include "platform/api/extensions.h"

namespace tinctra {

// The system's dialog manager keeps EndDialog's flag to itself: no call reads it. The
// framework's CDialog::EndDialog, the way OK, Cancel and the close button end every
// dialog of the program, ends the framework's modal run by itself, as the framework's
// model does; a bare ::EndDialog by other code does not end the run there.
bool dialog_end_requested(HWND, INT_PTR*) { return false; }

// A Windows GUI process always has its desktop: there is no display to fail to open.
bool display_unavailable() { return false; }

}  // namespace tinctra
