// The inner loops of the BC7 encoder: given a palette of 4, 8 or 16 RGBA entries, pick each texel's
// nearest entry under the block's error weights and add up the error; given indices, the sums of
// the least-squares endpoints. They run for every candidate endpoint pair, so they have SIMD
// versions (SSE4.1, AVX2); the plain versions (bc7_kernels_scalar.cpp) are the reference every
// level is tested equal to. All arithmetic is integer; a tie goes to the lowest index. Internal to
// bcn/.
#pragma once

#include <cstdint>

#include "bcn/bcn.h"

namespace bcn::bc7 {

// Error weights are at most this, so that weight * difference fits a signed 16-bit lane.
inline constexpr int kMaxWeight = 128;

// A block's texels and their per-channel error weights, laid out for the kernels (PrepareTexels).
// Error of a texel against a colour q: sum over channels of weight[c][i] * (value[c][i] - q[c])^2.
struct Texels {
  alignas(32) std::uint32_t rg[16];            // R | G << 16
  alignas(32) std::uint32_t ba[16];            // B | A << 16
  alignas(32) std::uint32_t wrg[16];           // weights of R and G, same layout
  alignas(32) std::uint32_t wba[16];           // weights of B and A
  alignas(32) std::int16_t weight16[4][16];    // weight, in 16-bit lanes
  alignas(32) std::int16_t weighted16[4][16];  // weight * value (at most 128 * 255)
  std::int32_t value[4][16];                   // channel, texel
  std::int32_t weight[4][16];                  // channelWeight[c] * texelWeight[i] for colour; see bc7_block_texels.h
  int channelWeight[4];                        // R, G, B, A
  int texelWeight[16];                         // how much each texel's colour counts (its alpha, coarsely)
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

// Each texel's index weight u (0..64, the endpoint-1 share) and v = 64 - u with their products,
// zero for texels outside the subset, in 16-bit lanes (MakeIndexWeights).
struct IndexWeights {
  alignas(32) std::int16_t u[16], v[16], uu[16], uv[16], vv[16];
};
void MakeIndexWeights(const std::uint8_t* index, int indexBits, std::uint16_t mask, IndexWeights& out);

// One channel's least-squares sums for fixed indices: of w v v, w v u, w u u, w v x, w u x (w the
// texel's weight, x its value); each fits 32 bits.
struct ChannelMoments {
  std::int32_t aa, ab, bb, ax, bx;
};

struct Kernels {
  // Each texel's nearest entry into index[16] (every texel, the masked ones and the others);
  // returns the error summed over the texels whose bit in mask is set.
  std::uint32_t (*selectIndices)(const Texels& texels, const Palette& palette, std::uint16_t mask, std::uint8_t* index);
  // The sums of each channel whose bit is set in channels (out[c]; the others are left alone).
  void (*channelMoments)(const Texels& texels, const IndexWeights& weights, unsigned channels, ChannelMoments* out);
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
