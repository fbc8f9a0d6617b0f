// Identifiers of the ui tests' own dialogs.
#pragma once

// What the program's resource definitions do not define already.
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef WS_DISABLED
#define WS_DISABLED 0x08000000L
#endif

#define IDD_SAMPLE 300
#define IDC_APPLY 301
#define IDC_RO 302
#define IDC_RW 303
#define IDC_NOTIFY 304
#define IDC_PLAIN 305
#define IDC_LABEL 306
#define IDC_AFTER_LABEL 307
#define IDC_BAR 308
#define IDC_DISABLED 309
#define IDC_BLOCKS 310
#define IDC_NARROW 311
