// Partition estimates from subset moments: the scatter matrix M of a subset gives its trace (all
// squared spread) and, by one power step from its largest column, a Rayleigh quotient that is
// close to its largest eigenvalue (the spread along the best line). The shortlist projects the
// texels on the block's principal axis in whole numbers and scores each partition by the 1-D
// spread it removes. Sums are integers; the few divisions run in double in a fixed order, the same
// everywhere.
#include "bcn/bc7_partition_estimate.h"

#include <algorithm>
#include <cmath>

#include "bcn/bc7_tables.h"

namespace bcn::bc7 {
namespace {

// Sums over the texels of a subset: weight, channel sums, channel products (upper triangle).
struct Moments {
  std::int64_t n = 0;
  std::int64_t s[4] = {};
  std::int64_t q[4][4] = {};
};

Moments SubsetMoments(const Texels& t, std::uint16_t mask, int channels) {
  Moments m;
  for (int i = 0; i < 16; ++i) {
    if (!(mask >> i & 1)) continue;
    const std::int64_t w = t.texelWeight[i];
    m.n += w;
    for (int a = 0; a < channels; ++a) {
      const std::int64_t wa = w * t.value[a][i];
      m.s[a] += wa;
      for (int b = a; b < channels; ++b) m.q[a][b] += wa * t.value[b][i];
    }
  }
  return m;
}

Moments Minus(const Moments& a, const Moments& b, int channels) {
  Moments m;
  m.n = a.n - b.n;
  for (int x = 0; x < channels; ++x) {
    m.s[x] = a.s[x] - b.s[x];
    for (int y = x; y < channels; ++y) m.q[x][y] = a.q[x][y] - b.q[x][y];
  }
  return m;
}

// Adds the subset's off-line and along-line spread.
void AddSpread(const Moments& m, int channels, double& offLine, double& alongLine) {
  if (m.n == 0) return;
  double scatter[4][4];
  for (int a = 0; a < channels; ++a)
    for (int b = a; b < channels; ++b)
      scatter[a][b] = scatter[b][a] = double(m.q[a][b]) - double(m.s[a]) * double(m.s[b]) / double(m.n);
  int start = 0;
  double trace = 0;
  for (int a = 0; a < channels; ++a) {
    trace += scatter[a][a];
    if (scatter[a][a] > scatter[start][start]) start = a;
  }
  double v[4], mv[4], vv = 0, vmv = 0;
  for (int a = 0; a < channels; ++a) v[a] = scatter[a][start], vv += v[a] * v[a];
  for (int a = 0; a < channels; ++a) {
    mv[a] = 0;
    for (int b = 0; b < channels; ++b) mv[a] += scatter[a][b] * v[b];
    vmv += v[a] * mv[a];
  }
  const double along = vv > 0 ? vmv / vv : 0.0;
  offLine += trace > along ? trace - along : 0.0;
  alongLine += along;
}

// The largest of n scores (the earliest on a tie) among those not yet taken, marked taken.
int TakeBest(const double* score, int n, bool* taken, bool lowest) {
  int best = -1;
  for (int k = 0; k < n; ++k)
    if (!taken[k] && (best < 0 || (lowest ? score[k] < score[best] : score[k] > score[best]))) best = k;
  taken[best] = true;
  return best;
}

// The block's principal axis as whole numbers (largest entry +-64) over `channels` channels.
void IntegerAxis(const Texels& t, int channels, int axis[4]) {
  const Moments m = SubsetMoments(t, 0xFFFF, channels);
  double scatter[4][4], v[4] = {};
  for (int a = 0; a < channels; ++a)
    for (int b = a; b < channels; ++b)
      scatter[a][b] = scatter[b][a] = double(m.q[a][b]) - double(m.s[a]) * double(m.s[b]) / double(m.n);
  int start = 0;
  for (int a = 1; a < channels; ++a)
    if (scatter[a][a] > scatter[start][start]) start = a;
  for (int a = 0; a < channels; ++a) v[a] = scatter[start][a];
  for (int it = 0; it < 3; ++it) {
    double next[4] = {}, largest = 0;
    for (int a = 0; a < channels; ++a) {
      for (int b = 0; b < channels; ++b) next[a] += scatter[a][b] * v[b];
      largest = std::max(largest, std::fabs(next[a]));
    }
    if (largest == 0) break;
    for (int a = 0; a < channels; ++a) v[a] = next[a] / largest;
  }
  for (int a = 0; a < 4; ++a) axis[a] = a < channels ? static_cast<int>(std::lround(v[a] * 64.0)) : 0;
}

// Partitions ranked along the principal axis: per subset (sum of weighted projections)^2 / weight,
// summed; larger means less spread within the subsets.
void Shortlist(const Texels& t, int subsets, int channels, int partitions, int shortlist, int* out) {
  int axis[4];
  IntegerAxis(t, channels, axis);
  std::int64_t projected[16];
  for (int i = 0; i < 16; ++i) {
    std::int64_t p = 0;
    for (int a = 0; a < channels; ++a) p += std::int64_t(axis[a]) * t.value[a][i];
    projected[i] = p * t.texelWeight[i];
  }
  const PartitionSet& set = Partitions(subsets);
  double score[64];
  for (int p = 0; p < partitions; ++p) {
    std::int64_t sum[3] = {}, weight[3] = {};
    for (int i = 0; i < 16; ++i) sum[set.subset[p][i]] += projected[i], weight[set.subset[p][i]] += t.texelWeight[i];
    score[p] = 0;
    for (int s = 0; s < subsets; ++s)
      if (weight[s] > 0) score[p] += double(sum[s]) * double(sum[s]) / double(weight[s]);
  }
  bool taken[64] = {};
  for (int k = 0; k < shortlist; ++k) out[k] = TakeBest(score, partitions, taken, false);
}

}  // namespace

void EstimatePartitions(const Texels& t, int subsets, bool withAlpha, int partitions, int shortlist,
                        PartitionEstimates& out) {
  const int channels = withAlpha ? 4 : 3;
  const PartitionSet& set = Partitions(subsets);
  out.count = shortlist < partitions ? shortlist : partitions;
  if (shortlist < partitions) {
    Shortlist(t, subsets, channels, partitions, shortlist, out.partition);
  } else {
    for (int p = 0; p < partitions; ++p) out.partition[p] = p;
  }
  const Moments all = SubsetMoments(t, 0xFFFF, channels);
  for (int k = 0; k < out.count; ++k) {
    const int p = out.partition[k];
    double offLine = 0, alongLine = 0;
    Moments rest = all;
    for (int s = 0; s + 1 < subsets; ++s) {
      const Moments m = SubsetMoments(t, set.mask[p][s], channels);
      AddSpread(m, channels, offLine, alongLine);
      rest = Minus(rest, m, channels);
    }
    AddSpread(rest, channels, offLine, alongLine);
    out.offLine[k] = offLine, out.alongLine[k] = alongLine;
  }
}

int BestPartitions(const PartitionEstimates& e, int indexBits, int keep, int* out) {
  const double steps = (1 << indexBits) - 1;
  const double along = 1.0 / (steps * steps);
  double score[64];
  for (int k = 0; k < e.count; ++k) score[k] = e.offLine[k] + e.alongLine[k] * along;
  if (keep > e.count) keep = e.count;
  bool taken[64] = {};
  for (int k = 0; k < keep; ++k) out[k] = e.partition[TakeBest(score, e.count, taken, true)];
  return keep;
}

}  // namespace bcn::bc7
