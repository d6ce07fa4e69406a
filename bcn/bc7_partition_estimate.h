// Which partitions of a block are worth fitting: each is estimated without fitting it, from its
// subsets' sums, and the best few are fitted in full. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bc7_kernels.h"

namespace bcn::bc7 {

// Per partition, summed over its subsets (texel weights counted): the squared distance of the
// texels from their best line (what no endpoint pair can remove) and their squared spread along it
// (of which the index steps leave about 1 / steps^2).
struct PartitionEstimates {
  double offLine[64];
  double alongLine[64];
};

// Every partition of `subsets` (2 or 3) subsets over R, G, B, and A too when withAlpha.
void EstimatePartitions(const Texels& t, int subsets, bool withAlpha, PartitionEstimates& out);

// The `keep` partitions among the first `count` with the lowest offLine + alongLine / (2^indexBits - 1)^2,
// lowest first (on a tie the lower number), into out; returns how many (min(keep, count)).
int BestPartitions(const PartitionEstimates& estimates, int count, int indexBits, int keep, int* out);

}  // namespace bcn::bc7
