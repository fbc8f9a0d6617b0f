// The dialog manager's internals shared with the control library, the message box and
// the menus: the per-dialog state, the focus rule that keeps the default push button's
// border right, and dialogs built from an already parsed template. X-free; the dialog
// manager itself is dialog.cpp (creation, DefDlgProc, modal runs) and
// dialog_keys.cpp (IsDialogMessage).
#pragma once

#include "platform/api/windows.h"
#include "platform/model/dialog_template.h"
#include "platform/model/dialog_units.h"

namespace user {

struct DialogState {
  HFONT font = nullptr;    // the template's font, or NULL for the system font
  bool owns_font = false;  // created from the template: deleted with the dialog
  BaseUnits units;
  int default_id = 0;          // DM_SETDEFID; 0 until a default push button is known
  HWND saved_focus = nullptr;  // the focus to give back when the dialog is activated
  bool ended = false;          // EndDialog was called
  INT_PTR result = 0;
};

// The state of a dialog (a window of the dialog class, or any window whose procedure
// calls DefDlgProc), made on first use; NULL for a window that does not exist.
DialogState* dialog_state(HWND dialog);
// The state of a window that is already known as a dialog, else NULL (never makes one).
DialogState* existing_dialog_state(HWND dialog);

// Moves the focus to `control` as the dialog manager does for Tab, mnemonics and
// WM_NEXTDLGCTL: an edit gets its whole text selected (DLGC_HASSETSEL), and the heavy
// border goes to the focused push button or back to the default one.
void set_dialog_focus(HWND dialog, HWND control);

// Called by push buttons when the focus moves to or from them by other means (a
// click): the heavy border follows as set_dialog_focus would have moved it.
void update_default_button(HWND dialog, HWND new_focus);

// The direct child of `dialog` that holds (or is an ancestor of) `hwnd`, or NULL.
HWND dialog_child_of(HWND dialog, HWND hwnd);

// Creates a dialog from a parsed template; `instance` names the module that icons in
// the template come from.
HWND create_dialog(HINSTANCE instance, const DialogTemplateData& t, HWND parent, DLGPROC proc,
                   LPARAM init_param);

// Runs `dialog` modally (its owner disabled meanwhile) until EndDialog, then destroys
// it and returns the EndDialog result.
INT_PTR run_modal(HWND dialog);

// The base units of the system font (GetDialogBaseUnits).
BaseUnits system_base_units();

// Measures a font's base units on the screen.
BaseUnits measure_base_units(HFONT font);

}  // namespace user
