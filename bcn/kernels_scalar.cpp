// The plain kernels: the error of every palette entry for every pixel, written out directly. They
// are the reference the SIMD kernels are tested against, and the path on machines without SIMD.
#include "bcn/kernels.h"

namespace bcn {
namespace {

ColorFit PlainColorFit(const ColorPixels& pixels, const KernelPalette& palette) {
  ColorFit fit{0, 0};
  for (int i = 0; i < 16; ++i) {
    const Rgb& p = pixels.rgb[i];
    std::uint32_t best = 0xFFFFFFFFu, bestIndex = 0;
    for (int k = 0; k < palette.colors.count; ++k) {
      const Rgb& c = palette.colors.entry[k];
      const int dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
      const auto error = static_cast<std::uint32_t>(pixels.weight[0] * dr * dr + pixels.weight[1] * dg * dg +
                                                    pixels.weight[2] * db * db);
      if (error < best) best = error, bestIndex = static_cast<std::uint32_t>(k);
    }
    if (pixels.mask[i]) fit.error += best;
    fit.selectors |= bestIndex << (2 * i);
  }
  return fit;
}

AlphaFit PlainAlphaFit(const std::uint8_t* values, const AlphaRamp& ramp) {
  AlphaFit fit{0, 0};
  for (int i = 0; i < 16; ++i) {
    int best = 1 << 30, bestIndex = 0;
    for (int k = 0; k < 8; ++k) {
      const int d = values[i] - ramp.value[k];
      if (d * d < best) best = d * d, bestIndex = k;
    }
    fit.error += static_cast<std::uint32_t>(best);
    fit.selectors |= static_cast<std::uint64_t>(bestIndex) << (3 * i);
  }
  return fit;
}

}  // namespace

const Kernels kScalarKernels = {&PlainColorFit, &PlainAlphaFit};

}  // namespace bcn
