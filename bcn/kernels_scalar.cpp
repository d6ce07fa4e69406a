// The plain kernels: the error of every palette entry for every pixel, written out directly. They
// are the reference the SIMD kernels are tested against, and the path on machines without SIMD.
#include "bcn/kernels.h"

namespace bcn {
namespace {

// Every pixel is laid out, but only counted pixels add to selfError and the moments. For example,
// the counted pixel (1, 2, 3) under uniform weights adds 14 to selfError and 1, 2, 3, 4, 6, 9 to
// cross.
void PlainPrepare(const std::uint8_t* rgba, std::uint16_t countedMask, ColorPixels& out) {
  const int* w = out.weight;
  out.selfError = 0;
  out.moments = {};
  ColorMoments& m = out.moments;
  for (int i = 0; i < 16; ++i) {
    const int r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2];
    out.channel[0][i] = r, out.channel[1][i] = g, out.channel[2][i] = b;
    out.rg[i] = static_cast<std::uint32_t>(r | g << 16);
    out.b[i] = static_cast<std::uint32_t>(b);
    const bool counted = (countedMask >> i) & 1u;
    out.mask[i] = counted ? -1 : 0;
    if (!counted) continue;
    out.selfError += static_cast<std::uint32_t>(w[0] * r * r + w[1] * g * g + w[2] * b * b);
    ++m.count;
    m.sum[0] += r, m.sum[1] += g, m.sum[2] += b;
    m.cross[0] += r * r, m.cross[1] += r * g, m.cross[2] += r * b;
    m.cross[3] += g * g, m.cross[4] += g * b, m.cross[5] += b * b;
  }
}

void PlainExtremes(const ColorPixels& pixels, const std::int32_t step[3], int& lowest, int& highest) {
  // Both indices stay -1 when no pixel is counted. The strict comparisons keep the lowest pixel
  // number on a tie.
  lowest = highest = -1;
  int low = 0, high = 0;
  for (int i = 0; i < 16; ++i) {
    if (!pixels.mask[i]) continue;
    const int t = step[0] * pixels.channel[0][i] + step[1] * pixels.channel[1][i] + step[2] * pixels.channel[2][i];
    if (lowest < 0 || t < low) lowest = i, low = t;
    if (highest < 0 || t > high) highest = i, high = t;
  }
}

void PlainSelectorSums(const ColorPixels& pixels, std::uint32_t selectors, SelectorSums& out) {
  // Uncounted pixels are skipped, so their selector bits never affect the sums.
  out = {};
  for (int i = 0; i < 16; ++i) {
    if (!pixels.mask[i]) continue;
    const std::uint32_t s = (selectors >> (2 * i)) & 3u;
    ++out.count[s];
    for (int c = 0; c < 3; ++c) out.sum[c][s] += pixels.channel[c][i];
  }
}

// Every split in order; the ratio gain / det is rounded once, and the first largest wins.
Split PlainFourColorSplit(const SplitTables& t) {
  const int n = t.n;
  // If no split has det > 0, the result stays {0, 0, 0}; this happens with n = 0, where a, b and c
  // are all zero.
  double bestRatio = -1.0;
  Split best{0, 0, 0};
  for (int i = 0; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      // Per channel u = w (P[i] + P[j] + P[k])^2 = w x^2 + 2 w x P[k] + w P[k]^2. The first two
      // factors depend only on i and j and are computed once per pair, and the last term summed
      // over channels is r[k].
      double wx[3], uij = 0.0;
      for (int c = 0; c < 3; ++c) {
        const double x = t.prefix[c][i] + t.prefix[c][j];
        wx[c] = 2.0 * t.w[c] * x, uij += t.w[c] * x * x;
      }
      const double vij = t.v[i] + t.v[j];
      for (int k = j; k <= n; ++k) {
        const double a = 5 * i + 3 * j + k, b = 2 * (k - i), c = 9 * n - i - 3 * j - 5 * k;
        const double det = a * c - b * b;
        // This skips degenerate splits, for example i = j = k = n, where a = 9n, b = 0, c = 0 and
        // det = 0: every pixel sits on e0 and fixes no e1.
        if (det <= 0.0) continue;
        const double u = uij + wx[0] * t.prefix[0][k] + wx[1] * t.prefix[1][k] + wx[2] * t.prefix[2][k] + t.r[k];
        const double gain = 9.0 * n * u - 6.0 * (i + j + k) * (vij + t.v[k]) + a * t.q;
        const double ratio = gain / det;
        // The strict > keeps the first best in i, j, k order.
        if (ratio > bestRatio) bestRatio = ratio, best = {i, j, k};
      }
    }
  return best;
}

ColorFit PlainColorFit(const ColorPixels& pixels, const KernelPalette& palette) {
  ColorFit fit{0, 0};
  for (int i = 0; i < 16; ++i) {
    const int r = pixels.channel[0][i], g = pixels.channel[1][i], b = pixels.channel[2][i];
    // Starting from 0xFFFFFFFF, the first entry always wins the first comparison. The strict <
    // then keeps the lowest index on a tie.
    std::uint32_t best = 0xFFFFFFFFu, bestIndex = 0;
    for (int k = 0; k < palette.colors.count; ++k) {
      const Rgb& c = palette.colors.entry[k];
      const int dr = r - c.r, dg = g - c.g, db = b - c.b;
      const auto error = static_cast<std::uint32_t>(pixels.weight[0] * dr * dr + pixels.weight[1] * dg * dg +
                                                    pixels.weight[2] * db * db);
      if (error < best) best = error, bestIndex = static_cast<std::uint32_t>(k);
    }
    if (pixels.mask[i]) fit.error += best;
    fit.selectors |= bestIndex << (2 * i);
  }
  return fit;
}

AlphaFit PlainAlphaFit(const std::uint8_t* values, const AlphaRamp& ramp) {
  AlphaFit fit{0, 0};
  for (int i = 0; i < 16; ++i) {
    // The start 1 << 30 lies above any d^2, which is at most 255^2 = 65025. Unlike the colour fit,
    // all 16 values count towards the error.
    int best = 1 << 30, bestIndex = 0;
    for (int k = 0; k < 8; ++k) {
      const int d = values[i] - ramp.value[k];
      if (d * d < best) best = d * d, bestIndex = k;
    }
    fit.error += static_cast<std::uint32_t>(best);
    fit.selectors |= static_cast<std::uint64_t>(bestIndex) << (3 * i);
  }
  return fit;
}

}  // namespace

// The entries are in the member order of Kernels.
const Kernels kScalarKernels = {&PlainPrepare,        &PlainExtremes, &PlainSelectorSums,
                                &PlainFourColorSplit, &PlainColorFit, &PlainAlphaFit};

}  // namespace bcn
