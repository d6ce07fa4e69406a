// The sRGB transfer curve of IEC 61966-2-1 and its 8-bit forms.
//
// Decoding a byte is a 256-entry table of the exact curve rounded to float. Encoding a linear
// float to a byte is exactly rounded: the result is floor(255 * curve(v) + 0.5) of the curve in
// double precision, found through a table of the 255 linear thresholds where the byte steps up
// (each the smallest float at which the double formula reaches k + 0.5) and a bucket index over
// the float's exponent and top mantissa bits, so no pow() runs per pixel.
#pragma once

#include <cstdint>

namespace cook {

// The exact curve in double precision (inputs outside 0..1 follow the same formulas).
double SrgbToLinear(double encoded);
double LinearToSrgb(double linear);

// Linear value of an sRGB-encoded byte (the table).
float SrgbByteToLinear(std::uint8_t byte);

// Exactly rounded sRGB byte of a linear value; below 0 and NaN give 0, above 1 gives 255.
std::uint8_t LinearToSrgbByte(float linear);

// The byte LinearToSrgbByte steps to at threshold k: LinearToSrgbByte(v) > k exactly when
// v >= SrgbThreshold(k), k = 0..254.
float SrgbThreshold(std::uint32_t k);

// Linear byte of a 0..1 value: floor(255 * v + 0.5) of the exact product; NaN gives 0.
std::uint8_t UnitToByte(float value);

}  // namespace cook
