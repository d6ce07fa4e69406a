// Half, 11/10-bit and shared-exponent texels from float bits. The three small floats share one
// encoder and one decoder: a 5-bit exponent of bias 15 and a mantissa of 10, 6 or 5 bits, with or
// without a sign, differing only in what happens past the largest finite value.
#include "base/float_texels.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace base {
namespace {

struct SmallFloat {
  int mantissaBits;
  bool hasSign;        // a sign bit above the exponent; without one, negatives become 0
  bool overflowToInf;  // past the largest finite value: Inf, or else the largest finite value
};
constexpr SmallFloat kHalf{10, true, true};
constexpr SmallFloat kFloat11{6, false, false};
constexpr SmallFloat kFloat10{5, false, false};

// v / 2^shift rounded to the nearest integer, ties to even (0 < shift < 32).
std::uint32_t ShiftRoundingToEven(std::uint32_t v, int shift) {
  const std::uint32_t quotient = v >> shift, rest = v & ((1u << shift) - 1), half = 1u << (shift - 1);
  return quotient + (rest > half || (rest == half && (quotient & 1u)) ? 1u : 0u);
}

std::uint32_t Encode(float value, SmallFloat f) {
  const int m = f.mantissaBits;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu, negative = bits >> 31;
  const std::uint32_t sign = f.hasSign ? negative << (m + 5) : 0u, infinity = 31u << m;
  if (magnitude > 0x7F800000u) return sign | infinity | 1u << (m - 1);  // NaN: a quiet one
  if (negative && !f.hasSign) return 0;                                  // negatives, -0 and -Inf
  if (magnitude == 0x7F800000u) return sign | infinity;
  std::uint32_t code;
  if (magnitude < 113u << 23) {
    // Below 2^-14, the format's denormals: value x 2^(14 + m), from the float's mantissa (with its
    // implicit bit) times 2^(exponent - 150). Rounding up to 2^m gives the smallest normal, rightly.
    const std::uint32_t exponent = magnitude >> 23;
    const std::uint32_t mantissa = exponent != 0 ? (magnitude & 0x7FFFFFu) | 0x800000u : magnitude;
    const int shift = 136 - m - static_cast<int>(exponent != 0 ? exponent : 1);
    code = shift > 24 ? 0u : ShiftRoundingToEven(mantissa, shift);  // past 24 the value is below half a step
  } else {
    // Rebias the exponent (127 -> 15) and round the mantissa; a carry runs into the exponent.
    code = ShiftRoundingToEven(magnitude - (112u << 23), 23 - m);
    if (code >= infinity) code = f.overflowToInf ? infinity : infinity - 1;
  }
  return sign | code;
}

float Decode(std::uint32_t code, SmallFloat f) {
  const int m = f.mantissaBits;
  const std::uint32_t negative = f.hasSign ? (code >> (m + 5)) & 1u : 0u;
  const std::uint32_t exponent = (code >> m) & 31u, mantissa = code & ((1u << m) - 1);
  if (exponent == 0) {  // mantissa x 2^(-14 - m), exactly
    const float value = static_cast<float>(mantissa) * std::bit_cast<float>((113u - m) << 23);
    return negative ? -value : value;
  }
  std::uint32_t bits = mantissa << (23 - m) | negative << 31;
  if (exponent == 31) {
    bits |= 0x7F800000u | (mantissa != 0 ? 0x400000u : 0u);  // Inf, or a quiet NaN
  } else {
    bits |= (exponent + 112) << 23;
  }
  return std::bit_cast<float>(bits);
}

// floor(x / 2^(exponent - 24) + 0.5) for 0 <= x <= 65408: the power-of-two scaling is exact, and
// in double the added half cannot carry the sum across a whole number (x has 24 significant bits).
std::uint32_t SharedExponentMantissa(float x, int exponent) {
  return static_cast<std::uint32_t>(std::floor(std::ldexp(static_cast<double>(x), 24 - exponent) + 0.5));
}

}  // namespace

std::uint16_t FloatToHalf(float value) { return static_cast<std::uint16_t>(Encode(value, kHalf)); }
float HalfToFloat(std::uint16_t half) { return Decode(half, kHalf); }

std::uint16_t FloatToUnsignedFloat11(float value) { return static_cast<std::uint16_t>(Encode(value, kFloat11)); }
std::uint16_t FloatToUnsignedFloat10(float value) { return static_cast<std::uint16_t>(Encode(value, kFloat10)); }
float UnsignedFloat11ToFloat(std::uint16_t code) { return Decode(code & 0x7FFu, kFloat11); }
float UnsignedFloat10ToFloat(std::uint16_t code) { return Decode(code & 0x3FFu, kFloat10); }

std::uint32_t PackR11G11B10(const float rgb[3]) {
  return std::uint32_t{FloatToUnsignedFloat11(rgb[0])} | std::uint32_t{FloatToUnsignedFloat11(rgb[1])} << 11 |
         std::uint32_t{FloatToUnsignedFloat10(rgb[2])} << 22;
}

void UnpackR11G11B10(std::uint32_t word, float rgb[3]) {
  rgb[0] = UnsignedFloat11ToFloat(static_cast<std::uint16_t>(word));
  rgb[1] = UnsignedFloat11ToFloat(static_cast<std::uint16_t>(word >> 11));
  rgb[2] = UnsignedFloat10ToFloat(static_cast<std::uint16_t>(word >> 22));
}

std::uint32_t PackRgb9E5(const float rgb[3]) {
  float clamped[3];
  for (int c = 0; c < 3; ++c) {
    // NaN fails every comparison and so becomes 0 too.
    clamped[c] = rgb[c] > 0.0f ? std::min(rgb[c], kRgb9E5Max) : 0.0f;
  }
  const float largest = std::max({clamped[0], clamped[1], clamped[2]});
  // The exponent that puts the largest channel's leading bit at the mantissa's top, from the
  // float's own exponent (frexp: largest = f x 2^e, 0.5 <= f < 1, so floor(log2) = e - 1), never
  // below -16; zero takes the smallest exponent.
  int exponent = 0;
  if (largest > 0.0f) {
    int e;
    std::frexp(largest, &e);
    exponent = std::max(-16, e - 1) + 16;
  }
  if (SharedExponentMantissa(largest, exponent) == 512) ++exponent;  // rounding reached the next power of two
  std::uint32_t word = static_cast<std::uint32_t>(exponent) << 27;
  for (int c = 0; c < 3; ++c) word |= SharedExponentMantissa(clamped[c], exponent) << (9 * c);
  return word;
}

void UnpackRgb9E5(std::uint32_t word, float rgb[3]) {
  const int exponent = static_cast<int>(word >> 27);
  for (int c = 0; c < 3; ++c) rgb[c] = std::ldexp(static_cast<float>((word >> (9 * c)) & 511u), exponent - 24);
}

}  // namespace base
