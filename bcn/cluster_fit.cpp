// The cluster fit's split searches, over every split (a kernel) or near a given one.
//
// With the pixels sorted along the axis and prefix sums P[m] of their colours, a four-colour split
// at i <= j <= k puts pixels [0, i) on e0 (weight 3 of e0, in thirds), [i, j) on the 2/3 point,
// [j, k) on the 1/3 point and [k, n) on e1. Its normal equations per channel are
//   [a b; b c] [e0; e1] = 3 [x; y],  a = 5i + 3j + k,  b = 2 (k - i),  c = 9n - i - 3j - 5k,
//   x = P[i] + P[j] + P[k],  y = S - x  with S = 3 P[n],
// and the error the split removes is proportional to sum_c w_c (c x^2 - 2 b x y + a y^2) / det,
// det = a c - b^2. With y = S - x that numerator is 9n U - 6 (i + j + k) V + a Q, where
// U = sum w x^2, V = sum w S x and Q = sum w S^2: U and V split into terms of i, j and k, so each
// split costs a few multiply-adds (SplitTables holds the terms).
#include "bcn/cluster_fit.h"

#include <algorithm>

namespace bcn {
namespace {

// Counted pixels sorted by projection on the axis (insertion sort; the lower number first on a
// tie). Returns their count.
int SortAlongAxis(const ColorPixels& pixels, const std::int32_t axis[3], int order[16]) {
  int key[16], n = 0;
  for (int p = 0; p < 16; ++p) {
    if (!pixels.mask[p]) continue;
    const int t = axis[0] * pixels.channel[0][p] + axis[1] * pixels.channel[1][p] + axis[2] * pixels.channel[2][p];
    int at = n++;
    while (at > 0 && key[at - 1] > t) order[at] = order[at - 1], key[at] = key[at - 1], --at;
    order[at] = p, key[at] = t;
  }
  return n;
}

// Selectors of a split: the runs in palette order are e0, the 2/3 point, the 1/3 point, e1.
std::uint32_t RunSelectors(const Split& split, const int order[16], int n) {
  constexpr std::uint32_t kRunEntry[4] = {0, 2, 3, 1};
  std::uint32_t selectors = 0;
  for (int m = 0; m < n; ++m)
    selectors |= kRunEntry[(m >= split.i) + (m >= split.j) + (m >= split.k)] << (2 * order[m]);
  return selectors;
}

// Per prefix m: P[m], V[m] = sum w S P[m] and R[m] = sum w P[m]^2, with S = 3 P[n].
void FillTables(const ColorPixels& pixels, const int order[16], int n, SplitTables& t) {
  t = {};
  t.n = n;
  for (int m = 0; m < n; ++m)
    for (int c = 0; c < 3; ++c) t.prefix[c][m + 1] = t.prefix[c][m] + pixels.channel[c][order[m]];
  double wS[3];
  for (int c = 0; c < 3; ++c) {
    t.w[c] = pixels.weight[c];
    wS[c] = t.w[c] * 3 * t.prefix[c][n];
    t.q += wS[c] * 3 * t.prefix[c][n];
  }
  for (int m = 0; m <= n; ++m)
    for (int c = 0; c < 3; ++c) t.v[m] += wS[c] * t.prefix[c][m], t.r[m] += t.w[c] * t.prefix[c][m] * t.prefix[c][m];
}

// The four-colour splits within `radius` of (ci, cj, ck) in each boundary, from integer prefix
// sums, ratios compared by cross-multiplying; the first best in i, j, k order.
Split NearbyFourColorSplit(const std::int64_t prefix[17][3], int n, const int w[3], int ci, int cj, int ck,
                           int radius) {
  std::int64_t wS[3], q = 0, v[17];
  for (int ch = 0; ch < 3; ++ch) wS[ch] = w[ch] * 3 * prefix[n][ch], q += wS[ch] * 3 * prefix[n][ch];
  for (int m = 0; m <= n; ++m) v[m] = wS[0] * prefix[m][0] + wS[1] * prefix[m][1] + wS[2] * prefix[m][2];
  std::int64_t bestGain = -1, bestDet = 1;
  Split best{ci, cj, ck};
  // Only ordered splits, 0 <= i <= j <= k <= n, are visited; the sums of i and j are taken once per pair.
  for (int i = std::max(0, ci - radius); i <= std::min(n, ci + radius); ++i)
    for (int j = std::max(i, cj - radius); j <= std::min(n, cj + radius); ++j) {
      const std::int64_t pair[3] = {prefix[i][0] + prefix[j][0], prefix[i][1] + prefix[j][1],
                                    prefix[i][2] + prefix[j][2]};
      const std::int64_t pairV = v[i] + v[j];
      for (int k = std::max(j, ck - radius); k <= std::min(n, ck + radius); ++k) {
        const std::int64_t a = 5 * i + 3 * j + k, b = 2 * (k - i), c = 9 * n - i - 3 * j - 5 * k, det = a * c - b * b;
        if (det <= 0) continue;
        std::int64_t u = 0;
        for (int ch = 0; ch < 3; ++ch) {
          const std::int64_t x = pair[ch] + prefix[k][ch];
          u += w[ch] * x * x;
        }
        const std::int64_t gain = 9 * n * u - 6 * (i + j + k) * (pairV + v[k]) + a * q;
        if (gain * bestDet > bestGain * det) bestGain = gain, bestDet = det, best = {i, j, k};
      }
    }
  return best;
}

}  // namespace

std::uint32_t NearbySplitSelectors(const ColorPixels& pixels, const std::int32_t axis[3], std::uint32_t selectors,
                                   int radius) {
  // Runs start at e0: sort the other way when the pixels on e0 lie at the far end of the axis.
  std::int64_t ends[2] = {0, 0}, onEnd[2] = {0, 0};  // summed projections and counts of e0's and e1's pixels
  for (int p = 0; p < 16; ++p) {
    const std::uint32_t s = selectors >> (2 * p) & 3u;
    if (!pixels.mask[p] || s > 1) continue;
    ends[s] += axis[0] * pixels.channel[0][p] + axis[1] * pixels.channel[1][p] + axis[2] * pixels.channel[2][p];
    ++onEnd[s];
  }
  const std::int32_t flip = ends[0] * onEnd[1] > ends[1] * onEnd[0] ? -1 : 1;  // mean on e0 beyond mean on e1
  const std::int32_t oriented[3] = {flip * axis[0], flip * axis[1], flip * axis[2]};
  int order[16];
  const int n = SortAlongAxis(pixels, oriented, order);
  std::int64_t prefix[17][3];
  prefix[0][0] = prefix[0][1] = prefix[0][2] = 0;
  int count[4] = {0, 0, 0, 0};
  for (int m = 0; m < n; ++m) {
    for (int ch = 0; ch < 3; ++ch) prefix[m + 1][ch] = prefix[m][ch] + pixels.channel[ch][order[m]];
    ++count[selectors >> (2 * order[m]) & 3u];
  }
  return RunSelectors(NearbyFourColorSplit(prefix, n, pixels.weight, count[0], count[0] + count[2],
                                           count[0] + count[2] + count[3], radius),
                      order, n);
}

std::uint32_t ClusterFitSelectors(const ColorPixels& pixels, const Kernels& kernels, const std::int32_t axis[3]) {
  int order[16];
  const int n = SortAlongAxis(pixels, axis, order);
  SplitTables tables;
  FillTables(pixels, order, n, tables);
  return RunSelectors(kernels.fourColorSplit(tables), order, n);
}

}  // namespace bcn
