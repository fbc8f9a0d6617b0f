// The probe dialog's shared state with its start values.
#include "probe/globals.h"

COLORREF g_crSample = 0x00FFFFFF;  // white until the first reading
int g_nRadix = 10;
int g_bDragging = 0;
HCURSOR g_hProbeCursor = nullptr;
HCURSOR g_hPrevCursor = nullptr;

// Each brush object starts empty and deletes the brush it still holds when it is
// destroyed at exit. See globals.h for why the ranks are explicit.
CBrush g_brSwatch __attribute__((init_priority(TINCTRA_INIT_SWATCH_BRUSH)));
CBrush g_brLabel __attribute__((init_priority(TINCTRA_INIT_LABEL_BRUSH)));
