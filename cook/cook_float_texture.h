// The cook pipeline on an HDR texture, in float from end to end: colour is linear light of any value,
// never clamped and never sRGB decoded or encoded (options.space is not read); alpha is clamped to
// 0..1 in the source and after every filtering step, as in the 8-bit pipeline. The same kernels, alpha weighting,
// coverage, premultiplication, size rules, cube and volume handling and swizzle as CookTexture;
// options.exposure multiplies the colour by 2^exposure before anything else.
#pragma once

#include "cook/cook_texture.h"
#include "cook/texture.h"

namespace cook {

// source cooked: level 0 at the size the rules give, then its chain, for every face. The source's
// images are taken; the caller owns the result. Throws CookError for a malformed texture, sizes
// beyond the limits or bad options.
CookedFloatTexture CookFloatTexture(FloatTexture source, const CookOptions& options);

}  // namespace cook
