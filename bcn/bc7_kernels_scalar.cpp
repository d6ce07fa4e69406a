// The plain BC7 kernel, the reference of the SIMD levels, and the choice of kernels at run time.
#include "bcn/bc7_kernels.h"

#include "bcn/bc7_tables.h"

namespace bcn::bc7 {
namespace {

// Each texel tries every entry in index order and keeps an entry only on a strictly lower error,
// so a tie goes to the lower index. Every texel gets an index, but only the texels set in mask add
// to the returned total.
std::uint32_t PlainSelectIndices(const Texels& t, const Palette& palette, std::uint16_t mask, std::uint8_t* index) {
  std::uint32_t total = 0;
  for (int i = 0; i < 16; ++i) {
    std::uint32_t best = 0xFFFFFFFFu;
    int bestIndex = 0;
    for (int k = 0; k < palette.count; ++k) {
      const int entry[4] = {int(palette.rg[k] & 0xFFFF), int(palette.rg[k] >> 16), int(palette.ba[k] & 0xFFFF),
                            int(palette.ba[k] >> 16)};
      std::uint32_t error = 0;
      for (int c = 0; c < 4; ++c) {
        const int d = t.value[c][i] - entry[c];
        // With weights at most kMaxWeight, one channel adds at most 128 * 255 * 255 = 8,323,200,
        // so four channels of one texel fit 32 bits easily.
        error += static_cast<std::uint32_t>(t.weight[c][i] * d * d);
      }
      if (error < best) best = error, bestIndex = k;
    }
    index[i] = static_cast<std::uint8_t>(bestIndex);
    if (mask >> i & 1) total += best;
  }
  return total;
}

// All 16 texels are summed with no mask. Texels outside the subset add nothing because
// MakeIndexWeights gave them zero u and v.
void PlainChannelMoments(const Texels& t, const IndexWeights& w, unsigned channels, ChannelMoments* out) {
  for (int c = 0; c < 4; ++c) {
    if (!(channels >> c & 1)) continue;
    ChannelMoments m{0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
      const std::int32_t weight = t.weight16[c][i], weighted = t.weighted16[c][i];
      m.aa += weight * w.vv[i], m.ab += weight * w.uv[i], m.bb += weight * w.uu[i];
      m.ax += weighted * w.v[i], m.bx += weighted * w.u[i];
    }
    out[c] = m;
  }
}

}  // namespace

const Kernels kScalarKernels = {&PlainSelectIndices, &PlainChannelMoments};

void MakeIndexWeights(const std::uint8_t* index, int indexBits, std::uint16_t mask, IndexWeights& out) {
  const int* weights = WeightsOf(indexBits);
  for (int i = 0; i < 16; ++i) {
    // in is 0 or 1, which zeroes the weights of texels outside the mask. u runs 0..64, so uu is at
    // most 4096 and uv at most 32 * 32 = 1024; both fit 16 bits.
    const int in = mask >> i & 1, u = in * weights[index[i]], v = in * (64 - weights[index[i]]);
    out.u[i] = static_cast<std::int16_t>(u), out.v[i] = static_cast<std::int16_t>(v);
    out.uu[i] = static_cast<std::int16_t>(u * u), out.uv[i] = static_cast<std::int16_t>(u * v);
    out.vv[i] = static_cast<std::int16_t>(v * v);
  }
}

void PackTexels(Texels& t) {
  for (int i = 0; i < 16; ++i) {
    t.rg[i] = static_cast<std::uint32_t>(t.value[0][i] | t.value[1][i] << 16);
    t.ba[i] = static_cast<std::uint32_t>(t.value[2][i] | t.value[3][i] << 16);
    t.wrg[i] = static_cast<std::uint32_t>(t.weight[0][i] | t.weight[1][i] << 16);
    t.wba[i] = static_cast<std::uint32_t>(t.weight[2][i] | t.weight[3][i] << 16);
    for (int c = 0; c < 4; ++c) {
      t.weight16[c][i] = static_cast<std::int16_t>(t.weight[c][i]);
      // Weight times value is at most 128 * 255 = 32,640, which fits a signed 16-bit lane.
      t.weighted16[c][i] = static_cast<std::int16_t>(t.weight[c][i] * t.value[c][i]);
    }
  }
}

void MakePalette(const int e0[4], const int e1[4], int indexBits, Palette& out) {
  const int* weights = WeightsOf(indexBits);
  out.count = 1 << indexBits;
  for (int k = 0; k < out.count; ++k) {
    int q[4];
    // Each entry's channel stays within 0..255, so two channels pack into one word, 16 bits
    // apiece.
    for (int c = 0; c < 4; ++c) q[c] = Interpolate(e0[c], e1[c], weights[k]);
    out.rg[k] = static_cast<std::uint32_t>(q[0] | q[1] << 16);
    out.ba[k] = static_cast<std::uint32_t>(q[2] | q[3] << 16);
  }
}

const Kernels& KernelsFor(SimdLevel maxLevel) {
  // The lower of the requested and detected levels: a caller can lower the kernels, but never
  // above what the processor supports.
  const int top = static_cast<int>(maxLevel) < static_cast<int>(DetectedSimdLevel())
                      ? static_cast<int>(maxLevel)
                      : static_cast<int>(DetectedSimdLevel());
#if defined(__x86_64__) || defined(__i386__)
  if (top >= static_cast<int>(SimdLevel::kAvx2)) return kAvx2Kernels;
  if (top >= static_cast<int>(SimdLevel::kSse41)) return kSse41Kernels;
#endif
  (void)top;
  return kScalarKernels;
}

}  // namespace bcn::bc7
