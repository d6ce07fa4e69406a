// Cluster fit: the counted pixels in their order along an axis, split into four consecutive runs,
// one per entry of the four-colour palette; each split is solved by least squares in closed form
// and the split with the least (unquantised) error wins. Over every split it is a global search
// where the endpoint descent is local. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/kernels.h"

namespace bcn {

// Selectors (2 bits a pixel, four-colour palette) of the best split of the counted pixels
// ordered by axis . p; uncounted pixels get 0.
std::uint32_t ClusterFitSelectors(const ColorPixels& pixels, const Kernels& kernels, const std::int32_t axis[3]);

// The same over the splits whose boundaries lie within `radius` of those given by the counts of
// each entry in these four-colour selectors.
std::uint32_t NearbySplitSelectors(const ColorPixels& pixels, const std::int32_t axis[3], std::uint32_t selectors,
                                   int radius);

}  // namespace bcn
