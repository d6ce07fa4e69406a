// The float texel encodings: half floats (binary16), the unsigned 11- and 10-bit floats of
// R11G11B10_FLOAT (packed B10G11R11: red in bits 0-10, green 11-21, blue 22-31) and the shared
// exponent R9G9B9E5 (red mantissa in bits 0-8, green 9-17, blue 18-26, exponent 27-31).
//
// Every encoder rounds to the nearest representable value, ties to even (R9G9B9E5: ties up, as
// its definition says), straight from the float's bits with no intermediate rounding, so the
// result is exact on every machine. What each does at its edges:
//   half     NaN -> quiet NaN of the same sign, beyond 65504 (from 65520 up) -> +-Inf
//   11/10    negative and -Inf -> 0, NaN -> NaN, +Inf -> +Inf, finite above the largest
//            (65024 / 64512) -> the largest, never Inf
//   9E5      NaN and negative -> 0, above 65408 (+Inf included) -> 65408
// The decoders are exact (every code's value is a float); a half or 11/10-bit NaN code decodes
// to a quiet float NaN.
#pragma once

#include <cstdint>

namespace base {

std::uint16_t FloatToHalf(float value);
float HalfToFloat(std::uint16_t half);

std::uint16_t FloatToUnsignedFloat11(float value);
std::uint16_t FloatToUnsignedFloat10(float value);
float UnsignedFloat11ToFloat(std::uint16_t code);  // the low 11 bits are read
float UnsignedFloat10ToFloat(std::uint16_t code);  // the low 10 bits are read

// rgb: red, green, blue (3 floats, the caller's).
std::uint32_t PackR11G11B10(const float rgb[3]);
void UnpackR11G11B10(std::uint32_t word, float rgb[3]);

inline constexpr float kRgb9E5Max = 65408.0f;  // 511/512 x 2^16, the largest value R9G9B9E5 holds
std::uint32_t PackRgb9E5(const float rgb[3]);
void UnpackRgb9E5(std::uint32_t word, float rgb[3]);

}  // namespace base
