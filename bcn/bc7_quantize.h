// Endpoints of one BC7 index set in the codes a mode stores, with their p-bits: real endpoints are
// rounded to the codes whose expansion lies nearest, and the p-bits are chosen (or given) per
// endpoint or per subset. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bc7_tables.h"

namespace bcn::bc7 {

// How one index set of a mode stores its endpoints.
struct EndpointFormat {
  int bits[4];  // code bits of R, G, B, A before the p-bit; 0: the channel is not stored (decodes as 255)
  PBits pbits;
  int indexBits;
};

struct Endpoints {
  int code[2][4];   // endpoint, channel
  int pbit[2];      // 0 without p-bits; equal for shared p-bits
  int value[2][4];  // the 8-bit values they decode to
};

// Real endpoints of a subset, 0..255 per channel.
struct RealEndpoints {
  double v[2][4];
};

// Alpha that must decode exactly (a subset whose alpha is all 0 or all 255 in a block whose alpha
// is only 0 and 255): the alpha codes and the p-bits that give it.
inline constexpr int kAlphaFree = -1;

// Rounds e to codes. pbits: a p-bit pattern (bit k for endpoint k; shared p-bits take bit 0 for
// both) or kChooseP, which takes per endpoint (shared: per subset) the p-bit whose rounding lies
// nearest under the channel weights. pinnedAlpha: kAlphaFree, 0 or 255. False when the pattern
// cannot give the pinned alpha.
inline constexpr int kChooseP = -1;
bool Quantize(const RealEndpoints& e, const EndpointFormat& format, const int channelWeight[4], int pinnedAlpha,
              int pbits, Endpoints& out);

// One channel's sums over a subset for fixed indices (w: texel weight, u: index weight 0..64,
// v = 64 - u, x: texel value). The squared error of 8-bit endpoints e0, e1 is, times 64^2 and less a
// constant, aa e0^2 + 2 ab e0 e1 + bb e1^2 - 128 (ax e0 + bx e1): whole numbers, so endpoint
// pairs compare exactly.
struct ChannelSums {
  std::int64_t aa, ab, bb, ax, bx;  // sums of w v v, w v u, w u u, w v x, w u x
};

// The codes for fixed indices: per p-bit pattern (or the given one) and channel, of the two codes
// bracketing each least-squares endpoint the pair with the least error by the sums; then the pattern
// with the least total. False when the sums cannot determine two endpoints (every index equal) or
// no pattern gives the pinned alpha.
bool QuantizeForIndices(const ChannelSums sums[4], const EndpointFormat& format, int pinnedAlpha, int pbits,
                        Endpoints& out);

// Recomputes out.value of one endpoint from its codes and p-bit.
void ExpandEndpoint(const EndpointFormat& format, Endpoints& ends, int endpoint);

// The number of p-bit patterns of the format: 4 unique, 2 shared, 1 none.
constexpr int PbitPatterns(PBits pbits) { return pbits == PBits::kUnique ? 4 : pbits == PBits::kShared ? 2 : 1; }

}  // namespace bcn::bc7
