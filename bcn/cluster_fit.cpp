// The cluster fit's exhaustive split search.
//
// With the pixels sorted along the axis and prefix sums P[m] of their colours, a four-colour split
// at i <= j <= k puts pixels [0, i) on e0 (weight 3 of e0, in thirds), [i, j) on the 2/3 point,
// [j, k) on the 1/3 point and [k, n) on e1. Its normal equations per channel are
//   [a b; b c] [e0; e1] = 3 [x; y],  a = 5i + 3j + k,  b = 2 (k - i),  c = 9n - i - 3j - 5k,
//   x = P[i] + P[j] + P[k],  y = S - x  with S = 3 P[n],
// and the error the split removes is proportional to sum_c w_c (c x^2 - 2 b x y + a y^2) / det,
// det = a c - b^2. With y = S - x that numerator is 9n U - 6 (i + j + k) V + a Q, where
// U = sum w x^2, V = sum w S x and Q = sum w S^2: U and V split into terms of i, j and k, so the
// inner loop is a few multiply-adds (a kernel, SplitTables). Three colours: [0, i) on e0, [i, j)
// on the midpoint, [j, n) on e1, a = 3i + j, b = j - i, c = 4n - i - 3j, x = P[i] + P[j],
// S = 2 P[n], numerator 4n U - 4 (i + j) V + a Q, searched here in 64-bit integers with ratios
// compared by cross-multiplying (products stay below 2^63).
#include "bcn/cluster_fit.h"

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

// Per prefix m: P[m], V[m] = sum w S P[m] and R[m] = sum w P[m]^2, with S = steps P[n].
void FillTables(const ColorPixels& pixels, const int order[16], int n, int steps, SplitTables& t) {
  t = {};
  t.n = n;
  for (int m = 0; m < n; ++m)
    for (int c = 0; c < 3; ++c) t.prefix[c][m + 1] = t.prefix[c][m] + pixels.channel[c][order[m]];
  double wS[3];
  for (int c = 0; c < 3; ++c) {
    t.w[c] = pixels.weight[c];
    wS[c] = t.w[c] * steps * t.prefix[c][n];
    t.q += wS[c] * steps * t.prefix[c][n];
  }
  for (int m = 0; m <= n; ++m)
    for (int c = 0; c < 3; ++c) t.v[m] += wS[c] * t.prefix[c][m], t.r[m] += t.w[c] * t.prefix[c][m] * t.prefix[c][m];
}

Split ThreeColorSplit(const SplitTables& t) {
  const int n = t.n;
  std::int64_t bestGain = -1, bestDet = 1;
  Split best{0, 0, n};
  const auto q = static_cast<std::int64_t>(t.q);
  for (int i = 0; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      const std::int64_t a = 3 * i + j, b = j - i, c = 4 * n - i - 3 * j, det = a * c - b * b;
      if (det <= 0) continue;
      std::int64_t u = 0;
      for (int ch = 0; ch < 3; ++ch) {
        const auto x = static_cast<std::int64_t>(t.prefix[ch][i] + t.prefix[ch][j]);
        u += static_cast<std::int64_t>(t.w[ch]) * x * x;
      }
      const std::int64_t gain = 4 * n * u - 4 * (i + j) * static_cast<std::int64_t>(t.v[i] + t.v[j]) + a * q;
      if (gain * bestDet > bestGain * det) bestGain = gain, bestDet = det, best = {i, j, n};
    }
  return best;
}

}  // namespace

std::uint32_t ClusterFitSelectors(const ColorPixels& pixels, const Kernels& kernels, const std::int32_t axis[3],
                                  bool fourColor) {
  int order[16];
  const int n = SortAlongAxis(pixels, axis, order);
  SplitTables tables;
  FillTables(pixels, order, n, fourColor ? 3 : 2, tables);
  const Split best = fourColor ? kernels.fourColorSplit(tables) : ThreeColorSplit(tables);
  // Runs in palette order: e0, then the interpolants nearest e0, then e1.
  constexpr std::uint32_t kFourRuns[4] = {0, 2, 3, 1};
  constexpr std::uint32_t kThreeRuns[4] = {0, 2, 1, 1};
  const std::uint32_t* runs = fourColor ? kFourRuns : kThreeRuns;
  std::uint32_t selectors = 0;
  for (int m = 0; m < n; ++m) {
    const int run = (m >= best.i) + (m >= best.j) + (m >= best.k);
    selectors |= runs[run] << (2 * order[m]);
  }
  return selectors;
}

}  // namespace bcn
