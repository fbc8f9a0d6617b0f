// Where a dialog first appears. A dialog whose template puts it at 0, 0 without
// DS_CENTER, DS_CENTERMOUSE or DS_ABSALIGN is centred by the framework: over its owner
// when it has one, else on the work area of the primary monitor, and kept within the
// work area of that monitor. The arithmetic is pure, for tests without a display.
#pragma once

#include "platform/framework/afxdef.h"

namespace tinctra {
namespace fw {

// The header fields of a dialog template, standard or extended form.
struct TemplateHeader {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  int items = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
};
// FALSE for a null template.
bool ReadTemplateHeader(LPCDLGTEMPLATE templ, TemplateHeader* header);

// Whether the framework centres a dialog of this template.
bool FrameworkCentres(const TemplateHeader& header);

// The top-left corner that centres a window of the size of `window` over `over`, moved
// back inside `work` where it would stick out (left and top edges win when it is larger).
POINT CentredOrigin(const RECT& window, const RECT& over, const RECT& work);

// Centres the top-level window hwnd (its whole frame) over `over`, or on the primary
// monitor's work area when over is NULL, hidden or minimised; moves it without
// activating or resizing it.
void CentreWindowOver(HWND hwnd, HWND over);

}  // namespace fw
}  // namespace tinctra
