// Texel values for the BC6H search: half floats, their metric and their interpolation domain.
#include "bcn/bc6h_texels.h"

#include <cmath>
#include <memory>

#include "base/float_texels.h"

namespace bcn::bc6h {
namespace {

constexpr std::uint16_t kLargestHalf = 0x7BFF;  // 65504
constexpr double kLn2 = 0.69314718055994530942;

// log2(1 + x) for 0 <= x <= 65504 from +, -, *, / alone, so every machine gets the same bits:
// 1 + x = m 2^e with m in [sqrt(1/2), sqrt(2)), ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172,
// whose series has converged to double precision after the s^31 term.
double Log2OnePlus(double x) {
  int e;
  double m = std::frexp(1.0 + x, &e);  // 1 + x is exact in double for every half x
  if (m < 0.70710678118654752440) m *= 2.0, --e;
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
  double term = s, sum = 0.0;
  for (int k = 1; k <= 31; k += 2) sum += term / k, term *= s2;
  return e + 2.0 * sum / kLn2;
}

std::unique_ptr<float[]> MakeMetricTable() {
  auto table = std::make_unique<float[]>(65536);
  for (std::uint32_t h = 0; h < 65536; ++h) {
    const std::uint32_t magnitude = (h & 0x7FFFu) > kLargestHalf ? kLargestHalf : h & 0x7FFFu;
    const float m = static_cast<float>(Log2OnePlus(base::HalfToFloat(static_cast<std::uint16_t>(magnitude))));
    table[h] = (h & 0x8000u) ? -m : m;
  }
  return table;
}

}  // namespace

const float* MetricOfHalf() {
  static const std::unique_ptr<float[]> table = MakeMetricTable();
  return table.get();
}

float DomainOfHalf(std::uint16_t h, bool isSigned) {
  if (!isSigned) return (static_cast<float>(h) + 0.5f) * (64.0f / 31.0f);
  const float t = (static_cast<float>(h & 0x7FFFu) + 0.5f) * (32.0f / 31.0f);
  return (h & 0x8000u) ? -t : t;
}

unsigned PrepareTexels(const float* rgb, bool isSigned, BlockTexels& out) {
  const float* metric = MetricOfHalf();
  unsigned clamped = 0;
  out.isSigned = isSigned;
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) {
      float v = rgb[3 * i + c];
      if (!isSigned && v < 0.0f) ++clamped;
      // NaN fails both comparisons and becomes 0; -0 becomes +0 for UF16.
      v = v > -65504.0f ? (v < 65504.0f ? v : 65504.0f) : (v <= -65504.0f ? -65504.0f : 0.0f);
      if (!isSigned && !(v > 0.0f)) v = 0.0f;
      const std::uint16_t h = base::FloatToHalf(v);
      out.metric[c][i] = metric[h];
      out.domain[c][i] = DomainOfHalf(h, isSigned);
      // From this half to the next one up in magnitude (down from the largest), whose domain values
      // lie 64/31 (UF16) or 32/31 (SF16) apart.
      const std::uint16_t magnitude = h & 0x7FFFu, other = magnitude < kLargestHalf ? magnitude + 1 : magnitude - 1;
      out.slope[c][i] = std::fabs(metric[other] - metric[magnitude]) * (isSigned ? 31.0f / 32.0f : 31.0f / 64.0f);
    }
  for (int c = 0; c < 3; ++c) {
    float sum = 0.0f;
    for (int i = 0; i < 16; ++i) sum += out.metric[c][i];
    const float mean = sum / 16.0f;
    for (int i = 0; i < 16; ++i) out.centred[c][i] = out.metric[c][i] - mean;
  }
  return clamped;
}

}  // namespace bcn::bc6h
