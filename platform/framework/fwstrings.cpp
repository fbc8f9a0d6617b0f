// The framework's built-in string table (see fwstrings.h).
#include "platform/framework/fwstrings.h"

namespace tinctra {
namespace fw {

namespace {
struct Entry {
  UINT id;
  LPCTSTR text;
};
constexpr Entry kStrings[] = {
    {AFX_IDP_FAILED_TO_LAUNCH_HELP, "ﾍﾙﾌﾟの起動に失敗しました。"},
};
}  // namespace

LPCTSTR FrameworkString(UINT nID) {
  for (const Entry& e : kStrings) {
    if (e.id == nID) return e.text;
  }
  return nullptr;
}

}  // namespace fw
}  // namespace tinctra
