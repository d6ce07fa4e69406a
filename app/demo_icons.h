// The demo's icon group 101: three pictures of our own, drawn by code.
#pragma once

#include "api/win32.h"

namespace app {

inline constexpr UINT kDemoIconGroup = 101;

// Registers the group for `module` so that LoadIconA(module, MAKEINTRESOURCEA(101)) finds it.
// Later calls replace it with the same pictures.
void RegisterDemoIconGroup(HMODULE module);

}  // namespace app
