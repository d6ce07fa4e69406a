// Mip chains: level sizes and the levels themselves, for 2D surfaces and volumes.
//
// Level n is max(1, floor(w / 2^n)) x max(1, floor(h / 2^n)) (x max(1, floor(d / 2^n))), and the full
// chain ends at 1 x 1 (x 1). Odd sizes are reduced as the ratio they are: a 3-wide level halves to 1
// through a three-tap kernel, a 5-wide one to 2 with taps 1, 1, 1/2 (box), so no row or column is
// dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cook/image.h"
#include "cook/surface_filter.h"

namespace cook {

struct Size3 {
  std::uint32_t width = 1, height = 1, depth = 1;
  bool operator==(const Size3&) const = default;
};

// Levels in the full chain of a size: floor(log2(largest side)) + 1.
std::uint32_t FullChainLevels(Size3 size);

// The size of level n (any n; levels past the chain stay 1 x 1 x 1).
Size3 LevelSize(Size3 size, std::uint32_t level);

struct MipOptions {
  SurfaceFilter filter;                    // kernel, addressing, threads, alpha weighting, normal map
  std::uint32_t levels = 0;                // 0: the full chain; more than the full chain is the full chain
  bool premultiply = false;                // output colour multiplied by the level's alpha
  std::optional<float> coverageReference;  // keep level 0's alpha-test coverage at this reference (0, 1]
};

// The chain of levels of level0 (level 0 included, as given but for renormalisation of normal maps
// and premultiplication); the caller owns the result. Throws CookError for mismatched slices or a reference outside (0,
// 1].
std::vector<Surface> BuildMipChain(const Surface& level0, const MipOptions& options);

}  // namespace cook
