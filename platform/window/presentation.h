// Where the software device's Present hands its frames: the window stand-in shows them and
// keeps the last one for the screenshot (PLENVORA_SCREENSHOT) and the frame limit (PLENVORA_FRAMES).
#pragma once

#include <cstdint>

#include "api/d3d8.h"

namespace platformwindow {

// A back buffer in one of the back-buffer formats; the memory stays the caller's.
struct PresentedFrame {
  const std::uint8_t* bits = nullptr;
  std::int32_t pitch = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
};

// Shows the frame in the window's client area, scaled to fit. False when the window does not exist.
bool PresentToWindow(HWND window, const PresentedFrame& frame);

// Writes the screenshot now when a frame was presented since it was last written.
void FlushScreenshot();

}  // namespace platformwindow
