// What one of our windows is to an assistive tool: its role, name, states, place in
// the tree and extents, read from the window core (class, style, text, rectangle,
// focus). The numbers are the AT-SPI2 protocol's role and state values. The
// application is the root of the tree; its children are our visible top-level windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/windows.h"

namespace atspi {

// Roles (AtspiRole) and states (AtspiStateType) that our windows take.
enum Role : uint32_t {
  kRoleAlert = 2,
  kRoleCheckBox = 7,
  kRoleDialog = 16,
  kRoleFrame = 23,
  kRoleIcon = 26,
  kRoleLabel = 29,
  kRoleMenu = 33,
  kRoleMenuItem = 35,
  kRolePanel = 39,
  kRolePopupMenu = 41,
  kRoleProgressBar = 42,
  kRolePushButton = 43,
  kRoleRadioButton = 44,
  kRoleSeparator = 50,
  kRoleText = 61,
  kRoleUnknown = 67,
  kRoleApplication = 75,
  kRoleNotification = 101,
};
enum State : uint32_t {
  kStateActive = 1,
  kStateArmed = 2,
  kStateDefunct = 6,
  kStateEditable = 7,
  kStateEnabled = 8,
  kStateFocusable = 11,
  kStateFocused = 12,
  kStateHorizontal = 14,
  kStateIconified = 15,
  kStateModal = 16,
  kStateMultiLine = 17,
  kStateResizable = 21,
  kStateSelectable = 22,
  kStateSelected = 23,
  kStateSensitive = 24,
  kStateShowing = 25,
  kStateSingleLine = 26,
  kStateVisible = 30,
  kStateSelectableText = 38,
  kStateIsDefault = 39,
  kStateReadOnly = 43,
};
const char* role_name(uint32_t role);

// The interfaces an object offers, besides Accessible.
enum Interface : unsigned { kComponent = 1, kText = 2, kValue = 4, kAction = 8, kApplication = 16 };

// Objects that are no window of their own are parts of one: the items of an open
// popup menu (part n is item n - 1), and a dialog's reading notice (part kNoticePart),
// which tells of the reading a probe ended on. Their handle is the window's with the
// part in the bits above 32.
constexpr int kNoticePart = 0xFF;
HWND part_handle(HWND window, int part);
HWND window_of(HWND h, int* part = nullptr);  // the window a handle is or is part of
// The notice of a top-level window: made (or updated) with the reading's words, and
// taken away with the window.
void set_notice(HWND top_level, const std::string& words);
void drop_notice(HWND top_level);

// The application object is the null handle here.
bool exposed(HWND hwnd);  // one of our live windows that the tree shows (or the application)
uint32_t role_of(HWND hwnd);
std::string name_of(HWND hwnd);
std::string description_of(HWND hwnd);
unsigned interfaces_of(HWND hwnd);
// Bits of the states, two 32-bit words as the protocol sends them.
void states_of(HWND hwnd, uint32_t words[2]);
HWND parent_of(HWND hwnd);  // NULL: the application
std::vector<HWND> children_of(HWND hwnd);
int index_in_parent(HWND hwnd);
// The window's rectangle in root-window pixels (what assistive tools call screen
// coordinates); a top-level window's includes the manager's frame.
RECT extents_on_root(HWND hwnd);
// Relations (AtspiRelationType): an edit or a bar is labelled by the caption left of
// it, and the caption is a label for it; an owned top-level window (the About box) is
// a subwindow of its owner.
enum RelationType : uint32_t { kLabelFor = 1, kLabelledBy = 2, kSubwindowOf = 12 };
struct Relation {
  uint32_t type;
  std::vector<HWND> targets;
};
std::vector<Relation> relations_of(HWND hwnd);

// The text a Text interface shows: the window's text, mnemonic marks removed from
// captions.
std::string text_of(HWND hwnd);

}  // namespace atspi
