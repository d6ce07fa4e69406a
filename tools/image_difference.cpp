/*
 * Walks two images of the same size row by row, stepping by each one's pitch. It either sums
 * per-channel squared errors and records the largest differences, or compares the normals rebuilt
 * from red and green. Psnr turns a summed error into decibels.
 */
#include "tools/image_difference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tools {

namespace {

// Channel c of a pixel's bytes blue, green, red, alpha, with c counted red, green, blue, alpha.
constexpr int kByteOfChannel[4] = {2, 1, 0, 3};

struct Normal {
  double x, y, z;
};

// The unit vector of a pixel's red and green bytes.
Normal NormalOf(const std::uint8_t* bgra) {
  // Byte 0 maps to -1 and byte 255 to 1, while 128 gives about 0.0039.
  const double x = bgra[2] / 127.5 - 1.0, y = bgra[1] / 127.5 - 1.0;
  // The max with 0 keeps the square root real when x and y lie outside the unit circle, as bytes
  // 255 and 255 do.
  const double z = std::sqrt(std::max(0.0, 1.0 - x * x - y * y));
  // In that case z is 0 and the length is above 1 (sqrt 2 for 255, 255), so dividing by it brings
  // the vector back to unit length.
  const double length = std::sqrt(x * x + y * y + z * z);
  return {x / length, y / length, z / length};
}

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

NormalAngles CompareNormals(const imageio::PngPixels& a, const imageio::PngPixels& b) {
  NormalAngles angles;
  double sum = 0;
  for (std::uint32_t y = 0; y < a.height; ++y) {
    const std::uint8_t* rowA = a.bytes + std::size_t{y} * a.pitch;
    const std::uint8_t* rowB = b.bytes + std::size_t{y} * b.pitch;
    for (std::uint32_t x = 0; x < a.width; ++x) {
      const Normal n = NormalOf(rowA + 4 * x), m = NormalOf(rowB + 4 * x);
      // Clamping keeps rounding from pushing the dot product past 1, where acos would give NaN.
      const double cosine = std::clamp(n.x * m.x + n.y * m.y + n.z * m.z, -1.0, 1.0);
      const double degrees = std::acos(cosine) * kDegreesPerRadian;
      sum += degrees;
      angles.largest = std::max(angles.largest, degrees);
    }
  }
  const std::uint64_t pixels = std::uint64_t{a.width} * a.height;
  angles.mean = pixels == 0 ? 0.0 : sum / static_cast<double>(pixels);
  return angles;
}

ImageDifference Compare(const imageio::PngPixels& a, const imageio::PngPixels& b) {
  ImageDifference difference;
  difference.pixels = std::uint64_t{a.width} * a.height;
  for (std::uint32_t y = 0; y < a.height; ++y) {
    const std::uint8_t* rowA = a.bytes + std::size_t{y} * a.pitch;
    const std::uint8_t* rowB = b.bytes + std::size_t{y} * b.pitch;
    for (std::uint32_t x = 0; x < a.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        // Red, channel 0, of pixel 2 is byte 8 + 2 = 10.
        const int byte = 4 * static_cast<int>(x) + kByteOfChannel[c];
        const auto delta = static_cast<std::uint32_t>(std::abs(rowA[byte] - rowB[byte]));
        difference.squaredError[c] += std::uint64_t{delta} * delta;
        if (delta > difference.largest[c]) difference.largest[c] = delta;
      }
    }
  }
  return difference;
}

std::optional<double> Psnr(std::uint64_t squaredError, std::uint64_t samples) {
  // An error of 1 over 1 sample gives 10 log10(65025), about 48.1 dB.
  if (squaredError == 0 || samples == 0) return std::nullopt;
  const double meanSquaredError = static_cast<double>(squaredError) / static_cast<double>(samples);
  return 10.0 * std::log10(255.0 * 255.0 / meanSquaredError);
}

}  // namespace tools
