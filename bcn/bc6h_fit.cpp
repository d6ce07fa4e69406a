// Region endpoints for the BC6H search: principal axis, least squares, residuals.
#include "bcn/bc6h_fit.h"

#include <algorithm>
#include <cmath>

namespace bcn::bc6h {
namespace {

constexpr int kPowerIterations = 4;

void Multiply(const double m[6], const double v[3], double out[3]) {
  out[0] = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
  out[1] = m[1] * v[0] + m[3] * v[1] + m[4] * v[2];
  out[2] = m[2] * v[0] + m[4] * v[1] + m[5] * v[2];
}

// The unit axis of the largest scatter, by power iteration from the grey axis, and the scatter
// along it; false when the members do not spread at all.
bool PrincipalAxis(const double scatter[6], double axis[3], double& along) {
  double v[3] = {1.0, 1.0, 1.0};
  for (int k = 0; k < kPowerIterations; ++k) {
    double w[3];
    Multiply(scatter, v, w);
    const double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (!(length > 1e-30)) {
      // Scatter orthogonal to grey (or none): restart from the channel that spreads most.
      if (k > 0) return false;
      const int c = scatter[0] >= scatter[3] && scatter[0] >= scatter[5] ? 0 : scatter[3] >= scatter[5] ? 1 : 2;
      if (!(scatter[c == 0 ? 0 : c == 1 ? 3 : 5] > 1e-30)) return false;
      v[0] = v[1] = v[2] = 0.0, v[c] = 1.0;
      continue;
    }
    for (int c = 0; c < 3; ++c) v[c] = w[c] / length;
  }
  double w[3];
  Multiply(scatter, v, w);
  along = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
  for (int c = 0; c < 3; ++c) axis[c] = v[c];
  return true;
}

float ClampToDomain(double t, bool isSigned) {
  return static_cast<float>(isSigned ? std::clamp(t, -32767.0, 32767.0) : std::clamp(t, 0.0, 65535.0));
}

}  // namespace

DomainLine FitLine(const BlockTexels& texels, std::uint16_t members) {
  double mean[3] = {0.0, 0.0, 0.0};
  int n = 0;
  for (int i = 0; i < 16; ++i) {
    if (!(members >> i & 1)) continue;
    ++n;
    for (int c = 0; c < 3; ++c) mean[c] += texels.domain[c][i];
  }
  for (double& m : mean) m /= n;
  double scatter[6] = {};
  for (int i = 0; i < 16; ++i) {
    if (!(members >> i & 1)) continue;
    const double d[3] = {texels.domain[0][i] - mean[0], texels.domain[1][i] - mean[1], texels.domain[2][i] - mean[2]};
    scatter[0] += d[0] * d[0], scatter[1] += d[0] * d[1], scatter[2] += d[0] * d[2];
    scatter[3] += d[1] * d[1], scatter[4] += d[1] * d[2], scatter[5] += d[2] * d[2];
  }
  double axis[3], along, low = 0.0, high = 0.0;
  if (PrincipalAxis(scatter, axis, along)) {
    bool first = true;
    for (int i = 0; i < 16; ++i) {
      if (!(members >> i & 1)) continue;
      const double p = (texels.domain[0][i] - mean[0]) * axis[0] + (texels.domain[1][i] - mean[1]) * axis[1] +
                       (texels.domain[2][i] - mean[2]) * axis[2];
      if (first || p < low) low = p;
      if (first || p > high) high = p;
      first = false;
    }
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
  for (int c = 0; c < 3; ++c) {
    double aa = 0.0, ab = 0.0, bb = 0.0, at = 0.0, bt = 0.0;
    for (int i = 0; i < 16; ++i) {
      if (!(members >> i & 1)) continue;
      const int k = index[i];
      const double b = weights[k] / 64.0, a = 1.0 - b;
      const double t = texels.domain[c][i];
      const double dt = palette.domain[region][c][k] - t;
      const double dm = palette.metric.value[region][c][k] - texels.metric[c][i];
      const double slope = std::fabs(dt) >= 1.0 ? dm / dt : texels.slope[c][i];
      const double w = slope * slope + 1e-30;
      aa += w * a * a, ab += w * a * b, bb += w * b * b, at += w * a * t, bt += w * b * t;
    }
    const double det = aa * bb - ab * ab;
    if (!(det > 1e-9 * aa * bb)) return false;
    out.end[0][c] = ClampToDomain((bb * at - ab * bt) / det, texels.isSigned);
    out.end[1][c] = ClampToDomain((aa * bt - ab * at) / det, texels.isSigned);
  }
  return true;
}

}  // namespace bcn::bc6h
