// The 8-bit unit scale: the single-precision 1/255 (bits 0x3B808081) that every 8-bit decoder and
// the block codec multiply by, so a byte becomes the same float wherever it is read, and the exact
// way back from a 0..1 value to a byte.
#pragma once

#include <cmath>
#include <cstdint>

namespace base {

inline constexpr float kInv255 = 0.003921569f;

// Byte of a 0..1 value: floor(255 * v + 0.5) of the exact product (below 0 and NaN give 0, above 1
// gives 255). A float times 255 is exact in double, so this rounds the exact product half up.
inline std::uint8_t UnitToByte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return std::uint8_t(std::floor(double(value) * 255.0 + 0.5));
}

}  // namespace base
