// The principal-axis start and the least-squares endpoint solve.
//
// Sums are integer; the power method and the 2x2 solve are double precision in a fixed order,
// shared by every SIMD level, so each step gives the same bits everywhere.
#include "bcn/color_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace bcn {
namespace {

// For every 8-bit value, the 5- or 6-bit code whose expansion is nearest (the lower on a tie).
template <int Bits>
constexpr std::array<std::uint8_t, 256> NearestCodes() {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int best = 0;
    for (int q = 1; q < (1 << Bits); ++q) {
      const int e = Bits == 5 ? Expand5(q) : Expand6(q), eb = Bits == 5 ? Expand5(best) : Expand6(best);
      if ((e > v ? e - v : v - e) < (eb > v ? eb - v : v - eb)) best = q;  // std::abs is not constexpr in C++20
    }
    table[v] = static_cast<std::uint8_t>(best);
  }
  return table;
}
constexpr std::array<std::uint8_t, 256> kNearest5 = NearestCodes<5>();
constexpr std::array<std::uint8_t, 256> kNearest6 = NearestCodes<6>();

int RoundToByte(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<int>(v + 0.5);
}

// Selector -> weight of endpoint 0, in units of 1/scale: entry 0 is e0, entry 1 is e1, then the
// interpolants of each mode.
constexpr int kFourWeight0[4] = {3, 0, 2, 1};
constexpr int kThreeWeight0[4] = {2, 0, 1, 0};

// Codes to try for a real endpoint value v (0-255) of a Bits-bit channel: spread 0 gives the
// nearest code alone, spread s the 2s codes around the exact position (floor - s + 1 .. ceil + s - 1).
template <int Bits>
int CandidateCodes(double v, int spread, int codes[4]) {
  constexpr int kTop = (1 << Bits) - 1;
  if (spread == 0) {
    codes[0] = (Bits == 5 ? kNearest5 : kNearest6)[RoundToByte(v)];
    return 1;
  }
  const double position = v * (kTop / 255.0);  // the solution may lie outside 0-255: clamp it in
  const int floor = position > 0.0 ? (position < kTop ? static_cast<int>(position) : kTop) : 0;
  int n = 0;
  for (int q = floor - spread + 1; q <= floor + spread; ++q)
    if (q >= 0 && q <= kTop) codes[n++] = q;
  return n;
}

// Of the candidate code pairs, the one whose palette gives one channel the least squared error for
// pixels grouped by selector (count and sum per group); the first on a tie. The error less its
// constant part is the sum over groups of n v^2 - 2 v sum.
template <int Bits, bool Four>
void BestCodePair(const int* codes0, int n0, const int* codes1, int n1, const int count[4], const int sum[4], int& q0,
                  int& q1) {
  const auto expand = [](int q) { return Bits == 5 ? Expand5(q) : Expand6(q); };
  const auto term = [&](int s, int v) { return count[s] * v * v - 2 * v * sum[s]; };
  int bestError = 0;
  for (int i = 0; i < n0; ++i) {
    const int va = expand(codes0[i]), ea = term(0, va);
    for (int j = 0; j < n1; ++j) {
      const int vb = expand(codes1[j]);
      const int error =
          ea + term(1, vb) + (Four ? term(2, Third(va, vb)) + term(3, Third(vb, va)) : term(2, Half(va, vb)));
      if ((i == 0 && j == 0) || error < bestError) bestError = error, q0 = codes0[i], q1 = codes1[j];
    }
  }
}

template <int Bits>
void BestCodes(double e0, double e1, int spread, bool fourColor, const int count[4], const int sum[4], int& q0,
               int& q1) {
  int codes0[4], codes1[4];
  const int n0 = CandidateCodes<Bits>(e0, spread, codes0), n1 = CandidateCodes<Bits>(e1, spread, codes1);
  if (fourColor) {
    BestCodePair<Bits, true>(codes0, n0, codes1, n1, count, sum, q0, q1);
  } else {
    BestCodePair<Bits, false>(codes0, n0, codes1, n1, count, sum, q0, q1);
  }
}

}  // namespace

std::uint16_t Nearest565(int r, int g, int b) { return Pack565(kNearest5[r], kNearest6[g], kNearest5[b]); }

Endpoints565 PrincipalAxisEndpoints(const ColorPixels& pixels, const Kernels& kernels, int powerIterations,
                                    std::int32_t step[3]) {
  // n^2 times the covariance, exact in integers, then scaled by the square roots of the channel
  // weights: the covariance of the weighted space.
  const ColorMoments& m = pixels.moments;
  constexpr int kEntry[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
  const double* sqrtWeight = pixels.sqrtWeight;
  double cov[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      cov[i][j] =
          static_cast<double>(std::int64_t(m.count) * m.cross[kEntry[i][j]] - std::int64_t(m.sum[i]) * m.sum[j]) *
          (sqrtWeight[i] * sqrtWeight[j]);

  // Power method from the column of the largest diagonal entry. Entries are below 2^26, so a few
  // rounds cannot overflow a double and need no renormalising (only the direction matters).
  int start = 0;
  for (int c = 1; c < 3; ++c)
    if (cov[c][c] > cov[start][start]) start = c;
  double axis[3] = {cov[0][start], cov[1][start], cov[2][start]};
  for (int it = 0; it < powerIterations; ++it) {
    double next[3];
    for (int i = 0; i < 3; ++i) next[i] = cov[i][0] * axis[0] + cov[i][1] * axis[1] + cov[i][2] * axis[2];
    for (int c = 0; c < 3; ++c) axis[c] = next[c];
  }
  // Projections of the weighted colours, in integers: the axis scaled to 1024 at its longest.
  double longest = 0.0;
  for (int c = 0; c < 3; ++c) {
    axis[c] *= sqrtWeight[c];
    longest = std::fabs(axis[c]) > longest ? std::fabs(axis[c]) : longest;
  }
  step[0] = step[1] = step[2] = 0;
  if (longest > 0.0)
    for (int c = 0; c < 3; ++c) step[c] = static_cast<std::int32_t>(axis[c] * (1024.0 / longest));
  int lo, hi;
  kernels.extremes(pixels, step, lo, hi);
  const auto& ch = pixels.channel;
  return {Nearest565(ch[0][hi], ch[1][hi], ch[2][hi]), Nearest565(ch[0][lo], ch[1][lo], ch[2][lo])};
}

bool LeastSquaresEndpoints(const ColorPixels& pixels, const Kernels& kernels, std::uint32_t selectors, bool fourColor,
                           int window, Endpoints565& out) {
  // The pixel count and colour sum of each selector are all the normal equations need.
  SelectorSums groups;
  kernels.selectorSums(pixels, selectors, groups);
  const std::int32_t* count = groups.count;
  const auto& sum = groups.sum;
  const int* weight0 = fourColor ? kFourWeight0 : kThreeWeight0;
  const int scale = fourColor ? 3 : 2;
  int aa = 0, ab = 0, bb = 0, x[3] = {0, 0, 0}, y[3] = {0, 0, 0};
  for (int s = 0; s < (fourColor ? 4 : 3); ++s) {
    const int alpha = weight0[s], beta = scale - alpha;
    aa += count[s] * alpha * alpha, ab += count[s] * alpha * beta, bb += count[s] * beta * beta;
    for (int c = 0; c < 3; ++c) x[c] += alpha * sum[c][s], y[c] += beta * sum[c][s];
  }
  const int det = aa * bb - ab * ab;
  if (det == 0) return false;
  // The real solution, then per channel the pair of codes around it with the least error for these
  // selectors (each channel's error depends on its own codes only): better than rounding each end.
  const double inverse = static_cast<double>(scale) / static_cast<double>(det);
  int codes[2][3];
  for (int c = 0; c < 3; ++c) {
    const double e0 = static_cast<double>(bb * x[c] - ab * y[c]) * inverse;
    const double e1 = static_cast<double>(aa * y[c] - ab * x[c]) * inverse;
    if (c == 1) {
      BestCodes<6>(e0, e1, window, fourColor, count, sum[c], codes[0][c], codes[1][c]);
    } else {
      BestCodes<5>(e0, e1, window, fourColor, count, sum[c], codes[0][c], codes[1][c]);
    }
  }
  out = {Pack565(codes[0][0], codes[0][1], codes[0][2]), Pack565(codes[1][0], codes[1][1], codes[1][2])};
  return true;
}

}  // namespace bcn
