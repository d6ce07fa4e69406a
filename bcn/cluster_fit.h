// Cluster fit: the counted pixels in their order along an axis, split into consecutive runs, one
// run per palette entry; every split is solved by least squares in closed form and the split with
// the least (unquantised) error wins. A global search where the endpoint descent is local.
// Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/kernels.h"

namespace bcn {

// Selectors (2 bits a pixel, in the four- or three-colour palette) of the best split of the
// counted pixels ordered by axis . p; uncounted pixels get 0.
std::uint32_t ClusterFitSelectors(const ColorPixels& pixels, const Kernels& kernels, const std::int32_t axis[3],
                                  bool fourColor);

}  // namespace bcn
