// ColorValue: the unit of exchange between codecs, filters and the colour key.
#pragma once

#include "base/unit_scale.h"

namespace pixel {

struct ColorValue {
  float r;  // red, or U of a bump format
  float g;  // green, or V
  float b;  // blue, or W
  float a;  // alpha, or Q / the luminance of a bump-luminance format
};
static_assert(sizeof(ColorValue) == 16);

}  // namespace pixel
