// The AVX2 and AVX-512 kernels of the four-byte linear band (see linear_bgra.h).
#pragma once

#include <memory>

#include "pixel/linear_bgra.h"

namespace pixel {

// The band on the given wide kernel (kAvx2 or kAvx512, which the CPU must run); the taps stay the
// caller's and outlive the band. Null when memory runs out.
std::unique_ptr<RowBand> MakeLinearBgraWideBand(const PixelCodec& src, const PixelCodec& dst, const LinearTap* xTaps,
                                                const LinearTap* yTaps, LinearBgraKernel kernel);

}  // namespace pixel
