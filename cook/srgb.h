// The sRGB transfer curve of IEC 61966-2-1 and its 8-bit forms.
//
// Decoding a byte is a 256-entry table of the exact curve rounded to float. Encoding a linear
// float to a byte is exactly rounded: the result is floor(255 * curve(v) + 0.5) of the curve in
// double precision, found through a table of the 255 linear thresholds where the byte steps up
// (each the smallest float at which the double formula reaches k + 0.5) and a bucket index over
// the float's exponent and top mantissa bits, so no pow() runs per pixel. The encoders are inline
// so that row loops fetch the tables once.
#pragma once

#include "cook/image.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "base/unit_scale.h"

namespace cook {

// The exact curve in double precision (inputs outside 0..1 follow the same formulas).
double SrgbToLinear(double encoded);
double LinearToSrgb(double linear);

// The colour channels of a float image through the exact curve (double precision), in place; alpha
// stays as it is. For the 16-bit rows, whose steps no byte table serves.
void LinearToSrgb(Image& image);

// Linear value of an sRGB-encoded byte (the table).
float SrgbByteToLinear(std::uint8_t byte);

// The tables behind the 8-bit forms, built on first use. A bucket is keyed by a float's bits shifted
// right by kBucketShift (the exponent and the top 8 mantissa bits), so it spans 1/256 of an octave
// and holds at most one threshold; buckets start at 2^-13, below the first threshold.
struct SrgbTables {
  static constexpr int kBucketShift = 15;
  static constexpr std::uint32_t kFirstBucket = std::bit_cast<std::uint32_t>(0x1p-13f) >> kBucketShift;
  static constexpr std::uint32_t kLastBucket = std::bit_cast<std::uint32_t>(1.0f) >> kBucketShift;

  float decode[256];                                         // linear value of each byte
  float thresholds[256];                                     // 255 used; the last is above every clamped input
  std::uint8_t bucketStart[kLastBucket - kFirstBucket + 1];  // thresholds at or below the bucket's start
};
const SrgbTables& GetSrgbTables();

// Exactly rounded sRGB byte of a linear value; below 0 and NaN give 0, above 1 gives 255.
inline std::uint8_t EncodeSrgbByte(const SrgbTables& t, float linear) {
  if (!(linear >= t.thresholds[0])) return 0;  // also NaN
  if (linear >= 1.0f) return 255;
  std::uint32_t k =
      t.bucketStart[(std::bit_cast<std::uint32_t>(linear) >> SrgbTables::kBucketShift) - SrgbTables::kFirstBucket];
  while (linear >= t.thresholds[k]) ++k;
  return std::uint8_t(k);
}
inline std::uint8_t LinearToSrgbByte(float linear) { return EncodeSrgbByte(GetSrgbTables(), linear); }

// The byte LinearToSrgbByte steps to at threshold k: LinearToSrgbByte(v) > k exactly when
// v >= SrgbThreshold(k), k = 0..254.
inline float SrgbThreshold(std::uint32_t k) { return GetSrgbTables().thresholds[k]; }

// Linear byte of a 0..1 value, exactly rounded (base/unit_scale.h).
using base::UnitToByte;

}  // namespace cook
