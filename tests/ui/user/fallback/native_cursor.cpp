// Used only while the platform library lacks gdi::native_cursor: no X cursor.
#include "platform/gdi/dc_internal.h"
unsigned long gdi::native_cursor(HCURSOR) { return 0; }
