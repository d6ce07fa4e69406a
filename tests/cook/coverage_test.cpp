/*
 * Alpha-coverage keeping is tested at reference 0.5. A soft-edged fence is built into mip chains
 * with and without a coverage reference. Each scaled level must stay within a hundredth of level
 * 0's coverage, or be as near as any alpha scale could get. Alpha is the only channel allowed to
 * change, and the unscaled chain is required to drift. A second suite checks on small rows that
 * CoverageScale picks the scale reaching the nearest coverage step, and that ScaleAlpha applying
 * it gives that coverage without pushing alpha above 1.
 */
#include "cook/coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "cook/mip_chain.h"

namespace {

using cook::FilterKind;
using cook::Image;
using cook::Surface;

constexpr float kReference = 0.5f;

// A picket fence: soft-edged slats every 8 pixels whose position and width drift, two rails, and
// some noise, so alpha takes many values as foliage and fences do.
Image Fence(std::uint32_t size) {
  // A fixed seed makes the fence identical on every run.
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> noise(-0.15f, 0.15f);
  Image image(size, size);
  for (std::uint32_t y = 0; y < size; ++y)
    for (std::uint32_t x = 0; x < size; ++x) {
      const float centre = 3.5f + 1.5f * std::sin(0.05f * float(y));
      const float halfWidth = 1.2f + 0.6f * std::sin(0.01f * float(x) + 0.07f * float(y));
      const float distance = std::abs(float(x % 8) - centre);
      float alpha = std::clamp((halfWidth - distance) * 0.8f + 0.5f, 0.0f, 1.0f);
      // The first three rows of every 64 are solid rails with alpha 1, before noise.
      if (y % 64 < 3) alpha = 1.0f;
      float* p = image.Pixel(x, y);
      p[0] = 0.3f, p[1] = 0.6f, p[2] = 0.2f;
      p[3] = std::clamp(alpha + noise(rng), 0.0f, 1.0f);
    }
  return image;
}

// The coverage nearest target that any alpha scale can reach on these (unscaled) alphas: with the
// alphas sorted from the largest, a threshold at the k-th passes k + 1 pixels (ties pass together).
double BestReachable(const Surface& surface, double target) {
  std::vector<float> alphas;
  for (const Image& s : surface)
    for (std::size_t i = 3; i < s.FloatCount(); i += 4) alphas.push_back(s.Data()[i]);
  std::sort(alphas.begin(), alphas.end(), std::greater<>());
  // Only positive alphas are counted, since no scale lifts a zero. Within a run of equal alphas
  // only the last index counts. For {0.4, 0.4, 0.1}, k = 0 is skipped, k = 1 gives 2/3 and k = 2
  // gives 3/3.
  double best = target;  // coverage 0 is always reachable
  for (std::size_t k = 0; k < alphas.size() && alphas[k] > 0.0f; ++k)
    if (k + 1 == alphas.size() || alphas[k + 1] != alphas[k])
      best = std::min(best, std::abs(double(k + 1) / double(alphas.size()) - target));
  return best;
}

class CoverageKeeping : public ::testing::TestWithParam<FilterKind> {};

TEST_P(CoverageKeeping, EveryLevelIsWithinAPointOfLevelZeroOrAsNearAsItCanBe) {
  cook::MipOptions plain;
  plain.filter.resample.filter = GetParam();
  plain.filter.resample.addressX = plain.filter.resample.addressY = cook::Addressing::kWrap;
  cook::MipOptions kept = plain;
  kept.coverageReference = kReference;
  const Surface fence{Fence(256)};
  const auto unscaled = cook::BuildMipChain(fence, plain);
  const auto scaled = cook::BuildMipChain(fence, kept);
  const double target = cook::AlphaCoverage(fence, kReference);
  // Bounding level 0's coverage leaves room for the fence both to thin and to be restored.
  ASSERT_GT(target, 0.2);
  ASSERT_LT(target, 0.6);
  ASSERT_EQ(scaled.size(), unscaled.size());
  bool plainDrifts = false;
  for (std::size_t n = 0; n < scaled.size(); ++n) {
    const double coverage = cook::AlphaCoverage(scaled[n], kReference);
    const std::size_t pixels = scaled[n][0].FloatCount() / 4;
    // Levels under 100 pixels are exempt from the 0.01 bound because their coverage moves in steps
    // of 1 / pixels. An 8 x 8 level, for example, steps by 1/64.
    if (pixels >= 100) {
      EXPECT_LE(std::abs(coverage - target), 0.01) << "level " << n;
    }
    EXPECT_LE(std::abs(coverage - target), BestReachable(unscaled[n], target) + 1e-12) << "level " << n;
    // The plain chain must stray by more than 0.01 on at least one level of 100 pixels or more, or
    // coverage keeping would prove nothing.
    plainDrifts |= pixels >= 100 && std::abs(cook::AlphaCoverage(unscaled[n], kReference) - target) > 0.01;
    // Only alpha changes: colour is the same filtered colour.
    for (std::size_t i = 0; i < pixels * 4; ++i)
      if (i % 4 != 3) {
        ASSERT_EQ(scaled[n][0].Data()[i], unscaled[n][0].Data()[i]) << "level " << n;
      }
  }
  EXPECT_TRUE(plainDrifts) << "the fence should thin out without coverage keeping";
}

INSTANTIATE_TEST_SUITE_P(Kernels, CoverageKeeping,
                         ::testing::Values(FilterKind::kBox, FilterKind::kTent, FilterKind::kLanczos3));

struct ScaleCase {
  const char* name;
  std::vector<float> alphas;
  double target;
  double coverage;  // what the chosen scale reaches
  bool unscaled;    // the scale is exactly 1
};

class CoverageScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CoverageScale, ReachesTheNearestCoverage) {
  const ScaleCase& c = GetParam();
  // A one-row image whose pixel i has alpha c.alphas[i].
  Image image(std::uint32_t(c.alphas.size()), 1);
  for (std::size_t i = 0; i < c.alphas.size(); ++i) image.Data()[i * 4 + 3] = c.alphas[i];
  const Surface surface{image};
  const float scale = cook::CoverageScale(surface, kReference, c.target);
  // The three-argument AlphaCoverage measures coverage as if alpha were scaled; the line after
  // ScaleAlpha measures the real scaled alphas.
  EXPECT_DOUBLE_EQ(cook::AlphaCoverage(surface, kReference, scale), c.coverage) << scale;
  if (c.unscaled) {
    EXPECT_EQ(scale, 1.0f);
  }
  Surface applied = surface;
  cook::ScaleAlpha(applied, scale);
  EXPECT_DOUBLE_EQ(cook::AlphaCoverage(applied, kReference), c.coverage);
  for (std::size_t i = 3; i < applied[0].FloatCount(); i += 4) EXPECT_LE(applied[0].Data()[i], 1.0f);
}

// With alphas 0.1 to 0.4, nothing passes 0.5. Reaching 0.75 means lifting 0.2 above 0.5 but not
// 0.1. A target of 0.375 lies midway between the steps 0.25 and 0.5 and takes 0.5. A target of
// 0.45 is already nearest to the unscaled 0.5, so the scale stays exactly 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoverageScale,
    ::testing::Values(ScaleCase{"half_up_to_three_quarters", {0.1f, 0.2f, 0.3f, 0.4f}, 0.75, 0.75, false},
                      ScaleCase{"down_to_one_quarter", {0.6f, 0.7f, 0.8f, 0.9f}, 0.25, 0.25, false},
                      ScaleCase{"nearest_step_below", {0.1f, 0.2f, 0.3f, 0.4f}, 0.3, 0.25, false},
                      ScaleCase{"nearest_step_above", {0.1f, 0.2f, 0.3f, 0.4f}, 0.45, 0.5, false},
                      ScaleCase{"tie_takes_the_upper", {0.1f, 0.2f, 0.3f, 0.4f}, 0.375, 0.5, false},
                      ScaleCase{"transparent_pixels_never_count", {0.0f, 0.0f, 0.2f, 0.0f}, 0.75, 0.25, false},
                      ScaleCase{"all_transparent", {0.0f, 0.0f}, 0.5, 0.0, true},
                      ScaleCase{"nothing_to_keep", {0.9f, 0.3f}, 0.0, 0.0, false},
                      ScaleCase{"faint_alpha_meets_zero_unscaled", {0.2f, 0.3f}, 0.0, 0.0, true},
                      ScaleCase{"matching_level_is_left_alone", {0.1f, 0.6f, 0.2f, 0.9f}, 0.5, 0.5, true},
                      ScaleCase{"near_enough_is_left_alone", {0.1f, 0.6f, 0.2f, 0.9f}, 0.45, 0.5, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
