#include "cook/srgb.h"

#include <array>
#include <bit>
#include <cmath>

namespace cook {

double SrgbToLinear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double linear) {
  return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

namespace {

// The byte of the double formula, the definition the tables reproduce.
bool ReachesStep(float linear, std::uint32_t k) { return 255.0 * LinearToSrgb(linear) + 0.5 >= double(k + 1); }

// Buckets are keyed by the float's bits shifted right by kBucketShift: the exponent and the top
// 8 mantissa bits, so a bucket spans 1/256 of an octave and holds at most one threshold.
constexpr int kBucketShift = 15;

struct EncodeTables {
  std::array<float, 256> decode{};
  std::array<float, 256> thresholds{};  // 255 used; the last is above every clamped input
  std::array<std::uint8_t, (std::bit_cast<std::uint32_t>(1.0f) >> kBucketShift) + 1> bucketStart{};

  EncodeTables() {
    for (std::uint32_t k = 0; k < 256; ++k) decode[k] = float(SrgbToLinear(k / 255.0));
    for (std::uint32_t k = 0; k < 255; ++k) {
      // Start from the inverse curve at k + 0.5 and walk to the smallest float that reaches it.
      float t = float(SrgbToLinear((k + 0.5) / 255.0));
      while (!ReachesStep(t, k)) t = std::nextafter(t, 2.0f);
      while (ReachesStep(std::nextafter(t, -1.0f), k)) t = std::nextafter(t, -1.0f);
      thresholds[k] = t;
    }
    thresholds[255] = 2.0f;
    const std::uint32_t firstBucket = std::bit_cast<std::uint32_t>(thresholds[0]) >> kBucketShift;
    std::uint32_t k = 0;
    for (std::uint32_t b = firstBucket; b < bucketStart.size(); ++b) {
      const float lowest = std::bit_cast<float>(b << kBucketShift);
      while (k < 255 && lowest >= thresholds[k]) ++k;
      bucketStart[b] = std::uint8_t(k);
    }
  }
};

const EncodeTables& Tables() {
  static const EncodeTables tables;
  return tables;
}

}  // namespace

float SrgbByteToLinear(std::uint8_t byte) { return Tables().decode[byte]; }

float SrgbThreshold(std::uint32_t k) { return Tables().thresholds[k]; }

std::uint8_t LinearToSrgbByte(float linear) {
  const EncodeTables& t = Tables();
  if (!(linear >= t.thresholds[0])) return 0;  // also NaN
  if (linear >= 1.0f) return 255;
  std::uint32_t k = t.bucketStart[std::bit_cast<std::uint32_t>(linear) >> kBucketShift];
  while (linear >= t.thresholds[k]) ++k;
  return std::uint8_t(k);
}

std::uint8_t UnitToByte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  // A float times 255 is exact in double, so this rounds the exact product half up.
  return std::uint8_t(std::floor(double(value) * 255.0 + 0.5));
}

}  // namespace cook
