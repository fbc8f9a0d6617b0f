/* Identifiers of the application framework, kept free of C++ so that a resource script
   can include this file as well as the program's code. */
#ifndef TINCTRA_FRAMEWORK_AFXRES_H
#define TINCTRA_FRAMEWORK_AFXRES_H

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

/* Standard commands */
#define ID_HELP_INDEX 0xE142
#define ID_HELP_FINDER 0xE143
#define ID_HELP_USING 0xE144
#define ID_CONTEXT_HELP 0xE145
#define ID_HELP 0xE146
#define ID_DEFAULT_HELP 0xE147

/* Strings: the application title (looked up in the program's string table) and the
   framework's own messages (built into the framework). */
#define AFX_IDS_APP_TITLE 0xE000
#define AFX_IDP_FAILED_TO_LAUNCH_HELP 0xF107

#endif
