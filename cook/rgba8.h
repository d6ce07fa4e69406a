// Conversion between 8-bit RGBA rows (bytes R, G, B, A) and the float Image.
//
// Colour channels follow the colour space: kSrgb decodes and encodes with the exact sRGB curve
// (srgb.h), kLinear maps bytes to 0..1 directly (masks, normal maps, data). Alpha is always
// linear. Encoding clamps to 0..1 and rounds exactly (half up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cook/image.h"

namespace cook {

enum class ColorSpace : std::uint8_t { kSrgb, kLinear };

// An 8-bit image, rows packed, bytes R, G, B, A.
struct Rgba8Image {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
};
using Rgba8Surface = std::vector<Rgba8Image>;  // slices of a volume, or one image

// Throws CookError unless the size is one an Image accepts and bytes holds exactly its pixels.
void CheckRgba8Image(const Rgba8Image& image);

// The size of a slice of either kind, and its check (the 8-bit image's, or an Image's size rules),
// for code written once over 8-bit and float surfaces.
inline std::uint32_t WidthOf(const Rgba8Image& image) { return image.width; }
inline std::uint32_t HeightOf(const Rgba8Image& image) { return image.height; }
inline std::uint32_t WidthOf(const Image& image) { return image.Width(); }
inline std::uint32_t HeightOf(const Image& image) { return image.Height(); }
inline void CheckSlice(const Rgba8Image& image) { CheckRgba8Image(image); }
inline void CheckSlice(const Image& image) { CheckImageSize(image.Width(), image.Height(), "image"); }

// Sets the size and resizes bytes to it (reusing its memory); the contents are the caller's to write.
void ResizeRgba8Image(Rgba8Image& image, std::uint32_t width, std::uint32_t height);

// rgba: height rows of width pixels, rowStride bytes apart (at least 4 * width), read only.
// Throws CookError for bad sizes or a short stride.
Image ImageFromRgba8(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, std::size_t rowStride,
                     ColorSpace space);

// Throws CookError unless rowStride holds width pixels.
void CheckRgba8Stride(std::uint32_t width, std::size_t rowStride);

// Writes image into rgba: Height() rows of Width() pixels, rowStride bytes apart, owned by the caller.
// Returns whether some pixel's alpha byte is below 255, found as the bytes are written.
bool ImageToRgba8(const Image& image, ColorSpace space, std::uint8_t* rgba, std::size_t rowStride);

// The same conversions for whole packed images; the caller owns the result.
Image ImageFromRgba8Image(const Rgba8Image& image, ColorSpace space);
Rgba8Image Rgba8ImageFromImage(const Image& image, ColorSpace space);

}  // namespace cook
