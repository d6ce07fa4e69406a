// The principal-axis start and the least-squares endpoint solve.
//
// Sums are integer; the power method and the 2x2 solve are double precision in a fixed order,
// shared by every SIMD level, so each step gives the same bits everywhere.
#include "bcn/color_fit.h"

#include <array>
#include <cmath>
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
      if (std::abs(e - v) < std::abs(eb - v)) best = q;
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

}  // namespace

std::uint16_t Nearest565(int r, int g, int b) { return Pack565(kNearest5[r], kNearest6[g], kNearest5[b]); }

Endpoints565 PrincipalAxisEndpoints(const ColorPixels& pixels, int powerIterations) {
  int n = 0;
  long sum[3] = {0, 0, 0}, cross[6] = {0, 0, 0, 0, 0, 0};  // rr, rg, rb, gg, gb, bb
  for (int i = 0; i < 16; ++i) {
    if (!pixels.mask[i]) continue;
    const int p[3] = {pixels.rgb[i].r, pixels.rgb[i].g, pixels.rgb[i].b};
    ++n;
    for (int c = 0; c < 3; ++c) sum[c] += p[c];
    cross[0] += p[0] * p[0], cross[1] += p[0] * p[1], cross[2] += p[0] * p[2];
    cross[3] += p[1] * p[1], cross[4] += p[1] * p[2], cross[5] += p[2] * p[2];
  }
  // n^2 times the covariance, exact; then scaled by the square roots of the channel weights.
  constexpr int kEntry[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
  double sqrtWeight[3], cov[3][3];
  for (int c = 0; c < 3; ++c) sqrtWeight[c] = std::sqrt(static_cast<double>(pixels.weight[c]));
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      cov[a][b] = static_cast<double>(n * cross[kEntry[a][b]] - sum[a] * sum[b]) * (sqrtWeight[a] * sqrtWeight[b]);

  // Power method from the column of the largest diagonal entry.
  int start = 0;
  for (int c = 1; c < 3; ++c)
    if (cov[c][c] > cov[start][start]) start = c;
  double axis[3] = {cov[0][start], cov[1][start], cov[2][start]};
  for (int it = 0; it < powerIterations; ++it) {
    double next[3];
    for (int a = 0; a < 3; ++a) next[a] = cov[a][0] * axis[0] + cov[a][1] * axis[1] + cov[a][2] * axis[2];
    double largest = std::fabs(next[0]);
    for (int c = 1; c < 3; ++c) largest = std::fabs(next[c]) > largest ? std::fabs(next[c]) : largest;
    if (largest == 0.0) break;
    for (int c = 0; c < 3; ++c) axis[c] = next[c] / largest;
  }
  for (int c = 0; c < 3; ++c) axis[c] *= sqrtWeight[c];  // projections of the weighted colours

  int lo = -1, hi = -1;
  double tLo = 0.0, tHi = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (!pixels.mask[i]) continue;
    const Rgb& p = pixels.rgb[i];
    const double t = axis[0] * p.r + axis[1] * p.g + axis[2] * p.b;
    if (lo < 0 || t < tLo) lo = i, tLo = t;
    if (hi < 0 || t > tHi) hi = i, tHi = t;
  }
  const Rgb& a = pixels.rgb[hi];
  const Rgb& b = pixels.rgb[lo];
  return {Nearest565(a.r, a.g, a.b), Nearest565(b.r, b.g, b.b)};
}

bool LeastSquaresEndpoints(const ColorPixels& pixels, std::uint32_t selectors, bool fourColor, Endpoints565& out) {
  const int* weight0 = fourColor ? kFourWeight0 : kThreeWeight0;
  const int scale = fourColor ? 3 : 2;
  long aa = 0, ab = 0, bb = 0, x[3] = {0, 0, 0}, y[3] = {0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    if (!pixels.mask[i]) continue;
    const int alpha = weight0[(selectors >> (2 * i)) & 3u], beta = scale - alpha;
    const int p[3] = {pixels.rgb[i].r, pixels.rgb[i].g, pixels.rgb[i].b};
    aa += alpha * alpha, ab += alpha * beta, bb += beta * beta;
    for (int c = 0; c < 3; ++c) x[c] += alpha * p[c], y[c] += beta * p[c];
  }
  const long det = aa * bb - ab * ab;
  if (det == 0) return false;
  int e0[3], e1[3];
  for (int c = 0; c < 3; ++c) {
    e0[c] = RoundToByte(static_cast<double>(scale * (bb * x[c] - ab * y[c])) / static_cast<double>(det));
    e1[c] = RoundToByte(static_cast<double>(scale * (aa * y[c] - ab * x[c])) / static_cast<double>(det));
  }
  out = {Nearest565(e0[0], e0[1], e0[2]), Nearest565(e1[0], e1[1], e1[2])};
  return true;
}

}  // namespace bcn
