// Partition estimates from subset moments: the scatter matrix M of a subset gives its trace (all
// squared spread) and, by one power step from its largest column, a Rayleigh quotient that is
// close to its largest eigenvalue (the spread along the best line). Sums are integers; the few
// divisions run in double in a fixed order, the same everywhere.
#include "bcn/bc7_partition_estimate.h"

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

}  // namespace

void EstimatePartitions(const Texels& t, int subsets, bool withAlpha, PartitionEstimates& out) {
  const int channels = withAlpha ? 4 : 3;
  const PartitionSet& set = Partitions(subsets);
  const Moments all = SubsetMoments(t, 0xFFFF, channels);
  for (int p = 0; p < 64; ++p) {
    double offLine = 0, alongLine = 0;
    Moments rest = all;
    for (int s = 0; s + 1 < subsets; ++s) {
      const Moments m = SubsetMoments(t, set.mask[p][s], channels);
      AddSpread(m, channels, offLine, alongLine);
      rest = Minus(rest, m, channels);
    }
    AddSpread(rest, channels, offLine, alongLine);
    out.offLine[p] = offLine, out.alongLine[p] = alongLine;
  }
}

int BestPartitions(const PartitionEstimates& e, int count, int indexBits, int keep, int* out) {
  const double steps = (1 << indexBits) - 1;
  const double along = 1.0 / (steps * steps);
  double score[64];
  for (int p = 0; p < count; ++p) score[p] = e.offLine[p] + e.alongLine[p] * along;
  if (keep > count) keep = count;
  // Selection of the `keep` lowest, in order; strict comparison keeps the lower number on a tie.
  bool taken[64] = {};
  for (int k = 0; k < keep; ++k) {
    int best = -1;
    for (int p = 0; p < count; ++p)
      if (!taken[p] && (best < 0 || score[p] < score[best])) best = p;
    taken[best] = true;
    out[k] = best;
  }
  return keep;
}

}  // namespace bcn::bc7
