// The edit's context menu; see edit_menu.h. The texts are those of a Japanese system,
// as the system menu's are.
#include "platform/model/edit_menu.h"

namespace controls {

std::vector<EditMenuItem> edit_menu_items(const EditMenuState& s) {
  const bool selection = s.sel_end > s.sel_start;
  const bool writable = !s.read_only;
  const bool everything = s.sel_start == 0 && s.sel_end >= s.length;
  return {
      {WM_UNDO, "元に戻す(&U)", writable && s.can_undo},
      {0, "", false},
      {WM_CUT, "切り取り(&T)", writable && selection && !s.password},
      {WM_COPY, "コピー(&C)", selection && !s.password},
      {WM_PASTE, "貼り付け(&P)", writable && s.clipboard},
      {WM_CLEAR, "削除(&D)", writable && selection},
      {0, "", false},
      {EM_SETSEL, "すべて選択(&A)", !everything},
  };
}

}  // namespace controls
