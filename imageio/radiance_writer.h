// Radiance RGBE pictures written from float RGBA: the header "#?RADIANCE", FORMAT=32-bit_rle_rgbe, the
// standard resolution line "-Y H +X W", scanlines in new-style run lengths when 8 to 32767 pixels
// long (runs of 4 or more equal bytes), flat otherwise. A pixel is encoded the Radiance way: the
// largest component's exponent, mantissas truncated (the reader's half step makes it round to
// nearest in total); negative, NaN and values below 1e-32 give 0, alpha is not stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imageio/float_image.h"

namespace imageio {

// The file of the image into *file (replaced; the caller's). "" on success, else why nothing was written.
std::string EncodeRadiance(const FloatImage& image, std::vector<std::uint8_t>* file);

}  // namespace imageio
