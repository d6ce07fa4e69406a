// Presented frames: shown by the backend, counted for PLENVORA_FRAMES and kept for
// PLENVORA_SCREENSHOT.
#include "platform/window/presentation.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/window/back_buffer_formats.h"
#include "platform/window/screenshot_png.h"
#include "platform/window/video_backend.h"
#include "platform/window/window_state.h"

namespace platformwindow {
namespace {

struct FrameRecord {
  ArgbFrame last;
  unsigned presented = 0;
  bool unsaved = false;  // presented since the screenshot was last written
};

// The single record shared by every present, flush and query, created on first use.
FrameRecord& Frames() {
  static FrameRecord record;
  return record;
}

// PLENVORA_FRAMES as a count, or 0 when unset or not a positive number.
unsigned FrameLimit() {
  const char* setting = std::getenv("PLENVORA_FRAMES");
  unsigned limit = 0;
  // Read again on every present. "30" gives 30. A negative, non-numeric or out-of-range value
  // fails and gives 0, and so does "0", which the presented count never equals after its
  // increment.
  if (!setting || std::from_chars(setting, setting + std::strlen(setting), limit).ec != std::errc{}) return 0;
  return limit;
}

bool ToArgb(const PresentedFrame& frame, ArgbFrame* out) {
  const BackBufferFormat* format = FindBackBufferFormat(frame.format);
  if (!format) return false;
  try {
    // An allocation failure for a very large frame is reported as an ordinary conversion failure.
    out->pixels.resize(std::size_t{frame.width} * frame.height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  out->width = frame.width;
  out->height = frame.height;
  for (std::uint32_t y = 0; y < frame.height; ++y) {
    // Rows are pitch bytes apart, which may be more than width times the pixel size.
    const std::uint8_t* row = frame.bits + std::size_t{y} * static_cast<std::size_t>(frame.pitch);
    for (std::uint32_t x = 0; x < frame.width; ++x)
      out->pixels[std::size_t{y} * frame.width + x] = ReadBackBufferPixel(*format, row, x);
  }
  return true;
}

}  // namespace

bool PresentToWindow(HWND window, const PresentedFrame& frame) {
  WindowObject* object = FindWindowObject(window);
  if (!object) return false;
  FrameRecord& record = Frames();
  // On failure, unsaved and the presented count stay as they were.
  if (!ToArgb(frame, &record.last)) return false;
  record.unsaved = true;
  Backend().ShowFrame(*object, record.last);
  // Equality fires once, exactly at the limit. With PLENVORA_FRAMES=3, the third present writes
  // the screenshot and asks the window to close.
  if (++record.presented == FrameLimit()) {
    // Flushed before the close is posted, so the screenshot holds this frame.
    FlushScreenshot();
    PostMessageA(window, WM_CLOSE, 0, 0);
  }
  return true;
}

void FlushScreenshot() {
  FrameRecord& record = Frames();
  const char* path = std::getenv("PLENVORA_SCREENSHOT");
  if (!record.unsaved || !path || !*path) return;
  // Cleared before writing, so a failed write is not attempted again until another frame is
  // presented.
  record.unsaved = false;
  WriteScreenshotPng(path, record.last);
}

// Resets the count, the unsaved flag and the kept frame together.
void ForgetFrames() { Frames() = FrameRecord{}; }

unsigned PresentedFrames() { return Frames().presented; }

bool LastPresentedFrame(std::vector<std::uint32_t>* pixels, std::uint32_t* width, std::uint32_t* height) {
  const FrameRecord& record = Frames();
  if (record.presented == 0) return false;
  *pixels = record.last.pixels;
  *width = record.last.width;
  *height = record.last.height;
  return true;
}

}  // namespace platformwindow
