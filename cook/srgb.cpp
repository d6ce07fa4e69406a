/*
 * Implements the exact sRGB curve in double precision and builds, once, the tables that the inline
 * 8-bit encoder and decoder read. BuildTables first fills the byte decode table. For each byte
 * step k it then finds the smallest float whose double-precision encoding rounds to at least k +
 * 1. Last, for each exponent-and-mantissa bucket, it records how many thresholds lie at or below
 * the bucket's lowest value, so that EncodeSrgbByte starts its walk there.
 */
#include "cook/srgb.h"

#include <bit>
#include <cmath>

namespace cook {

double SrgbToLinear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

void LinearToSrgb(Image& image) {
  float* p = image.Data();
  // i % kChannels != 3 skips the fourth float of each pixel, which is alpha.
  for (std::size_t i = 0; i < image.FloatCount(); ++i)
    if (i % kChannels != 3) p[i] = static_cast<float>(LinearToSrgb(double{p[i]}));
}

double LinearToSrgb(double linear) {
  return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

namespace {

// The byte of the double formula, the definition the tables reproduce.
bool ReachesStep(float linear, std::uint32_t k) { return 255.0 * LinearToSrgb(linear) + 0.5 >= double(k + 1); }

SrgbTables BuildTables() {
  SrgbTables t;
  for (std::uint32_t k = 0; k < 256; ++k) t.decode[k] = float(SrgbToLinear(k / 255.0));
  for (std::uint32_t k = 0; k < 255; ++k) {
    // Start from the inverse curve at k + 0.5 and walk to the smallest float that reaches it.
    float threshold = float(SrgbToLinear((k + 0.5) / 255.0));
    while (!ReachesStep(threshold, k)) threshold = std::nextafter(threshold, 2.0f);
    while (ReachesStep(std::nextafter(threshold, -1.0f), k)) threshold = std::nextafter(threshold, -1.0f);
    t.thresholds[k] = threshold;
  }
  // A sentinel above every input that reaches the walk (EncodeSrgbByte returns 255 at 1.0 and
  // above), so the walk always stops by k = 255.
  t.thresholds[255] = 2.0f;
  std::uint32_t k = 0;
  for (std::uint32_t b = SrgbTables::kFirstBucket; b <= SrgbTables::kLastBucket; ++b) {
    // The smallest float whose bits shift down to bucket b.
    const float lowest = std::bit_cast<float>(b << SrgbTables::kBucketShift);
    while (k < 255 && lowest >= t.thresholds[k]) ++k;
    t.bucketStart[b - SrgbTables::kFirstBucket] = std::uint8_t(k);
  }
  return t;
}

}  // namespace

const SrgbTables& GetSrgbTables() {
  // A function-local static: the tables are built on the first call and shared by every later
  // call.
  static const SrgbTables tables = BuildTables();
  return tables;
}

float SrgbByteToLinear(std::uint8_t byte) { return GetSrgbTables().decode[byte]; }

}  // namespace cook
