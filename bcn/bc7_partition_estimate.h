// Which partitions of a block are worth fitting. A cheap score along the block's principal axis
// shortlists them; the shortlist's subsets are estimated in full colour from their sums; the best
// few estimates are fitted in full. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bc7_kernels.h"

namespace bcn::bc7 {

// Per shortlisted partition, summed over its subsets (texel weights counted): the squared distance
// of the texels from their best line (what no endpoint pair can remove) and their squared spread
// along it (of which the index steps leave about 1 / steps^2).
struct PartitionEstimates {
  int count;
  int partition[64];
  double offLine[64];
  double alongLine[64];
};

// The partitions 0 .. partitions - 1 of `subsets` (2 or 3) subsets over R, G, B, and A too when
// withAlpha: the `shortlist` best along the principal axis (all when shortlist >= partitions),
// estimated in full.
void EstimatePartitions(const Texels& t, int subsets, bool withAlpha, int partitions, int shortlist,
                        PartitionEstimates& out);

struct RankedPartition {
  int partition;
  double estimate;  // offLine + alongLine / (2^indexBits - 1)^2
};

// The `keep` partitions with the lowest estimates, lowest first (on a tie the earlier in the
// shortlist), into out; returns how many (at most the shortlist's count).
int BestPartitions(const PartitionEstimates& estimates, int indexBits, int keep, RankedPartition* out);

}  // namespace bcn::bc7
