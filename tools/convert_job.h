// One conversion: an image file's bytes through the texture loader on a software device of its
// own, and the texture encoded as a DDS file (every level) or a PNG file (one level).
#pragma once

#include <cstdint>
#include <span>

#include "api/d3d8.h"
#include "tools/batch_front_end.h"
#include "tools/convert_settings.h"

namespace tools {

// Safe to run on several threads at once: each call makes its own device on the shared window.
// The input stays the caller's; the result holds the output file's pieces (a DDS file's point
// into the texture, which they keep alive) or the failure.
JobResult ConvertImage(HWND window, const ConvertSettings& settings, const BatchJob& job,
                       std::span<const std::uint8_t> input);

}  // namespace tools
