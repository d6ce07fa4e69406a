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

// The band's vector kernels: one pixel per SSE2 vector, two per AVX2 vector, four per AVX-512 one.
enum class LinearBgraKernel { kSse2, kAvx2, kAvx512 };

// Whether this CPU runs the kernel (SSE2 always does on x86-64).
bool LinearBgraKernelRuns(LinearBgraKernel kernel);

// The widest kernel this CPU runs.
LinearBgraKernel WidestLinearBgraKernel();

// A band of destination rows of one slice (see RowBand). Per channel it does the float operations
// of decoding, the bilinear sum and encoding, in the same order as the row codecs and the plain
// linear band do, one channel per vector lane: the same bits without the rows of ColorValue, on
// any kernel. The kernel must run here (LinearBgraKernelRuns); the taps stay the caller's and
// outlive the band; null when memory runs out.
std::unique_ptr<RowBand> MakeLinearBgraBand(const PixelCodec& src, const PixelCodec& dst, const LinearTap* xTaps,
                                            const LinearTap* yTaps, LinearBgraKernel kernel);

}  // namespace pixel
