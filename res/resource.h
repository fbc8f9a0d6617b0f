// Identifiers of Tinctra's resources, controls and commands, shared by the resource
// script (tinctra.rc) and the program. Dialog templates and strings from 100, pictures
// from 128, controls from 1000; the About command is a system-menu command, so it is a
// multiple of 16 below the system's own commands at 0xF000.
#ifndef TINCTRA_RES_RESOURCE_H
#define TINCTRA_RES_RESOURCE_H

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_PROBE_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_PROBE_CURSOR 129
#define IDI_PROBE 130

#define IDC_EDIT_COLOR 1000
#define IDC_EDIT_POSITION 1002
#define IDC_EDIT_SWATCH 1004
#define IDC_PROBE 1006
#define IDC_BTN_RADIX 1007
#define IDC_PROG_RED 1009
#define IDC_PROG_GREEN 1010
#define IDC_PROG_BLUE 1011
#define IDC_LABEL_RED 1012
#define IDC_LABEL_GREEN 1013
#define IDC_LABEL_BLUE 1014

#define IDM_ABOUTBOX 0x0010

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#ifndef RC_INVOKED
// The system uses the low four bits of a system command, and its own commands start at
// 0xF000.
static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX, "IDM_ABOUTBOX must be a multiple of 16");
static_assert(IDM_ABOUTBOX < 0xF000, "IDM_ABOUTBOX must lie below the system commands");
#endif

#endif  // TINCTRA_RES_RESOURCE_H
