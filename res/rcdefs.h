// The style and identifier constants that the resource script uses, with their
// documented values. The resource compiler reads this header through the C
// preprocessor; the program takes the same names from platform/api/windows.h.
#ifndef TINCTRA_RES_RCDEFS_H
#define TINCTRA_RES_RCDEFS_H

#define IDOK 1

#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_EX_APPWINDOW 0x00040000L

#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L

#define ES_LEFT 0x0000L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L

#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_ICON 0x00000003L
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_SUNKEN 0x00001000L

#define PBS_SMOOTH 0x01

// Class ordinals of the predefined controls. windres writes a class given by name as
// that (upper-cased) string; given as its ordinal, the row is stored as Microsoft's
// resource compiler stores "Static".
#define WC_ORDINAL_STATIC 0x0082

#define VS_VERSION_INFO 1
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VOS__WINDOWS32 0x00000004L
#define VFT_APP 0x00000001L
#define VFT2_UNKNOWN 0x00000000L

#endif  // TINCTRA_RES_RCDEFS_H
