// The inner loops of the encoders: given a palette, pick the nearest entry for each of a block's 16
// pixels and add up the error. The encoders call these for every candidate they try, so they have
// SIMD versions; the plain versions (kernels_scalar.cpp) are the reference every SIMD level is
// tested equal to. All arithmetic is integer, ties go to the lowest index. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bcn.h"
#include "bcn/palette.h"

namespace bcn {

// A colour block laid out for the kernels (filled by PrepareColorPixels).
struct ColorPixels {
  alignas(32) std::uint32_t rg[16];   // red | green << 16: pairs for 16-bit multiply-adds
  alignas(32) std::uint32_t b[16];    // blue
  alignas(32) std::int32_t mask[16];  // -1: the pixel counts, 0: it does not (transparent in BC1a)
  Rgb rgb[16];
  int weight[3];            // red, green, blue
  std::uint32_t selfError;  // sum over counted pixels of w . p^2
};

// A colour palette laid out for the kernels (filled by PrepareKernelPalette). The SIMD kernels
// rank entry k of pixel p by 4 (w . c^2 - 2 w . p c) + k: the error less w . p^2, with the index
// in the low bits so that one minimum gives the smallest error and the lowest index.
struct KernelPalette {
  ColorPalette colors;
  std::int32_t bias[4];  // 4 w . c^2 + k
  std::uint32_t wrg[4];  // w_r c_r | w_g c_g << 16
  std::uint32_t wb[4];   // w_b c_b
};

struct ColorFit {
  std::uint32_t error;      // over the counted pixels
  std::uint32_t selectors;  // 2 bits a pixel, pixel 0 lowest; uncounted pixels get their nearest entry too
};

struct AlphaFit {
  std::uint32_t error;      // sum of squared differences
  std::uint64_t selectors;  // 3 bits a pixel, pixel 0 lowest
};

using ColorKernel = ColorFit (*)(const ColorPixels& pixels, const KernelPalette& palette);
using AlphaKernel = AlphaFit (*)(const std::uint8_t* values, const AlphaRamp& ramp);

struct Kernels {
  ColorKernel color;
  AlphaKernel alpha;
};

// The kernels of the highest level up to maxLevel that this processor supports.
const Kernels& KernelsFor(SimdLevel maxLevel);
// The kernels of exactly this level, or nullptr when the processor or the build lacks it.
const Kernels* KernelsOfLevel(SimdLevel level);

// rgba: 16 pixels; pixels whose bit in countedMask is clear do not count towards the error.
void PrepareColorPixels(const std::uint8_t* rgba, std::uint16_t countedMask, Weights weights, ColorPixels& out);
void PrepareKernelPalette(const ColorPalette& colors, const int weight[3], KernelPalette& out);

// Per level; each file defines its own (kernels_*.cpp).
extern const Kernels kScalarKernels;
#if defined(__x86_64__) || defined(__i386__)
extern const Kernels kSse2Kernels;
extern const Kernels kSse41Kernels;
extern const Kernels kAvx2Kernels;
#endif

}  // namespace bcn
