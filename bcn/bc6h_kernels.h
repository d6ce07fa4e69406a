// The inner loops of the BC6H search, with SIMD versions: every texel's nearest palette entry in
// the metric with the block's error, and the cost estimate of every partition. The plain versions
// (bc6h_kernels_scalar.cpp) are the reference the others are tested equal to, bit for bit, so
// every operation's order is fixed, in single precision:
//   nearest: each texel's error is (dr^2 + dg^2) + db^2, the lowest entry wins a tie, and the
//     texels' errors e0..e15 are summed in the order a register of 4 or 8 lanes gives:
//     s_j = (e_j + e_j+8) + (e_j+4 + e_j+12) for j = 0..3, then (s_0 + s_2) + (s_1 + s_3);
//   prepare: as PrepareTexels, the float to half conversion rounding to nearest even (AVX2 with
//     its F16C conversion);
//   partition costs: as PartitionMoments and RegionResidual (bc6h_partition_costs.inl) spell
//     them out, partition by partition.
// Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bc6h_format.h"
#include "bcn/bc6h_texels.h"
#include "bcn/bcn.h"

namespace bcn::bc6h {

// The metric of each palette entry of each region, by channel: value[region][channel][entry].
struct MetricPalette {
  alignas(32) float value[2][3][16];
  int entries;  // 8 or 16
};

struct IndexFit {
  float error;
  std::uint8_t index[16];
};

struct Kernels {
  // PrepareTexels (bc6h_texels.h), whose plain version is the reference.
  unsigned (*prepare)(const float* rgb, bool isSigned, BlockTexels& out);
  // regionMask bit i: texel i takes region 1's palette (0 for one region).
  IndexFit (*nearest)(const BlockTexels& texels, std::uint16_t regionMask, const MetricPalette& palette);
  // For each partition, what a line cannot fit in its regions: the sum over both regions of the
  // members' squared distance (in the metric) from their principal axis, estimated.
  void (*partitionCosts)(const BlockTexels& texels, float cost[kPartitionCount]);
};

// Per texel i and partition p: all ones when the texel is in the partition's region 1; and the
// size of each partition's region 1. Read by the SIMD partition costs, a partition a lane.
struct PartitionLanes {
  alignas(32) std::int32_t inRegion1[16][kPartitionCount];
  alignas(32) float region1Size[kPartitionCount];
};
inline constexpr PartitionLanes kPartitionLanes = [] {
  PartitionLanes lanes{};
  for (int p = 0; p < kPartitionCount; ++p) {
    for (int i = 0; i < 16; ++i) {
      const bool in = PartitionMask(p) >> i & 1;
      lanes.inRegion1[i][p] = in ? -1 : 0;
      lanes.region1Size[p] += in ? 1.0f : 0.0f;
    }
  }
  return lanes;
}();

// The kernels of the highest level up to maxLevel that this processor supports.
const Kernels& KernelsFor(SimdLevel maxLevel);
// The kernels of exactly this level, or nullptr when the processor lacks it.
const Kernels* KernelsOfLevel(SimdLevel level);

// Per level; each file defines its own.
extern const Kernels kScalarKernels;
#if defined(__x86_64__) || defined(__i386__)
extern const Kernels kSse2Kernels;
extern const Kernels kAvx2Kernels;
#endif

}  // namespace bcn::bc6h
