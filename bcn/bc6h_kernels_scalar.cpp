// The plain BC6H kernels: the reference for the SIMD ones, and the path without SIMD.
#include "bcn/bc6h_kernels.h"

namespace bcn::bc6h {
namespace {

#include "bcn/bc6h_partition_costs.inl"

// Each texel scans its region's palette in order; k == 0 seeds the best, and the strict `<` keeps
// the lowest index on a tie.
IndexFit PlainNearest(const BlockTexels& texels, std::uint16_t regionMask, const MetricPalette& palette) {
  IndexFit fit;
  float error[16];
  for (int i = 0; i < 16; ++i) {
    // Bit i of regionMask picks value[0] or value[1], indexed [channel][entry].
    const float(*entry)[16] = palette.value[regionMask >> i & 1];
    float best = 0.0f;
    int bestIndex = 0;
    for (int k = 0; k < palette.entries; ++k) {
      const float dr = entry[0][k] - texels.metric[0][i], dg = entry[1][k] - texels.metric[1][i],
                  db = entry[2][k] - texels.metric[2][i];
      const float e = (dr * dr + dg * dg) + db * db;
      if (k == 0 || e < best) best = e, bestIndex = k;
    }
    error[i] = best;
    fit.index[i] = static_cast<std::uint8_t>(bestIndex);
  }
  float s[4];
  // For example, s_0 = (e0 + e8) + (e4 + e12), the order in which the SIMD lanes add.
  for (int j = 0; j < 4; ++j) s[j] = (error[j] + error[j + 8]) + (error[j + 4] + error[j + 12]);
  fit.error = (s[0] + s[2]) + (s[1] + s[3]);
  return fit;
}

// The float forms of the operations the RegionResidual template takes; DivideWhereAbove gives 0
// unless the divisor exceeds floor.
struct ScalarOps {
  static float Set(float x) { return x; }
  static float Div(float a, float b) { return a / b; }
  static float DivideWhereAbove(float a, float b, float floor) { return b > floor ? a / b : 0.0f; }
  static float AtLeastZero(float a) { return a > 0.0f ? a : 0.0f; }
};

void PlainPartitionCosts(const BlockTexels& texels, float cost[kPartitionCount]) {
  TexelMoments m;
  PartitionMoments(texels, m);
  for (int p = 0; p < kPartitionCount; ++p) {
    float region1[9] = {}, region0[9];
    for (int i = 0; i < 16; ++i)
      if (PartitionMask(p) >> i & 1)
        for (int k = 0; k < 9; ++k) region1[k] = region1[k] + m.value[k][i];
    // Region 0 is the block's total less region 1 rather than a sum of its own members.
    for (int k = 0; k < 9; ++k) region0[k] = m.total[k] - region1[k];
    const float size1 = kPartitionLanes.region1Size[p];
    // Region 0's size is 16 less region 1's, taken from the same table the SIMD costs read.
    cost[p] = RegionResidual<float, ScalarOps>(region1, size1) + RegionResidual<float, ScalarOps>(region0, 16.0f - size1);
  }
}

}  // namespace

// The plain PrepareTexels serves as the reference prepare step.
const Kernels kScalarKernels = {&PrepareTexels, &PlainNearest, &PlainPartitionCosts};

}  // namespace bcn::bc6h
