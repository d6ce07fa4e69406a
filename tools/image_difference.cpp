#include "tools/image_difference.h"

#include <cmath>
#include <cstdlib>

namespace tools {

namespace {

// Channel c of a pixel's bytes blue, green, red, alpha, with c counted red, green, blue, alpha.
constexpr int kByteOfChannel[4] = {2, 1, 0, 3};

}  // namespace

ImageDifference Compare(const imageio::PngPixels& a, const imageio::PngPixels& b) {
  ImageDifference difference;
  difference.pixels = std::uint64_t{a.width} * a.height;
  for (std::uint32_t y = 0; y < a.height; ++y) {
    const std::uint8_t* rowA = a.bgra + std::size_t{y} * a.pitch;
    const std::uint8_t* rowB = b.bgra + std::size_t{y} * b.pitch;
    for (std::uint32_t x = 0; x < a.width; ++x) {
      for (int c = 0; c < 4; ++c) {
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
  if (squaredError == 0 || samples == 0) return std::nullopt;
  const double meanSquaredError = static_cast<double>(squaredError) / static_cast<double>(samples);
  return 10.0 * std::log10(255.0 * 255.0 / meanSquaredError);
}

}  // namespace tools
