// Definitions shared by every part of the application framework: the framework's own
// command and string identifiers, the marker for message handlers, and the forward
// declarations of its classes. Included through afx.h.
#pragma once

#include "platform/api/windows.h"

// Message handlers are ordinary members; the marker only tells the reader.
#define afx_msg

// Message ranges that pre-translation looks at.
#ifndef WM_KEYFIRST
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0109
#endif
#ifndef WM_MOUSEFIRST
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSELAST 0x020D
#endif
// The framework files every WM_CTLCOLORMSGBOX..WM_CTLCOLORSTATIC request under this one
// message number in its message maps.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

// Command notification code of a menu command or accelerator (and of BN_CLICKED).
#define CN_COMMAND 0

// The framework's identifiers (also in afxres.h, which resource scripts can include).
#include "platform/framework/afxres.h"

// Help contexts: a dialog's is HID_BASE_RESOURCE plus its template number.
#define HID_BASE_RESOURCE 0x00020000UL

class CString;
class CCmdTarget;
class CWnd;
class CDialog;
class CWinThread;
class CWinApp;
class CDC;
class CPaintDC;
class CGdiObject;
class CBrush;
class CMenu;
class CDataExchange;
