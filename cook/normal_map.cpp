/*
 * Renormalises normal-map colours in place, row by row: each pixel's RGB is mapped from 0..1 to
 * -1..1, divided by its length and mapped back, and alpha is untouched.
 */
#include "cook/normal_map.h"

#include <cmath>

namespace cook {

void Renormalise(Image& image) {
  for (std::uint32_t y = 0; y < image.Height(); ++y) RenormaliseRow(image.Row(y), image.Width());
}

void RenormaliseRow(float* p, std::uint32_t width) {
  for (std::size_t i = 0; i < std::size_t(width) * kChannels; i += kChannels) {
    const float x = 2.0f * p[i] - 1.0f, y = 2.0f * p[i + 1] - 1.0f, z = 2.0f * p[i + 2] - 1.0f;
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero or NaN length becomes the flat normal (0.5, 0.5, 1).
    if (!(length > 0.0f)) {
      p[i] = 0.5f, p[i + 1] = 0.5f, p[i + 2] = 1.0f;
      continue;
    }
    p[i] = 0.5f * (x / length) + 0.5f;
    p[i + 1] = 0.5f * (y / length) + 0.5f;
    p[i + 2] = 0.5f * (z / length) + 0.5f;
  }
}

}  // namespace cook
