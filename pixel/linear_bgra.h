// The linear filter between the four-byte formats A8R8G8B8 and X8R8G8B8, straight from and into
// packed pixels.
#pragma once

#include <memory>

#include "pixel/box_converter.h"
#include "pixel/linear_taps.h"
#include "pixel/pixel_codec.h"

namespace pixel {

// Whether the packed route serves this pair: both A8R8G8B8 or X8R8G8B8, the source not keyed.
bool LinearBgraServes(const PixelCodec& src, const PixelCodec& dst);

// A band of destination rows of one slice (see RowBand). Per channel it does the float operations
// of decoding, the bilinear sum and encoding, in the same order as the row codecs and the plain
// linear band do, one channel per vector lane: the same bits without the rows of ColorValue.
// The taps stay the caller's and outlive the band; null when memory runs out.
std::unique_ptr<RowBand> MakeLinearBgraBand(const PixelCodec& src, const PixelCodec& dst, const LinearTap* xTaps,
                                            const LinearTap* yTaps);

}  // namespace pixel
