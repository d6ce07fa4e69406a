// The inner loops of the encoders, over the 16 pixels of a block: laying a colour block out with
// its moments, the extremes along an axis, the pixel count and colour sum of each selector, and
// the central one: given a palette, pick the nearest entry for each pixel and add up the error.
// They run for every block and every candidate, so they have SIMD versions; the plain versions
// (kernels_scalar.cpp) are the reference every SIMD level is tested equal to. All arithmetic is
// integer; ties go to the lowest index. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bcn.h"
#include "bcn/palette.h"

namespace bcn {

// Sums over the counted pixels of a colour block.
struct ColorMoments {
  std::int32_t count;
  std::int32_t sum[3];    // red, green, blue
  std::int32_t cross[6];  // rr, rg, rb, gg, gb, bb
};

// A colour block laid out for the kernels (filled by PrepareColorPixels).
struct ColorPixels {
  alignas(32) std::uint32_t rg[16];         // red | green << 16: pairs for 16-bit multiply-adds
  alignas(32) std::uint32_t b[16];          // blue
  alignas(32) std::int32_t mask[16];        // -1: the pixel counts, 0: it does not (transparent in BC1a)
  alignas(32) std::int32_t channel[3][16];  // red, green, blue of each pixel
  int weight[3];                            // red, green, blue
  double sqrtWeight[3];                     // their square roots: the weighted space of the principal axis
  std::uint32_t selfError;                  // sum over counted pixels of w . p^2
  ColorMoments moments;
};

// Pixel count and colour sums of the counted pixels on each selector.
struct SelectorSums {
  std::int32_t count[4];
  std::int32_t sum[3][4];  // channel, selector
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

// The counted pixels of a block in their order along an axis, as prefix sums for the cluster
// fit's four-colour split search (cluster_fit.cpp says what the terms are). Every value is an
// integer below 2^53, so double arithmetic on them is exact until the one division per split.
struct SplitTables {
  int n;                             // counted pixels
  alignas(32) double prefix[3][24];  // P[m] per channel for m = 0..n, zero after
  alignas(32) double r[24];          // sum_c w_c P[m]_c^2
  alignas(32) double v[24];          // sum_c w_c S_c P[m]_c, S = 3 P[n]
  double w[3];                       // channel weights
  double q;                          // sum_c w_c S_c^2
};
// The four-colour split i <= j <= k with the largest error reduction (the first on a tie, in
// order of i, then j, then k).
struct Split {
  int i, j, k;
};

struct Kernels {
  // Fills everything of out but weight and sqrtWeight, which it reads (see PrepareColorPixels).
  void (*prepare)(const std::uint8_t* rgba, std::uint16_t countedMask, ColorPixels& out);
  // The counted pixels with the lowest and the highest step . p (the lowest pixel number on a tie);
  // step entries lie within +-1024.
  void (*extremes)(const ColorPixels& pixels, const std::int32_t step[3], int& lowest, int& highest);
  void (*selectorSums)(const ColorPixels& pixels, std::uint32_t selectors, SelectorSums& out);
  Split (*fourColorSplit)(const SplitTables& tables);
  ColorFit (*color)(const ColorPixels& pixels, const KernelPalette& palette);
  AlphaFit (*alpha)(const std::uint8_t* values, const AlphaRamp& ramp);
};

// The kernels of the highest level up to maxLevel that this processor supports.
const Kernels& KernelsFor(SimdLevel maxLevel);
// The kernels of exactly this level, or nullptr when the processor or the build lacks it.
const Kernels* KernelsOfLevel(SimdLevel level);

// rgba: 16 pixels; pixels whose bit in countedMask is clear do not count towards the error.
void PrepareColorPixels(const std::uint8_t* rgba, std::uint16_t countedMask, Weights weights, const Kernels& kernels,
                        ColorPixels& out);
// The palette of endpoints c0, c1 in the four- or three-colour mode.
void PrepareKernelPalette(std::uint16_t c0, std::uint16_t c1, bool fourColor, const int weight[3], KernelPalette& out);

// Per level; each file defines its own (kernels_*.cpp).
extern const Kernels kScalarKernels;
#if defined(__x86_64__) || defined(__i386__)
extern const Kernels kSse2Kernels;
extern const Kernels kSse41Kernels;
extern const Kernels kAvx2Kernels;
#endif

}  // namespace bcn
