// Writes a frame as an 8-bit RGB PNG file through imageio's PNG writer.
#pragma once

#include <string>

#include "platform/window/video_backend.h"

namespace platformwindow {

// False (with a note on stderr) when the file cannot be written.
bool WriteScreenshotPng(const std::string& path, const ArgbFrame& frame);

}  // namespace platformwindow
