// HDR blocks for the BC6H tests: a deterministic stream of 16 RGB float texels mixing the shapes
// a BC6H encoder meets (and gets wrong): random values over the whole range, flat colours, smooth
// gradients over several stops, two colours along a partition, texture around one level, black
// beside bright values, denormal-dark and near-largest values, signed values, and the values the
// encoder must map (NaN, Inf, negatives for UF16, values past 65504).
#pragma once

#include <array>
#include <cstdint>

#include "test_blocks.h"

namespace bcn_test {

using HdrBlock = std::array<float, 48>;  // 16 texels x R, G, B, row by row

enum class HdrShape {
  kRandom,
  kFlat,
  kGradient,
  kTwoColors,
  kTexture,
  kBlackBesideBright,
  kDark,
  kNearLargest,
  kSigned,
  kSpecialValues
};
inline constexpr int kHdrShapeCount = 10;
const char* HdrShapeName(HdrShape shape);

HdrBlock MakeHdrBlock(HdrShape shape, Lcg& rng);
// Block number i of the mixed stream: shape i mod kHdrShapeCount, values from rng.
HdrBlock MixedHdrBlock(std::uint32_t i, Lcg& rng);

}  // namespace bcn_test
