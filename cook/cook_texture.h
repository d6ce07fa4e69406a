// The cook pipeline on a whole texture: size rules, resizing, the mip chain of every face and the
// swizzle, all in 8-bit RGBA. Choosing formats, encoding and files are the caller's.
#pragma once

#include <cstdint>
#include <optional>

#include "cook/axis_weights.h"
#include "cook/filter_kernels.h"
#include "cook/rgba8.h"
#include "cook/size_rules.h"
#include "cook/swizzle.h"
#include "cook/texture.h"

namespace cook {

struct CookOptions {
  ColorSpace space = ColorSpace::kSrgb;  // colour channels; alpha is always linear
  SizeRules size;                        // the output size of level 0 (a volume keeps its depth)
  FilterKind resizeFilter = FilterKind::kLanczos3;
  FilterKind mipFilter = FilterKind::kBox;
  Addressing addressing = Addressing::kClamp;  // both axes (and depth); cube faces are filtered apart
  std::uint32_t levels = 0;                    // 0: the full chain
  bool premultiply = false;
  bool flipY = false;      // every image turned upside down first (for bottom-up texture origins)
  bool dropAlpha = false;  // alpha set to 255 first: the texture is opaque on purpose
  std::optional<float> coverageReference;  // keep level 0's alpha-test coverage at this reference
  bool normalMap = false;                  // renormalise x, y, z after every filtering step
  std::optional<float> heightToNormal;     // the source is a height map (red) of this scale: made normals first
  Swizzle swizzle;                         // applied to every level last
  unsigned threads = 0;                    // 0: one per core
};

// source cooked: level 0 at the size the rules give, then its chain, for every face. The caller
// owns the result; the source's images are taken (a level 0 that nothing changes becomes the cooked
// level 0 without a copy). Throws CookError for a malformed texture, sizes beyond the limits or bad
// options.
CookedTexture CookTexture(Rgba8Texture source, const CookOptions& options);

}  // namespace cook
