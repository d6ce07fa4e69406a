// The inner loop of the BC7 encoder: given a palette of 4, 8 or 16 RGBA entries, pick each texel's
// nearest entry under the block's error weights and add up the error. It runs for every candidate
// endpoint pair, so it has SIMD versions (SSE4.1, AVX2); the plain version (bc7_kernels_scalar.cpp)
// is the reference every level is tested equal to. All arithmetic is integer; a tie goes to the
// lowest index. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bcn.h"

namespace bcn::bc7 {

// Error weights are at most this, so that weight * difference fits a signed 16-bit lane.
inline constexpr int kMaxWeight = 128;

// A block's texels and their per-channel error weights, laid out for the kernels (PrepareTexels).
// Error of a texel against a colour q: sum over channels of weight[c][i] * (value[c][i] - q[c])^2.
struct Texels {
  alignas(32) std::uint32_t rg[16];   // R | G << 16
  alignas(32) std::uint32_t ba[16];   // B | A << 16
  alignas(32) std::uint32_t wrg[16];  // weights of R and G, same layout
  alignas(32) std::uint32_t wba[16];  // weights of B and A
  std::int32_t value[4][16];          // channel, texel
  std::int32_t weight[4][16];         // channelWeight[c] * texelWeight[i] for colour; see bc7_encode.cpp
  int channelWeight[4];               // R, G, B, A
  int texelWeight[16];                // how much each texel's colour counts (its alpha, coarsely)
};

// Fills the packed words of t from its value and weight arrays.
void PackTexels(Texels& t);

// The colours an endpoint pair decodes to, in index order.
struct Palette {
  int count;                         // 4, 8 or 16
  alignas(32) std::uint32_t rg[16];  // R | G << 16 per entry
  alignas(32) std::uint32_t ba[16];  // B | A << 16
};
// e0, e1: 8-bit RGBA endpoints; weights: the 6-bit factors of the index width.
void MakePalette(const int e0[4], const int e1[4], int indexBits, Palette& out);

struct Kernels {
  // Each texel's nearest entry into index[16] (every texel, the masked ones and the others);
  // returns the error summed over the texels whose bit in mask is set.
  std::uint32_t (*selectIndices)(const Texels& texels, const Palette& palette, std::uint16_t mask, std::uint8_t* index);
};

// The kernels of the highest level up to maxLevel that this processor supports (levels without
// a BC7 kernel of their own take the next lower one).
const Kernels& KernelsFor(SimdLevel maxLevel);

extern const Kernels kScalarKernels;
#if defined(__x86_64__) || defined(__i386__)
extern const Kernels kSse41Kernels;
extern const Kernels kAvx2Kernels;
#endif

}  // namespace bcn::bc7
