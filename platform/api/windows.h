// The Windows-shaped API that the framework and the program are written against.
// Everything here is declared by us; the constants are the documented values, so that
// code written for the original services reads and behaves the same. Text is UTF-8
// (char) throughout. Implemented by platform/user, platform/gdi and platform/controls
// (and platform/model, the pure parts such as the resource loader) over the X11
// backend; nothing in this header knows about X. Its types and constants may be used
// by every layer, the backend included; its functions are called only from above the
// backend. The Windows build (TINCTRA_PLATFORM_WIN32) takes the system's own
// declarations instead.
#pragma once

#if defined(TINCTRA_PLATFORM_WIN32)
// The real API, as the mingw-w64 toolchain declares it, with the common controls for
// the progress bar. Text stays UTF-8 there too: the executable's manifest makes UTF-8
// the process code page, so the system's ANSI functions take and give UTF-8.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// (windows.h first: commctrl.h builds on its types)
#include <commctrl.h>
#else  // the X11 build: our own declarations

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- basic types
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
// Exactly 32 bits, where unsigned long would be 64 on LP64. DLGTEMPLATE is laid over resource
// bytes and needs that width.
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int INT;
typedef long LONG;  // 'long' so that "%ld" formats of LONG values are exact on LP64
// Eight bytes wide on LP64, unlike DWORD, so the two are not interchangeable in a structure whose
// layout matters.
typedef unsigned long ULONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
// Pointer-sized, so a message can carry a pointer or handle in either parameter. WPARAM is
// unsigned and LPARAM signed, which matters when a packed 32-bit value is widened.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
// Red sits in the lowest byte, then green, then blue, and the top byte is zero for a plain colour,
// so the order is the reverse of the usual 0xRRGGBB notation.
typedef DWORD COLORREF;
typedef char CHAR;
// One TCHAR is one byte of UTF-8, not one character, so buffer sizes and string lengths count
// bytes.
typedef char TCHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef uint16_t WCHAR;  // UTF-16 unit, as stored in resources

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define CALLBACK
#define WINAPI

// Handles are opaque values validated by the layer on every use: a stale or foreign
// handle is answered with the documented failure, never dereferenced.
#define TINCTRA_DECLARE_HANDLE(name) \
  struct name##__;                   \
  typedef name##__* name
// Each use declares its own incomplete struct and a pointer to it, so the compiler rejects an HDC
// passed where an HWND is wanted, and nothing outside can look inside the handle.
TINCTRA_DECLARE_HANDLE(HWND);
TINCTRA_DECLARE_HANDLE(HDC);
TINCTRA_DECLARE_HANDLE(HBRUSH);
TINCTRA_DECLARE_HANDLE(HPEN);
TINCTRA_DECLARE_HANDLE(HFONT);
TINCTRA_DECLARE_HANDLE(HICON);
TINCTRA_DECLARE_HANDLE(HMENU);
TINCTRA_DECLARE_HANDLE(HINSTANCE);
TINCTRA_DECLARE_HANDLE(HRSRC);
TINCTRA_DECLARE_HANDLE(HMONITOR);
TINCTRA_DECLARE_HANDLE(HRGN);
TINCTRA_DECLARE_HANDLE(HBITMAP);
#undef TINCTRA_DECLARE_HANDLE
typedef void* HANDLE;
// A void pointer, so pens, brushes and fonts convert to it silently, but a result such as
// SelectObject's needs a cast back to its real type, and the compiler cannot tell whether that
// cast is right.
typedef void* HGDIOBJ;
typedef void* HGLOBAL;
// The same type as HICON, so the compiler does not tell icons from cursors and no function can be
// overloaded on the two.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure answers whether it handled the message. The message's own result normally
// goes through DWLP_MSGRESULT instead, whereas a WNDPROC returns that result directly.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// ---------------------------------------------------------------- structures
struct POINT {
  LONG x;
  LONG y;
};
typedef POINT* LPPOINT;
struct SIZE {
  LONG cx;
  LONG cy;
};
typedef SIZE* LPSIZE;
// Right and bottom are exclusive: left 10 and right 30 cover pixels 10 to 29, a width of 20, and a
// rectangle with right equal to left is empty. The four LONGs also lie in memory like two POINTs,
// which MapWindowPoints callers rely on.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

// Zero the structure before filling it, since a field left unset would hand garbage to
// RegisterClass as a style, an extra-byte count or a handle.
struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// Height comes before width and y before x, the reverse of CreateWindowEx's arguments, so fill
// this by field name; a positional initialiser would swap them without any type error.
struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  // Signed here, though CreateWindowEx takes a DWORD. On LP64 the conversion keeps the value
  // positive (WS_POPUP becomes 2147483648), so test the style bits and never the sign.
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// BeginPaint fills this and EndPaint needs the same structure back, so keep it unchanged between
// the two calls.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

struct TEXTMETRIC {
  // The height of a line's cell: tmAscent above the baseline plus tmDescent below it. External
  // leading is extra space between lines and is not included.
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
};

#define LF_FACESIZE 32
struct LOGFONT {
  LONG lfHeight;  // negative: character height in pixels; positive: cell height
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // The array is 96 bytes, against 32 on the Windows build, so bound copies with sizeof rather
  // than LF_FACESIZE. A name of 31 three-byte characters and its zero takes 94 bytes.
  char lfFaceName[LF_FACESIZE * 3];  // UTF-8: room for 32 characters
};

struct MONITORINFO {
  // The caller sets this to sizeof(MONITORINFO) before calling GetMonitorInfo; by the API's
  // contract the call fails otherwise.
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
#define MONITORINFOF_PRIMARY 0x00000001
// What MonitorFromPoint and MonitorFromWindow answer when nothing matches: no monitor, the primary
// one or the nearest. Only this choice can give a null handle, which the caller must then check.
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

// Dialog templates as stored in resources (packed, WORD/DWORD aligned by their writer).
#pragma pack(push, 2)
struct DLGTEMPLATE {
  // The two-byte packing makes the header exactly 4 + 4 + 2 + 4 * 2 = 18 bytes. With natural
  // alignment it would be padded to 20, and code stepping past it by sizeof would start reading
  // the data that follows two bytes late.
  DWORD style;
  DWORD dwExtendedStyle;
  // The number of DLGITEMTEMPLATE entries that follow, and the only thing that tells a reader of
  // the template where to stop.
  WORD cdit;
  // Position and size are in dialog units, which depend on the dialog's font, not in pixels;
  // MapDialogRect converts them.
  short x;
  short y;
  short cx;
  short cy;
};
// Also 18 bytes under this packing. Items vary in length because class, text and creation data
// follow each one, and each item starts on a DWORD boundary, so they cannot be indexed as an
// array.
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
};
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;

// ---------------------------------------------------------------- macros
#define MAKEWORD(a, b) ((WORD)(((BYTE)((a)&0xff)) | ((WORD)((BYTE)((b)&0xff))) << 8))
// The DWORD step keeps the result in 32 bits before it widens to LONG. On LP64 a high word of
// 0x8000 or more therefore gives a positive number: MAKELONG(1, 0xFFFF) is 0xFFFF0001, or
// 4294901761, not a negative value.
#define MAKELONG(a, b) ((LONG)(DWORD)(((WORD)((a)&0xffff)) | ((DWORD)((WORD)((b)&0xffff))) << 16))
// The argument goes through a pointer-sized integer, so handles and pointers can be passed as
// well. The typedef it names comes a few lines below, which works because a macro is expanded only
// where it is used.
#define LOWORD(l) ((WORD)(((DWORD_PTR_T)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR_T)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR_T)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR_T)(w)) >> 8) & 0xff))
typedef uintptr_t DWORD_PTR_T;
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// The DWORD cast leaves the upper half of a 64-bit LPARAM zero, so MAKELPARAM(-1, -1) is
// 0xFFFFFFFF and does not compare equal to -1.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign. An x of -5 is packed as 0xFFFB, which LOWORD alone reads as
// 65531. Negative coordinates are normal while the mouse is captured or on a monitor left of the
// primary one.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// RGB(0x12, 0x34, 0x56) gives 0x563412. Each part is cut to a byte, so 256 becomes 0 rather than
// being clamped to 255.
#define RGB(r, g, b) \
  ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
// The cast to WORD drops blue before the shift: 0x563412 becomes 0x3412, then 0x34.
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
// The top byte is set, which RGB can never produce, so this failure value cannot be mistaken for a
// real colour.
#define CLR_INVALID 0xFFFFFFFF
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L

// Stores a 16-bit id in the pointer itself. Such a name must not be read as a string, so code that
// takes a resource name checks IS_INTRESOURCE first.
#define MAKEINTRESOURCE(i) ((LPCSTR)((ULONG_PTR)((WORD)(i))))
// Also true for a null pointer, which looks the same as id 0.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

// ---------------------------------------------------------------- resources
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
// Strings are stored in blocks of 16, and the resource's name is the block number, id / 16 + 1.
// String 100 is entry 4 of block 7.
#define RT_STRING MAKEINTRESOURCE(6)
// A group is a directory of the sizes and depths available, and its value is the single-image type
// plus 11 (1 gives 12, 3 gives 14). LookupIconIdFromDirectoryEx picks from the directory the id of
// the image to load next.
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
// The same number as IDC_ARROW. Cursor and icon ids overlap, so only the choice of LoadCursor or
// LoadIcon decides what is meant.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

#define LANG_NEUTRAL 0x00
#define LANG_JAPANESE 0x11
#define SUBLANG_DEFAULT 0x01
// The primary language takes the low 10 bits and the sublanguage the bits above: Japanese with the
// default sublanguage is (1 << 10) | 0x11 = 0x0411.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))

// ---------------------------------------------------------------- messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Never reaches a window procedure in a normal loop: PostQuitMessage causes it, and GetMessage
// returns 0 on it, which ends the loop.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
// The last message a window gets, after its children are gone, so state attached to the window is
// freed here and not in WM_DESTROY, after which messages can still arrive.
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
// The low word of wParam is the control or menu id and the high word the notification code, with
// the control's handle in lParam. A menu choice has code 0, the same as BN_CLICKED, and is told
// apart by a null lParam.
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
// These seven messages run in the order of the CTLCOLOR_ constants, so the message is 0x0132 plus
// the constant: CTLCOLOR_STATIC is 6 and gives 0x0138. Keep both lists in step.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// Unlike the other mouse messages, lParam holds screen coordinates, not client ones. The high word
// of wParam is the signed distance, 120 for one notch.
#define WM_MOUSEWHEEL 0x020A
#define WM_CAPTURECHANGED 0x0215
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
// Numbers from here up belong to each window class, so the same value means different things:
// DM_SETDEFID and PBM_SETRANGE are both WM_USER + 1. Send such a message only to a window whose
// class is known.
#define WM_USER 0x0400

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// DM_GETDEFID returns this in the high word with the default button's id in the low word, so a
// dialog without a default button (0) can be told from an id.
#define DC_HASDEFID 0x534B

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SYSCOMMAND
#define SC_SIZE 0xF000
// The low four bits of WM_SYSCOMMAND's wParam are used by the system, so mask with 0xFFF0 before
// comparing with these values.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// WM_NCHITTEST
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2

// WM_SETICON
#define ICON_SMALL 0
#define ICON_BIG 1

// mouse key state in wParam
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// WM_GETDLGCODE
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// The same bit as DLGC_WANTALLKEYS: a control that claims one message when asked about it gives
// the same answer as one that wants every key.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// ---------------------------------------------------------------- control messages
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BN_CLICKED 0
// By the API's contract a button sends its focus notifications only if it has BS_NOTIFY;
// BN_CLICKED needs no such style.
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

#define EM_GETSEL 0x00B0
// wParam is the start and lParam the end: 0 and -1 select all the text, and a start of -1 removes
// the selection.
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_SETREADONLY 0x00CF
#define EM_POSFROMCHAR 0x00D6
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
// Sent before the changed text is drawn, while EN_CHANGE comes after, so despite its higher number
// this one arrives first.
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STN_CLICKED 0
#define STN_DBLCLK 1

// Packs both limits into lParam as 16-bit words, so a limit above 65535 needs PBM_SETRANGE32,
// which passes them in wParam and lParam.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETBKCOLOR 0x2001

// The common controls' classes. Ours are registered with the other standard classes
// when the layer starts, so asking for them only checks the request.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
#define ICC_PROGRESS_CLASS 0x00000020
// dwICC is not looked at, so a request for any set of classes succeeds. A null pointer or a dwSize
// left at zero gives FALSE, as the caller must set dwSize to the structure's size first.
inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  return icc != nullptr && icc->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- styles
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Exactly WS_BORDER | WS_DLGFRAME, so a plain non-zero test is also true for a window with only a
// border. Compare (style & WS_CAPTION) with WS_CAPTION instead.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. On a child control the
// bits steer keyboard navigation, and on a top-level window they are caption buttons, so check
// WS_CHILD before reading them.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_PARENTDC 0x0080
#define CS_SAVEBITS 0x0800

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x08L
#define DS_NOFAILCREATE 0x10L
#define DS_LOCALEDIT 0x20L
// When set, the template header is followed by a font size and face name after the title; a parser
// that ignores the flag misplaces every item.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L

#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
// The button kinds are numbers, not flags, so mask and compare. BS_AUTORADIOBUTTON is 9 and
// contains the bit of BS_DEFPUSHBUTTON, so testing that bit alone would take a radio button for a
// default button.
#define BS_TYPEMASK 0x0000000FL
#define BS_NOTIFY 0x00004000L

#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
// As with buttons, the kinds under this mask are numbers: SS_ICON (3) equals SS_CENTER | SS_RIGHT,
// so compare the masked value.
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_RIGHTJUST 0x00000400L
#define SS_REALSIZEIMAGE 0x00000800L
#define SS_SUNKEN 0x00001000L

#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04

// ---------------------------------------------------------------- window management
#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_DESKTOP ((HWND)0)
#define HWND_TOP ((HWND)0)
// Not a window but a marker for SetWindowPos's insertAfter argument; it must not be used as a
// handle anywhere else.
#define HWND_TOPMOST ((HWND)-1)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// The SWP_NO flags switch parts of SetWindowPos off. With flags of 0 the call moves, resizes,
// restacks and activates the window, so pass a flag for each argument that is only a filler.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// Negative indexes name the window's built-in fields; zero and up are byte offsets into its
// cbWndExtra space, which is where the DWLP_ values point.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)
#define DWLP_MSGRESULT 0
// Byte offsets for 8-byte slots: result at 0, procedure at 8, user value at 16. They suit only a
// build with 64-bit pointers.
#define DWLP_DLGPROC 8
#define DWLP_USER 16
// The slots end at 16 + 8 = 24, inside these 30 bytes. A class with its own dialog procedure asks
// for at least this much in cbWndExtra and puts its own data after it.
#define DLGWINDOWEXTRA 30

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ---------------------------------------------------------------- keys
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_APPS 0x5D
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
// letters and digits are their ASCII capitals and digits ('A' = 0x41, '0' = 0x30)

// lParam bit 29 of WM_SYSKEYDOWN: the Alt key was down
#define KF_ALTDOWN 0x2000

// ---------------------------------------------------------------- dialogs and menus
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ICONHAND 0x00000010L
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
// The icon choices are numbers in one hex digit, not flags: 0x30 is MB_ICONHAND | MB_ICONQUESTION.
// Mask with 0xF0 and compare.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define MB_TASKMODAL 0x00002000L

#define MF_STRING 0x00000000L
// Zero, like MF_STRING and MF_BYCOMMAND, so it cannot be tested for; an item is enabled when
// neither MF_GRAYED nor MF_DISABLED is set.
#define MF_ENABLED 0x00000000L
#define MF_BYCOMMAND 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_BITMAP 0x00000004L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L

#define TPM_LEFTALIGN 0x0000L
// Makes TrackPopupMenu return the chosen item's id, with 0 for a cancelled menu, so an item with
// id 0 could not be told from a cancel.
#define TPM_RETURNCMD 0x0100L
#define TPM_NONOTIFY 0x0080L

// WM_ENTERIDLE: the kind of modal loop that went idle
#define MSGF_DIALOGBOX 0
#define MSGF_MENU 2

// ---------------------------------------------------------------- system metrics and colours
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXSMICON 49
#define SM_CYSMICON 50
// The left edge of the area covering all monitors. It can be negative, so add it to offsets within
// that area instead of assuming an origin of 0.
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHILIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22

#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// ---------------------------------------------------------------- GDI
#define TRANSPARENT 1
#define OPAQUE 2

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Works only together with DT_SINGLELINE, as does DT_BOTTOM. DT_LEFT and DT_TOP are 0 and so only
// spell out the default.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
// Measures without drawing and writes the size needed back into the rectangle, so pass a copy if
// the original is still wanted.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_HIDEPREFIX 0x00100000

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define SHIFTJIS_CHARSET 128

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

#define LR_DEFAULTCOLOR 0x0000
#define LR_DEFAULTSIZE 0x0040
#define LR_SHARED 0x8000
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define GR_GDIOBJECTS 0
#define GR_USEROBJECTS 1

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_FINDER 0x000B

// ---------------------------------------------------------------- functions
// USER: classes and windows
WORD RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc);
int GetClassName(HWND hwnd, LPSTR buffer, int maxCount);
// For a WS_CHILD window the menu argument carries the control's id, cast to HMENU, which
// GetDlgCtrlID and GetDlgItem work with later.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param);
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// Returns the previous value, so 0 can mean either failure or that the old value was 0. Use this
// form for pointers: LONG is only 32 bits on the Windows build.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount);  // bytes, terminating zero included
// Leaves out the terminating zero, so a buffer for GetWindowText needs one byte more.
int GetWindowTextLength(HWND hwnd);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetAncestor(HWND hwnd, UINT flags);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL UpdateWindow(HWND hwnd);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);  // the whole frame for a managed top-level window
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// A null window stands for the screen. A RECT can be converted as two points by casting its
// address to LPPOINT and passing a count of 2.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// The window rectangle a top-level window of that style needs around a client
// rectangle (the window manager's frame); children have no non-client area.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

// USER: messages
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message and returns at once, so lParam must not point to data that may be gone by the
// time it is handled. SendMessage waits for the result and has no such limit.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);  // -1 on a lost display
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
DWORD GetMessageTime();
// Milliseconds in 32 bits, which wrap to 0 after about 49.7 days. Subtract two readings as DWORDs
// and compare the difference; comparing the readings themselves fails across the wrap.
DWORD GetTickCount();
// The top bit means the key is down, so the short is then negative; the lowest bit is the toggle
// state. Testing for non-zero would mix the two.
short GetKeyState(int virtKey);

// USER: timers, capture, cursor, pointer
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DestroyIcon(HICON icon);        // shared icons stay alive
BOOL DestroyCursor(HCURSOR cursor);  // shared cursors stay alive
BOOL GetIconInfo(HICON icon, ICONINFO* info);
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
HWND WindowFromPoint(POINT point);
UINT GetDoubleClickTime();
int GetSystemMetrics(int index);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);

// USER: caret
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);

// USER: menus
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);  // (UINT)-1 for a popup or a bad position
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
int GetMenuString(HMENU menu, UINT idItem, LPSTR buffer, int maxCount, UINT flags);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd,
                    const RECT* rect);

// USER: dialogs
HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE templ, HWND parent, DLGPROC proc,
                               LPARAM initParam);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                       LPARAM initParam);
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                       LPARAM initParam);
// Only marks the dialog as finished; the modal loop ends it once the current message has been
// handled, so the code after this call in the dialog procedure still runs.
BOOL EndDialog(HWND dialog, INT_PTR result);
// When this returns TRUE the message has been dealt with, and the loop must not pass it to
// TranslateMessage or DispatchMessage as well.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL MessageBeep(UINT type);

// Accessibility events, which a control or menu raises for assistive tools.
#define EVENT_SYSTEM_MENUPOPUPSTART 0x0006
#define EVENT_SYSTEM_MENUPOPUPEND 0x0007
#define EVENT_OBJECT_FOCUS 0x8005
#define EVENT_OBJECT_SELECTION 0x8006
#define EVENT_OBJECT_LOCATIONCHANGE 0x800B
#define EVENT_OBJECT_VALUECHANGE 0x800E
#define EVENT_OBJECT_TEXTSELECTIONCHANGED 0x8014
#define OBJID_WINDOW 0
#define OBJID_CARET (-8)
#define OBJID_CLIENT (-4)
#define CHILDID_SELF 0
void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild);
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data);  // FALSE: no help engine

// Resources and modules
HINSTANCE GetModuleHandle(LPCSTR moduleName);  // NULL: the executable's own resources
DWORD GetModuleFileName(HINSTANCE module, LPSTR buffer, DWORD size);
HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type);
// Type comes before name here, the other way round from FindResource. Both are LPCSTR, so the
// compiler does not notice a swap.
HRSRC FindResourceEx(HINSTANCE module, LPCSTR type, LPCSTR name, WORD language);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resData);
// Takes the HRSRC from FindResource, not the HGLOBAL from LoadResource. The usual order is find,
// load, lock, with the size asked of the first handle.
DWORD SizeofResource(HINSTANCE module, HRSRC resource);
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int maxCount);  // UTF-8 bytes
int LookupIconIdFromDirectoryEx(const BYTE* dir, BOOL icon, int cxDesired, int cyDesired,
                                UINT flags);

// Strings and arithmetic
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrlenA(LPCSTR s);
// Multiplies in a wider type and rounds to the nearest, giving -1 for a zero denominator or a
// result that does not fit. A 9-point font at 96 dpi is MulDiv(9, 96, 72) = 12 pixels, negated for
// lfHeight.
int MulDiv(int number, int numerator, int denominator);

// GDI
HDC GetDC(HWND hwnd);  // NULL window: the whole screen
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFontIndirect(const LOGFONT* lf);
HGDIOBJ GetStockObject(int index);
// Returns the object that was selected before. Put that one back before deleting the new one, as
// an object must not be deleted while a device context still uses it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
BOOL DrawFocusRect(HDC dc, const RECT* rect);
int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);  // count -1: to the zero
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker,
                UINT flags);
int GetClipBox(HDC dc, LPRECT rect);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// Draws up to but not including the end point, then makes that point the current position, so
// joined segments do not paint their shared pixel twice.
BOOL LineTo(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
int GetDeviceCaps(HDC dc, int index);
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define BITSPIXEL 12
#define HORZRES 8
#define VERTRES 10
#define PLANES 14

// Stock pens and fonts, pen styles, clip-box results (GDI)
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define ANSI_VAR_FONT 12
#define DEVICE_DEFAULT_FONT 14
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_HEAVY 900
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_FONT 6
int GetObjectType(HGDIOBJ object);  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_DC; 0 for a bad handle
#define OBJ_DC 3

// Processes
HANDLE GetCurrentProcess();
// The flag picks the count, GR_GDIOBJECTS or GR_USEROBJECTS. Equal readings before and after an
// operation show that it left no extra handles of that kind.
DWORD GetGuiResources(HANDLE process, DWORD flags);  // live GDI or USER objects of ours

#endif  // TINCTRA_PLATFORM_WIN32
