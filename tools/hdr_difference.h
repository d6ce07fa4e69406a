// How far two HDR images (float RGBA of one size) are apart, over red, green and blue:
//  - RMSLE, the root mean square of log2(1 + x) differences, negative values taken as 0: relative
//    error for bright values, absolute below 1 (the measure the BC6H encoder minimises);
//  - PSNR after each exposure of kExposureStops: both images times 2^stops, clamped to 0..1 and
//    sRGB encoded (as a viewer at that exposure shows them), peak 1; nullopt where they are equal.
#pragma once

#include <array>
#include <optional>

#include "imageio/float_image.h"

namespace tools {

inline constexpr std::array<int, 5> kExposureStops = {-4, -2, 0, 2, 4};

struct HdrDifference {
  double rmsle = 0;
  std::array<std::optional<double>, kExposureStops.size()> psnr;
};

// a and b must have the same size (the caller's, only read).
HdrDifference CompareHdr(const imageio::FloatImage& a, const imageio::FloatImage& b);

}  // namespace tools
