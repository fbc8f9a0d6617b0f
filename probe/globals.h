// The state the probe dialog's handlers share: the last reading, the base of the colour
// text, the probe gesture's flag and cursors, and the two brushes the dialog hands out
// for its coloured controls. All of it lives on the one user-interface thread.
#pragma once

#include "platform/framework/afx.h"

extern COLORREF g_crSample;     // the last reading (CLR_INVALID after an invalid one)
extern int g_nRadix;            // 10 or 16: the base of the colour text
extern int g_bDragging;         // 1 while a probe runs
extern HCURSOR g_hProbeCursor;  // shown while probing
extern HCURSOR g_hPrevCursor;   // the cursor put back when a probe ends

extern CBrush g_brSwatch;  // the brush of the swatch's last paint
extern CBrush g_brLabel;   // the brush of the component label painted last

// Static construction order of the program's objects: the application object first
// (constructing it registers it with the framework), then the swatch brush, then the
// label brush, destroyed in reverse at exit: the label brush, the swatch brush, the
// application. They live in different files, whose relative order the language leaves
// open, so each names its rank explicitly. (A brush object's constructor only zeroes
// its handle, so the compiler may build the brushes before any code runs; the ranks
// still order their destructors.)
#define TINCTRA_INIT_APP 1000
#define TINCTRA_INIT_SWATCH_BRUSH 1002
#define TINCTRA_INIT_LABEL_BRUSH 1004
