// ColorValue: the unit of exchange between codecs, filters and the colour key.
#pragma once

struct ColorValue {
  float r;  // red, or U of a bump format
  float g;  // green, or V
  float b;  // blue, or W
  float a;  // alpha, or Q / the luminance of a bump-luminance format
};
static_assert(sizeof(ColorValue) == 16);

// The single-precision 1/255 (bits 0x3B808081) every 8-bit decoder multiplies by.
inline constexpr float kInv255 = 0.003921569f;
