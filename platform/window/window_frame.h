// The frame an overlapped window draws around its client area.
#pragma once

#include "api/win32.h"

namespace platformwindow {

struct FrameSize {
  int left, top, right, bottom;
};

// Frame widths for a window style, as a Windows XP overlapped window has them.
FrameSize FrameForStyle(DWORD style);

// The client size inside an outer size (never negative).
void ClientSizeFor(DWORD style, int outerWidth, int outerHeight, int* clientWidth, int* clientHeight);

}  // namespace platformwindow
