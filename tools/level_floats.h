// A level of an image as linear-or-stored float values, for the tool's HDR outputs and metrics: an
// HDR source's own pixels, any other format's values through its float door.
#pragma once

#include <cstdint>

#include "imageio/any_image.h"
#include "imageio/float_image.h"
#include "tools/result_messages.h"

namespace tools {

// Level `level` of face `face` (slice 0 of a volume level) into *pixels (the caller's); the failure
// in plain words: no such face or level, bump vectors, memory.
ToolError LevelFloats(const imageio::AnyImage& image, std::uint32_t face, std::uint32_t level,
                      imageio::FloatImage* pixels);

// The image holds values beyond 0..1 bytes: an HDR source or a float row.
bool HoldsFloats(const imageio::AnyImage& image);

}  // namespace tools
