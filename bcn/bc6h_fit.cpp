// Region endpoints for the BC6H search: palettes, principal axis, least squares.
#include "bcn/bc6h_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bcn/bc6h_endpoints.h"

namespace bcn::bc6h {
namespace {

constexpr int kPowerIterations = 4;

void Multiply(const double m[6], const double v[3], double out[3]) {
  out[0] = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
  out[1] = m[1] * v[0] + m[3] * v[1] + m[4] * v[2];
  out[2] = m[2] * v[0] + m[4] * v[1] + m[5] * v[2];
}

// The unit axis of the largest scatter, by power iteration from the grey axis (each product
// scaled by its largest component, one square root at the end); false when the members do not
// spread at all.
bool PrincipalAxis(const double scatter[6], double axis[3]) {
  double v[3] = {1.0, 1.0, 1.0};
  for (int k = 0; k < kPowerIterations; ++k) {
    double w[3];
    Multiply(scatter, v, w);
    const double largest = std::max({std::fabs(w[0]), std::fabs(w[1]), std::fabs(w[2])});
    if (!(largest > 1e-30)) {
      // Scatter orthogonal to grey (or none): restart from the channel that spreads most.
      if (k > 0) return false;
      const int c = scatter[0] >= scatter[3] && scatter[0] >= scatter[5] ? 0 : scatter[3] >= scatter[5] ? 1 : 2;
      if (!(scatter[c == 0 ? 0 : c == 1 ? 3 : 5] > 1e-30)) return false;
      v[0] = v[1] = v[2] = 0.0, v[c] = 1.0;
      continue;
    }
    for (int c = 0; c < 3; ++c) v[c] = w[c] / largest;
  }
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int c = 0; c < 3; ++c) axis[c] = v[c] / length;
  return true;
}

// Four lanes of the compiler's own vectors: the same lane-wise arithmetic at any register width.
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = int __attribute__((vector_size(16)));

Floats4 LoadFloats4(const float* p) {
  Floats4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Texels 4g .. 4g + 3 in v[g]: s_j = (v0 + v2)_j + (v1 + v3)_j, then (s0 + s2) + (s1 + s3).
float SumOf16(const Floats4* v) {
  const Floats4 s = (v[0] + v[2]) + (v[1] + v[3]);
  return (s[0] + s[2]) + (s[1] + s[3]);
}

float ClampToDomain(double t, bool isSigned) {
  return static_cast<float>(isSigned ? std::clamp(t, -32767.0, 32767.0) : std::clamp(t, 0.0, 65535.0));
}

// One region's one channel of a palette; metric: MetricOfHalf().
inline void ChannelPalette(const Mode& mode, int region, int channel, const int q[4][3], bool isSigned,
                           const float* metric, CandidatePalette& palette) {
  // The weights as floats, four entries a vector.
  static constexpr Floats4 kWeights3F[2] = {{0, 9, 18, 27}, {37, 46, 55, 64}};
  static constexpr Floats4 kWeights4F[4] = {{0, 4, 9, 13}, {17, 21, 26, 30}, {34, 38, 43, 47}, {51, 55, 60, 64}};
  const Floats4* weights = mode.indexBits == 3 ? kWeights3F : kWeights4F;
  const float u0 = static_cast<float>(Unquantize(q[2 * region][channel], mode.endpointBits, isSigned));
  const float u1 = static_cast<float>(Unquantize(q[2 * region + 1][channel], mode.endpointBits, isSigned));
  // Interpolate and FinishHalf four entries at a time in single precision, where every value is a
  // whole number below 2^24 and so exact; a floor of n / 2^k is taken as the truncation of
  // (n + 2^22) / 2^k less 2^(22 - k), which is the floor for the negative SF16 values too.
  for (int g = 0; g < (1 << mode.indexBits) / 4; ++g) {
    const Floats4 w = weights[g];
    const Floats4 sum = (64.0f - w) * u0 + w * u1 + 32.0f;
    const Ints4 t = __builtin_convertvector((sum + 4194304.0f) * (1.0f / 64.0f), Ints4) - 65536;
    const Floats4 scaled = __builtin_convertvector(t < 0 ? -t : t, Floats4) * 31.0f;
    const Ints4 half = isSigned ? __builtin_convertvector(scaled * (1.0f / 32.0f), Ints4) | (t < 0 ? 0x8000 : 0)
                                : __builtin_convertvector(scaled * (1.0f / 64.0f), Ints4);
    int halves[4];
    std::memcpy(&palette.domain[region][channel][4 * g], &t, sizeof t);
    std::memcpy(halves, &half, sizeof halves);
    for (int l = 0; l < 4; ++l) palette.metric.value[region][channel][4 * g + l] = metric[halves[l]];
  }
}

}  // namespace

void DecodePalette(const Mode& mode, int regions, const int q[4][3], bool isSigned, CandidatePalette& palette) {
  const float* metric = MetricOfHalf();
  palette.metric.entries = 1 << mode.indexBits;
  for (int r = 0; r < regions; ++r)
    for (int c = 0; c < 3; ++c) ChannelPalette(mode, r, c, q, isSigned, metric, palette);
}

void DecodeChannelPalette(const Mode& mode, int region, int channel, const int q[4][3], bool isSigned,
                          CandidatePalette& palette) {
  ChannelPalette(mode, region, channel, q, isSigned, MetricOfHalf(), palette);
}

DomainLine FitLine(const BlockTexels& texels, std::uint16_t members) {
  Floats4 in[4], d[3][4];
  for (int g = 0; g < 4; ++g)
    for (int l = 0; l < 4; ++l) in[g][l] = (members >> (4 * g + l) & 1) ? 1.0f : 0.0f;
  const float count = SumOf16(in);
  float mean[3];
  for (int c = 0; c < 3; ++c) {
    Floats4 v[4];
    for (int g = 0; g < 4; ++g) v[g] = LoadFloats4(&texels.domain[c][4 * g]) * in[g];
    mean[c] = SumOf16(v) / count;
    for (int g = 0; g < 4; ++g) d[c][g] = (LoadFloats4(&texels.domain[c][4 * g]) - mean[c]) * in[g];
  }
  double scatter[6];
  constexpr int kPairs[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
  for (int k = 0; k < 6; ++k) {
    Floats4 v[4];
    for (int g = 0; g < 4; ++g) v[g] = d[kPairs[k][0]][g] * d[kPairs[k][1]][g];
    scatter[k] = SumOf16(v);
  }
  double axis[3];
  float low = 0.0f, high = 0.0f;
  if (PrincipalAxis(scatter, axis)) {
    // The members' extreme projections (a non-member's deviation is 0, so it projects to 0, which
    // lies between the members' extremes anyway: they straddle their mean).
    const float a[3] = {static_cast<float>(axis[0]), static_cast<float>(axis[1]), static_cast<float>(axis[2])};
    Floats4 lowest = d[0][0] * a[0] + d[1][0] * a[1] + d[2][0] * a[2], highest = lowest;
    for (int g = 1; g < 4; ++g) {
      const Floats4 p = d[0][g] * a[0] + d[1][g] * a[1] + d[2][g] * a[2];
      lowest = p < lowest ? p : lowest;
      highest = p > highest ? p : highest;
    }
    low = std::min(std::min(lowest[0], lowest[1]), std::min(lowest[2], lowest[3]));
    high = std::max(std::max(highest[0], highest[1]), std::max(highest[2], highest[3]));
  } else {
    axis[0] = axis[1] = axis[2] = 0.0;
  }
  DomainLine line;
  for (int c = 0; c < 3; ++c) {
    line.end[0][c] = ClampToDomain(mean[c] + low * axis[c], texels.isSigned);
    line.end[1][c] = ClampToDomain(mean[c] + high * axis[c], texels.isSigned);
  }
  return line;
}

bool RefitLine(const BlockTexels& texels, std::uint16_t members, const std::uint8_t* index, const int* weights,
               const CandidatePalette& palette, int region, DomainLine& out) {
  // Four texels a vector (the compiler's own lane-wise operations, exact whatever the register
  // width), a texel outside the region weighing 0; each sum then in one fixed order.
  Floats4 a[4], b[4], in[4];
  for (int g = 0; g < 4; ++g)
    for (int l = 0; l < 4; ++l) {
      const int i = 4 * g + l;
      in[g][l] = (members >> i & 1) ? 1.0f : 0.0f;
      b[g][l] = static_cast<float>(weights[index[i]]) * (1.0f / 64.0f);
      a[g][l] = 1.0f - b[g][l];
    }
  for (int c = 0; c < 3; ++c) {
    Floats4 aa[4], ab[4], bb[4], at[4], bt[4];
    for (int g = 0; g < 4; ++g) {
      Floats4 entryDomain, entryMetric, t, metric, ownSlope;
      for (int l = 0; l < 4; ++l) {
        const int i = 4 * g + l;
        entryDomain[l] = static_cast<float>(palette.domain[region][c][index[i]]);
        entryMetric[l] = palette.metric.value[region][c][index[i]];
        t[l] = texels.domain[c][i], metric[l] = texels.metric[c][i], ownSlope[l] = texels.slope[c][i];
      }
      // The secant from the texel to its entry, or the texel's own slope where they nearly meet
      // (dividing every lane, by 1 there).
      const Floats4 dt = entryDomain - t, dm = entryMetric - metric;
      const auto apart = (dt >= 1.0f) | (dt <= -1.0f);
      const Floats4 secant = dm / (apart ? dt : Floats4{1.0f, 1.0f, 1.0f, 1.0f});
      const Floats4 slope = apart ? secant : ownSlope;
      const Floats4 w = (slope * slope + 1e-30f) * in[g], wa = w * a[g], wb = w * b[g];
      aa[g] = wa * a[g], ab[g] = wa * b[g], bb[g] = wb * b[g], at[g] = wa * t, bt[g] = wb * t;
    }
    const double saa = SumOf16(aa), sab = SumOf16(ab), sbb = SumOf16(bb), sat = SumOf16(at), sbt = SumOf16(bt);
    const double det = saa * sbb - sab * sab;
    if (!(det > 1e-9 * saa * sbb)) return false;
    out.end[0][c] = ClampToDomain((sbb * sat - sab * sbt) / det, texels.isSigned);
    out.end[1][c] = ClampToDomain((saa * sbt - sab * sat) / det, texels.isSigned);
  }
  return true;
}

}  // namespace bcn::bc6h
