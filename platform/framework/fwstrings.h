// The framework's own texts (its string identifiers from 0xF000 up), built into the
// framework: the program's resources hold only the program's strings.
#pragma once

#include "platform/framework/afxdef.h"

namespace tinctra {
namespace fw {

// The framework's text for nID, or NULL when it has none.
LPCTSTR FrameworkString(UINT nID);

}  // namespace fw
}  // namespace tinctra
