/*
 * Converts between packed or strided 8-bit RGBA and float Images, checking sizes and strides
 * before touching memory. Decoding reads per-byte lookup tables, and encoding calls a per-value
 * encoder for colour and for alpha. The whole-image helpers size the byte vector and call the
 * strided conversions with a stride of width * 4.
 */
#include "cook/rgba8.h"

#include <algorithm>
#include <string>

#include "cook/checked_size.h"
#include "cook/cook_error.h"
#include "cook/srgb.h"

namespace cook {
void CheckRgba8Stride(std::uint32_t width, std::size_t rowStride) {
  // E.g. width 10 needs at least 40 bytes per row; any bytes past that in a longer stride are
  // never read.
  if (rowStride < std::size_t(width) * kChannels)
    throw CookError("rgba8: row stride " + std::to_string(rowStride) + " is shorter than " + std::to_string(width) +
                    " pixels");
}

void CheckRgba8Image(const Rgba8Image& image) {
  CheckImageSize(image.width, image.height, "rgba8");
  // The product with the channel count is checked, so the expected byte count cannot wrap.
  const std::size_t expected = CheckedMultiply(std::size_t(image.width) * image.height, kChannels, "rgba8");
  if (image.bytes.size() != expected)
    throw CookError("rgba8: " + std::to_string(image.bytes.size()) + " bytes for " + std::to_string(image.width) +
                    " x " + std::to_string(image.height) + " pixels");
}

void ResizeRgba8Image(Rgba8Image& image, std::uint32_t width, std::uint32_t height) {
  image.width = width, image.height = height;
  // Only resizes: existing bytes keep their values and new ones are zero, so the caller must write
  // every pixel.
  image.bytes.resize(CheckedMultiply(std::size_t(width) * height, kChannels, "rgba8"));
}

Image ImageFromRgba8(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, std::size_t rowStride,
                     ColorSpace space) {
  CheckImageSize(width, height, "rgba8");
  CheckRgba8Stride(width, rowStride);
  float linearOfByte[256];
  // Alpha always uses this table, and colour does too unless the space is sRGB; e.g. byte 255 maps
  // to 1.0 and 51 to 0.2.
  for (int v = 0; v < 256; ++v) linearOfByte[v] = float(v) / 255.0f;
  const float* colourOfByte = linearOfByte;
  float srgbOfByte[256];
  if (space == ColorSpace::kSrgb) {
    for (int v = 0; v < 256; ++v) srgbOfByte[v] = SrgbByteToLinear(std::uint8_t(v));
    colourOfByte = srgbOfByte;
  }
  Image image(width, height, Image::Fill::kUnset);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = rgba + std::size_t(y) * rowStride;
    float* out = image.Row(y);
    // One index serves both sides, because each pixel is four bytes in and four floats out.
    for (std::size_t i = 0; i < std::size_t(width) * kChannels; i += kChannels) {
      out[i] = colourOfByte[in[i]];
      out[i + 1] = colourOfByte[in[i + 1]];
      out[i + 2] = colourOfByte[in[i + 2]];
      out[i + 3] = linearOfByte[in[i + 3]];
    }
  }
  return image;
}

namespace {

template <ColorSpace kSpace>
bool EncodeRows(const Image& image, std::uint8_t* rgba, std::size_t rowStride) {
  const SrgbTables& tables = GetSrgbTables();
  // The branch is chosen at compile time for each colour space, and the tables are fetched once
  // per call either way.
  auto colourByte = [&](float v) {  // the linear encoder does not read the tables
    if constexpr (kSpace == ColorSpace::kSrgb) return EncodeSrgbByte(tables, v);
    return UnitToByte(v);
  };
  std::uint8_t lowestAlpha = 255;
  for (std::uint32_t y = 0; y < image.Height(); ++y) {
    const float* in = image.Row(y);
    std::uint8_t* out = rgba + std::size_t(y) * rowStride;
    for (std::size_t i = 0; i < std::size_t(image.Width()) * kChannels; i += kChannels) {
      out[i] = colourByte(in[i]);
      out[i + 1] = colourByte(in[i + 1]);
      out[i + 2] = colourByte(in[i + 2]);
      out[i + 3] = UnitToByte(in[i + 3]);
      // Keeps the minimum over all pixels, so a single alpha of 254 anywhere makes the result
      // true.
      lowestAlpha = std::min(lowestAlpha, out[i + 3]);
    }
  }
  return lowestAlpha < 255;
}

}  // namespace

bool ImageToRgba8(const Image& image, ColorSpace space, std::uint8_t* rgba, std::size_t rowStride) {
  CheckRgba8Stride(image.Width(), rowStride);
  if (space == ColorSpace::kSrgb) return EncodeRows<ColorSpace::kSrgb>(image, rgba, rowStride);
  return EncodeRows<ColorSpace::kLinear>(image, rgba, rowStride);
}

Image ImageFromRgba8Image(const Rgba8Image& image, ColorSpace space) {
  CheckRgba8Image(image);
  return ImageFromRgba8(image.bytes.data(), image.width, image.height, std::size_t(image.width) * kChannels, space);
}

Rgba8Image Rgba8ImageFromImage(const Image& image, ColorSpace space) {
  Rgba8Image out;
  ResizeRgba8Image(out, image.Width(), image.Height());
  // The stride is exactly width * 4, matching the bytes just sized; the translucency result is not
  // used here.
  ImageToRgba8(image, space, out.bytes.data(), std::size_t(image.Width()) * kChannels);
  return out;
}

}  // namespace cook
