// The application framework: include this one header. It brings the Windows-shaped API
// and every class of the framework: CString, CWinApp, CWnd, CDialog, the control
// wrappers, CGdiObject/CBrush, CDC/CPaintDC, CMenu, CDataExchange/DDX_Control and the
// message maps.
#pragma once

#include "platform/api/windows.h"
#include "platform/framework/afxdef.h"
#include "platform/framework/cdc.h"
#include "platform/framework/cdialog.h"
#include "platform/framework/cgdiobj.h"
#include "platform/framework/cmenu.h"
#include "platform/framework/cstr.h"
#include "platform/framework/ctrlwrap.h"
#include "platform/framework/cwinapp.h"
#include "platform/framework/cwnd.h"
#include "platform/framework/ddx.h"
#include "platform/framework/msgmap.h"
