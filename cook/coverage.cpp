#include "cook/coverage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cook {

double AlphaCoverage(const Surface& surface, float reference, float scale) {
  std::size_t passing = 0, pixels = 0;
  for (const Image& slice : surface) {
    const float* p = slice.Data();
    for (std::size_t i = 3; i < slice.FloatCount(); i += kChannels)
      if (std::min(1.0f, p[i] * scale) >= reference) ++passing;
    pixels += slice.FloatCount() / kChannels;
  }
  return pixels == 0 ? 0.0 : double(passing) / double(pixels);
}

float CoverageScale(const Surface& surface, float reference, double target) {
  float faintest = std::numeric_limits<float>::infinity();
  for (const Image& slice : surface)
    for (std::size_t i = 3; i < slice.FloatCount(); i += kChannels)
      if (slice.Data()[i] > 0.0f) faintest = std::min(faintest, slice.Data()[i]);
  if (!std::isfinite(faintest)) return 1.0f;  // nothing to scale
  float below = 0.0f;
  float above = float(std::min(2.0 * reference / faintest, double(std::numeric_limits<float>::max())));
  if (AlphaCoverage(surface, reference, above) < target) return above;  // the most coverage there is
  // Invariant: coverage(below) < target <= coverage(above), unless target is 0.
  for (int step = 0; step < 64; ++step) {
    const float middle = below + (above - below) * 0.5f;
    if (middle <= below || middle >= above) break;
    (AlphaCoverage(surface, reference, middle) < target ? below : above) = middle;
  }
  const double underBy = target - AlphaCoverage(surface, reference, below);
  const double overBy = AlphaCoverage(surface, reference, above) - target;
  const float nearest = underBy < overBy ? below : above;
  // Alpha stays as it is when it is already as near as the search got (a level that matches, or a
  // target of 0 that faint alpha meets without being wiped out).
  const double unscaledBy = std::abs(AlphaCoverage(surface, reference, 1.0f) - target);
  return unscaledBy <= std::min(std::abs(underBy), std::abs(overBy)) ? 1.0f : nearest;
}

void ScaleAlpha(Surface& surface, float scale) {
  for (Image& slice : surface)
    for (std::size_t i = 3; i < slice.FloatCount(); i += kChannels)
      slice.Data()[i] = std::min(1.0f, slice.Data()[i] * scale);
}

}  // namespace cook
