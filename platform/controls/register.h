// The system window classes of the control library and the dialog manager: "Button",
// "Edit", "Static", "msctls_progress32" and the dialog class "#32770". The window core
// calls ensure_registered() before every class lookup, so they exist before the first
// window is made, as they do on Windows.
#pragma once

namespace controls {

// Registers the classes once; later calls do nothing.
void ensure_registered();

}  // namespace controls
