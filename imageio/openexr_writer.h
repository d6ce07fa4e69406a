// OpenEXR files written from float RGBA through the OpenEXR library: one scanline part of float R,
// G, B and A channels, ZIP compressed, data and display window the image (values kept exactly).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imageio/float_image.h"

namespace imageio {

// The file of the image into *file (replaced; the caller's). "" on success, else the library's
// reason, and nothing written.
std::string EncodeOpenExr(const FloatImage& image, std::vector<std::uint8_t>* file);

}  // namespace imageio
