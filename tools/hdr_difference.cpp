/*
 * Walks both images' float samples once. For each sample it sums squared log2 differences and, for
 * each exposure, squared differences of the clamped sRGB-encoded values. It then turns those sums
 * into RMSLE and the PSNRs.
 */
#include "tools/hdr_difference.h"

#include <algorithm>
#include <cmath>

#include "cook/srgb.h"

namespace tools {

namespace {

double LogValue(float v) { return std::log2(1.0 + std::max(0.0, static_cast<double>(v))); }

double Shown(float v, double scale) { return cook::LinearToSrgb(std::clamp(v * scale, 0.0, 1.0)); }

}  // namespace

HdrDifference CompareHdr(const imageio::FloatImage& a, const imageio::FloatImage& b) {
  HdrDifference difference;
  std::array<double, kExposureStops.size()> squared{};
  double logSquared = 0;
  std::size_t samples = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) {
    // Index 3 of each group of four is alpha, which neither measure counts.
    if (i % 4 == 3) continue;
    const double log = LogValue(a.rgba[i]) - LogValue(b.rgba[i]);
    logSquared += log * log;
    ++samples;
    for (std::size_t e = 0; e < kExposureStops.size(); ++e) {
      // Stops of -2 give a scale of 0.25, so a value of 2.0 shows as 0.5 before sRGB encoding.
      const double scale = std::ldexp(1.0, kExposureStops[e]);
      const double shown = Shown(a.rgba[i], scale) - Shown(b.rgba[i], scale);
      squared[e] += shown * shown;
    }
  }
  if (samples == 0) return difference;
  difference.rmsle = std::sqrt(logSquared / static_cast<double>(samples));
  for (std::size_t e = 0; e < kExposureStops.size(); ++e)
    if (squared[e] > 0) difference.psnr[e] = 10.0 * std::log10(static_cast<double>(samples) / squared[e]);
  return difference;
}

}  // namespace tools
