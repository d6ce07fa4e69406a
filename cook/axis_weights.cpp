#include "cook/axis_weights.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "cook/cook_error.h"

namespace cook {
namespace {

// A kernel's total mass is 1; a tap below this cannot change a float result.
constexpr double kNegligibleMass = 1e-9;

std::uint32_t Address(std::int64_t j, std::uint32_t size, Addressing addressing) {
  const std::int64_t n = size;
  if (addressing == Addressing::kWrap) return std::uint32_t(((j % n) + n) % n);
  return std::uint32_t(std::clamp<std::int64_t>(j, 0, n - 1));
}

}  // namespace

AxisWeights::AxisWeights(std::uint32_t sourceSize, std::uint32_t destinationSize, FilterKind filter,
                         Addressing addressing)
    : sourceSize_(sourceSize) {
  if (sourceSize == 0 || destinationSize == 0)
    throw CookError("resample: axis from " + std::to_string(sourceSize) + " to " + std::to_string(destinationSize) +
                    " pixels has an empty side");
  const FilterKernel& kernel = Kernel(filter);
  const double scale = double(destinationSize) / sourceSize;
  const double squeeze = std::min(scale, 1.0);    // source pixels to kernel units
  const double reach = kernel.support / squeeze;  // half-width in source pixels

  starts_.reserve(std::size_t(destinationSize) + 1);
  starts_.push_back(0);
  std::vector<std::pair<std::uint32_t, double>> merged;
  for (std::uint32_t i = 0; i < destinationSize; ++i) {
    const double centre = (i + 0.5) / scale;
    const auto first = std::int64_t(std::floor(centre - reach));
    const auto last = std::int64_t(std::ceil(centre + reach));  // one past
    merged.clear();
    for (std::int64_t j = first; j < last; ++j) {
      const double mass = kernel.mass((double(j) - centre) * squeeze, (double(j) + 1.0 - centre) * squeeze);
      // Kernel edges computed in floating point leave masses of 1e-16 or so on one side only.
      if (std::abs(mass) < kNegligibleMass) continue;
      merged.emplace_back(Address(j, sourceSize, addressing), mass);
    }
    std::stable_sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Merge equal indices (stable sort keeps their addition in source order), then normalise.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < merged.size(); ++k) {
      if (kept > 0 && merged[kept - 1].first == merged[k].first)
        merged[kept - 1].second += merged[k].second;
      else
        merged[kept++] = merged[k];
    }
    merged.resize(kept);
    double sum = 0.0;
    for (const auto& m : merged) sum += m.second;
    for (const auto& m : merged) taps_.push_back({m.first, float(m.second / sum)});
    starts_.push_back(std::uint32_t(taps_.size()));
  }
}

}  // namespace cook
