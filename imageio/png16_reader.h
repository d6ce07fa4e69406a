// 16-bit PNG samples kept at 16 bits, for the texture pipeline: the reader chain's PNG reader (the
// loader's, which the exact core keeps as it is) cuts them to 8 bits; the front door reads a 16-bit
// PNG through both (any_image.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "api/win32.h"

namespace imageio {

// Samples R, G, B, A of each pixel, rows top to bottom, as the file stores them (no gamma applied).
struct Rgba16Image {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint16_t> rgba;  // width x height x 4, owned
};

// The bytes (the caller's) are a PNG file whose header says 16 bits a sample.
bool IsSixteenBitPng(std::span<const std::uint8_t> bytes);

// Reads every 16-bit colour type, interlaced or not: grey gives R = G = B, a file without alpha (or
// with a tRNS colour, which becomes alpha 0 or 65535) alpha 65535. S_OK, or a refusal whose reason
// (the library's message, or a limit of image_limits.h) LastFailure() holds, prefixed "PNG: ".
HRESULT ReadPng16(std::span<const std::uint8_t> bytes, Rgba16Image* image);

}  // namespace imageio
