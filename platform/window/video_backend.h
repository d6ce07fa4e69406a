// What the window stand-in needs from a display: real SDL windows or nothing at all.
#pragma once

#include <cstdint>
#include <string>

#include "api/win32.h"
#include "platform/window/window_state.h"

namespace platformwindow {

// A frame as 0xAARRGGBB pixels, row after row.
struct ArgbFrame {
  std::vector<std::uint32_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class VideoBackend {
 public:
  virtual ~VideoBackend() = default;
  virtual const char* Name() const = 0;
  virtual void ScreenSize(int* width, int* height) = 0;
  // Creates the native side of a new window (hidden); false when it cannot.
  virtual bool OpenWindow(WindowObject& window, int clientWidth, int clientHeight) = 0;
  virtual void CloseWindow(WindowObject& window) = 0;
  virtual void ShowWindow(WindowObject& window, bool visible) = 0;
  // Draws the frame scaled over the whole client area; waits for the display's refresh.
  virtual void ShowFrame(WindowObject& window, const ArgbFrame& frame) = 0;
  // Turns pending native events into posted messages.
  virtual void PollEvents() = 0;
  // A modal box with the type's buttons; the button's ID, or 0 when no box could be shown.
  virtual int ShowMessageBox(WindowObject* owner, const std::string& utf8Text, const std::string& utf8Caption,
                             UINT type) = 0;
};

// Chosen on first use: PLENVORA_VIDEO=headless or sdl, otherwise SDL when a display answers.
VideoBackend& Backend();

std::unique_ptr<VideoBackend> MakeHeadlessBackend();
// Null when SDL cannot open its video subsystem.
std::unique_ptr<VideoBackend> MakeSdlBackend();

}  // namespace platformwindow
