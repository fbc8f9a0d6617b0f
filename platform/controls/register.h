// The system window classes of the control library: "Button", "Edit", "Static" and
// "msctls_progress32". The window core calls ensure_registered() at its first class
// lookup (window_class.cpp), beside registering the dialog class "#32770", so they
// exist before the first window is made, as they do on Windows.
#pragma once

namespace controls {

// Registers the classes once; later calls do nothing.
void ensure_registered();

}  // namespace controls
