// Partition estimates from subset moments: the scatter matrix M of a subset gives its trace (all
// squared spread) and, by one power step from its largest column, a Rayleigh quotient that is
// close to its largest eigenvalue (the spread along the best line). The shortlist projects the
// texels on the block's principal axis in whole numbers and scores each partition by the 1-D
// spread it removes. Sums are integers; the few divisions run in double in a fixed order, the same
// everywhere.
#include "bcn/bc7_partition_estimate.h"

#include <algorithm>
#include <cmath>

#include "bcn/bc7_principal_axis.h"
#include "bcn/bc7_tables.h"

namespace bcn::bc7 {
namespace {

// The moments of a subset: weight, channel sums and channel products (upper triangle), in one row
// of kTerms; each fits 32 bits (16 texels of weight 8 and products of 255^2).
constexpr int kTerms = 15;
struct Moments {
  std::int32_t term[kTerms];  // n, s[4], then q[a][b] for a <= b in order
};
// Where q[a][b] (a <= b) sits in the row.
constexpr int kProductTerm[4][4] = {{5, 6, 7, 8}, {6, 9, 10, 11}, {7, 10, 12, 13}, {8, 11, 13, 14}};

// Every texel's terms, laid out term by term for masked sums.
struct TexelTerms {
  alignas(16) std::int32_t term[kTerms][16];
};

TexelTerms MakeTexelTerms(const Texels& t) {
  TexelTerms out;
  for (int i = 0; i < 16; ++i) {
    const std::int32_t w = t.texelWeight[i];
    out.term[0][i] = w;
    for (int a = 0; a < 4; ++a) {
      out.term[1 + a][i] = w * t.value[a][i];
      for (int b = a; b < 4; ++b) out.term[kProductTerm[a][b]][i] = w * t.value[a][i] * t.value[b][i];
    }
  }
  return out;
}

Moments SubsetMoments(const TexelTerms& terms, std::uint16_t mask) {
  std::int32_t in[16];
  for (int i = 0; i < 16; ++i) in[i] = -(mask >> i & 1);
  Moments m;
  for (int k = 0; k < kTerms; ++k) {
    std::int32_t sum = 0;
    for (int i = 0; i < 16; ++i) sum += terms.term[k][i] & in[i];
    m.term[k] = sum;
  }
  return m;
}

Moments Minus(const Moments& a, const Moments& b) {
  Moments m;
  for (int k = 0; k < kTerms; ++k) m.term[k] = a.term[k] - b.term[k];
  return m;
}

// Adds the subset's off-line and along-line spread.
void AddSpread(const Moments& m, int channels, double& offLine, double& alongLine) {
  if (m.term[0] == 0) return;
  const double inverse = 1.0 / m.term[0];
  double scatter[4][4];
  for (int a = 0; a < channels; ++a)
    for (int b = a; b < channels; ++b)
      scatter[a][b] = scatter[b][a] =
          double(m.term[kProductTerm[a][b]]) - double(m.term[1 + a]) * double(m.term[1 + b]) * inverse;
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

// The best of the n scores whose `taken` flag is clear: the highest, or the lowest when `lowest`
// (the earliest on a tie); its flag is then set.
int TakeBest(const double* score, int n, bool* taken, bool lowest) {
  int best = -1;
  for (int k = 0; k < n; ++k)
    if (!taken[k] && (best < 0 || (lowest ? score[k] < score[best] : score[k] > score[best]))) best = k;
  taken[best] = true;
  return best;
}

// The block's principal axis as whole numbers (largest entry +-64) over `channels` channels.
void IntegerAxis(const Moments& m, int channels, int axis[4]) {
  const double inverse = 1.0 / m.term[0];
  double scatter[4][4], v[4];
  for (int a = 0; a < channels; ++a)
    for (int b = a; b < channels; ++b)
      scatter[a][b] = scatter[b][a] =
          double(m.term[kProductTerm[a][b]]) - double(m.term[1 + a]) * double(m.term[1 + b]) * inverse;
  PrincipalAxis(scatter, channels, 3, v);
  for (int a = 0; a < 4; ++a) axis[a] = a < channels ? static_cast<int>(std::lround(v[a] * 64.0)) : 0;
}

// Texel i's membership of subset s (0 or 1) in each partition as a lane mask (-1 or 0), per
// subset count (2, 3): the shortlist sums all 64 partitions at once with ands and adds.
struct Membership {
  std::int32_t in[2][2][16][64];  // [subsets - 2][subset][texel][partition]
};
constexpr Membership MakeMembership() {
  Membership m{};
  for (int n = 2; n <= 3; ++n)
    for (int s = 0; s < 2; ++s)
      for (int i = 0; i < 16; ++i)
        for (int p = 0; p < 64; ++p) m.in[n - 2][s][i][p] = Partitions(n).subset[p][i] == s ? -1 : 0;
  return m;
}
constexpr Membership kMembership = MakeMembership();

// Partitions ranked along the principal axis: per subset (sum of weighted projections)^2 / weight,
// summed; larger means less spread within the subsets. Projections are at most 4 * 64 * 255 * 8
// and sums 16 of them: 32 bits hold them.
void Shortlist(const Texels& t, const Moments& all, int subsets, int channels, int partitions, int shortlist,
               int* out) {
  int axis[4];
  IntegerAxis(all, channels, axis);
  std::int32_t projected[16], total = 0, totalWeight = 0;
  for (int i = 0; i < 16; ++i) {
    std::int32_t p = 0;
    for (int a = 0; a < channels; ++a) p += axis[a] * t.value[a][i];
    projected[i] = p * t.texelWeight[i];
    total += projected[i], totalWeight += t.texelWeight[i];
  }
  alignas(32) std::int32_t sum[2][64] = {}, weight[2][64] = {};
  for (int s = 0; s + 1 < subsets; ++s)
    for (int i = 0; i < 16; ++i) {
      const std::int32_t* in = kMembership.in[subsets - 2][s][i];
      for (int p = 0; p < 64; ++p) sum[s][p] += projected[i] & in[p], weight[s][p] += t.texelWeight[i] & in[p];
    }
  double score[64];
  for (int p = 0; p < partitions; ++p) {
    std::int32_t restSum = total, restWeight = totalWeight;
    score[p] = 0;
    for (int s = 0; s + 1 < subsets; ++s) {
      restSum -= sum[s][p], restWeight -= weight[s][p];
      if (weight[s][p] > 0) score[p] += double(sum[s][p]) * double(sum[s][p]) / double(weight[s][p]);
    }
    if (restWeight > 0) score[p] += double(restSum) * double(restSum) / double(restWeight);
  }
  bool taken[64] = {};
  for (int k = 0; k < shortlist; ++k) out[k] = TakeBest(score, partitions, taken, false);
}

}  // namespace

void EstimatePartitions(const Texels& t, int subsets, bool withAlpha, int partitions, int shortlist,
                        PartitionEstimates& out) {
  const int channels = withAlpha ? 4 : 3;
  const PartitionSet& set = Partitions(subsets);
  const TexelTerms terms = MakeTexelTerms(t);
  const Moments all = SubsetMoments(terms, 0xFFFF);
  out.count = shortlist < partitions ? shortlist : partitions;
  if (shortlist < partitions) {
    Shortlist(t, all, subsets, channels, partitions, shortlist, out.partition);
  } else {
    for (int p = 0; p < partitions; ++p) out.partition[p] = p;
  }
  for (int k = 0; k < out.count; ++k) {
    const int p = out.partition[k];
    double offLine = 0, alongLine = 0;
    Moments rest = all;
    for (int s = 0; s + 1 < subsets; ++s) {
      const Moments m = SubsetMoments(terms, set.mask[p][s]);
      AddSpread(m, channels, offLine, alongLine);
      rest = Minus(rest, m);
    }
    AddSpread(rest, channels, offLine, alongLine);
    out.offLine[k] = offLine, out.alongLine[k] = alongLine;
  }
}

int BestPartitions(const PartitionEstimates& e, int indexBits, int keep, RankedPartition* out) {
  const double steps = (1 << indexBits) - 1;
  const double along = 1.0 / (steps * steps);
  double score[64];
  for (int k = 0; k < e.count; ++k) score[k] = e.offLine[k] + e.alongLine[k] * along;
  if (keep > e.count) keep = e.count;
  bool taken[64] = {};
  for (int k = 0; k < keep; ++k) {
    const int at = TakeBest(score, e.count, taken, true);
    out[k] = {e.partition[at], score[at]};
  }
  return keep;
}

}  // namespace bcn::bc7
