// One conversion: an image file through the texture loader on its own software device, and the
// texture written as DDS (every level) or PNG (one level).
#pragma once

#include <string>

#include "api/d3d8.h"
#include "tools/convert_settings.h"

namespace tools {

// Safe to run on several threads at once: each call makes its own device on the shared window.
// Returns an empty string on success, else one sentence for the input's error line; a failed
// call leaves no output file.
std::string ConvertFile(HWND window, const ConvertSettings& settings, const std::string& input,
                        const std::string& output);

}  // namespace tools
