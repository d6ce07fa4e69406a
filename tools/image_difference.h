// How far two images of the same size are apart, channel by channel.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "imageio/png_writer.h"

namespace tools {

// Channels in the order red, green, blue, alpha.
struct ImageDifference {
  std::array<std::uint64_t, 4> squaredError{};  // summed over all pixels
  std::array<std::uint32_t, 4> largest{};       // largest absolute difference, 0 to 255
  std::uint64_t pixels = 0;
};

// Compares two A8R8G8B8 images (bytes blue, green, red, alpha) of the same width and height.
ImageDifference Compare(const imageio::PngPixels& a, const imageio::PngPixels& b);

// Angles between the normals of two two-channel normal maps, in degrees: x and y from red and
// green (byte / 127.5 - 1), z rebuilt as sqrt(max(0, 1 - x^2 - y^2)), as a shader reading BC5 does.
struct NormalAngles {
  double mean = 0;
  double largest = 0;
};

// The same A8R8G8B8 images as Compare takes; blue and alpha are not read.
NormalAngles CompareNormals(const imageio::PngPixels& a, const imageio::PngPixels& b);

// 10 log10(255^2 / mean squared error) over `samples` values; nullopt when the error is 0 (the
// images agree exactly: the ratio is infinite).
std::optional<double> Psnr(std::uint64_t squaredError, std::uint64_t samples);

}  // namespace tools
