// The plain resampler the fast one is held to: nested loops over destination pixels and taps,
// nothing hoisted, one pixel at a time.
#pragma once

#include "cook/axis_weights.h"
#include "cook/image.h"

namespace cook_test {

// out(x, y, c) = sum over tx of wx * (sum over ty of wy * src(tx, ty, c)), every sum from 0 in tap order.
cook::Image ReferenceResample(const cook::Image& source, const cook::AxisWeights& horizontal,
                              const cook::AxisWeights& vertical);

// Depth taps first (a weighted sum of whole slices), then ReferenceResample of each sum.
cook::Surface ReferenceResampleVolume(const cook::Surface& slices, const cook::AxisWeights& horizontal,
                                      const cook::AxisWeights& vertical, const cook::AxisWeights& deep);

}  // namespace cook_test
