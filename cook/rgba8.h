// Conversion between 8-bit RGBA rows (bytes R, G, B, A) and the float Image.
//
// Colour channels follow the colour space: kSrgb decodes and encodes with the exact sRGB curve
// (srgb.h), kLinear maps bytes to 0..1 directly (masks, normal maps, data). Alpha is always
// linear. Encoding clamps to 0..1 and rounds exactly (half up).
#pragma once

#include <cstddef>
#include <cstdint>

#include "cook/image.h"

namespace cook {

enum class ColorSpace : std::uint8_t { kSrgb, kLinear };

// rgba: height rows of width pixels, rowStride bytes apart (at least 4 * width), read only.
// Throws CookError for bad sizes or a short stride.
Image ImageFromRgba8(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, std::size_t rowStride,
                     ColorSpace space);

// Throws CookError unless rowStride holds width pixels.
void CheckRgba8Stride(std::uint32_t width, std::size_t rowStride);

// Writes image into rgba: Height() rows of Width() pixels, rowStride bytes apart, owned by the caller.
void ImageToRgba8(const Image& image, ColorSpace space, std::uint8_t* rgba, std::size_t rowStride);

}  // namespace cook
