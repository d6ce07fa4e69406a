// The 2048 x 2048 test photograph the reader and loader benchmarks start from, and its JPEG.
#pragma once

#include <cstdint>
#include <vector>

struct RgbPhoto {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, rows top to bottom
};

// The benchmark image retina_2048, as RGB bytes.
const RgbPhoto& RetinaPhoto();

// The photo as JPEG file bytes (libjpeg defaults at the given quality).
std::vector<std::uint8_t> EncodeJpeg(const RgbPhoto& photo, int quality);
