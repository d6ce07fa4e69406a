/*
 * Checks AxisWeights, the per-axis table listing for each destination pixel its source taps as
 * index and weight, built from the two sizes, a filter kind and an addressing mode. Hand-worked
 * tables are compared tap for tap, Lanczos weights are compared with an independent numeric
 * integral, and properties are checked over many ratios. The file also checks that empty axes are
 * refused and that kernel rows are found by kind and name.
 */
#include "cook/axis_weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "cook/cook_error.h"

namespace {

using cook::Addressing;
using cook::AxisWeights;
using cook::FilterKind;

using TapList = std::vector<std::pair<std::uint32_t, double>>;

struct WeightCase {
  const char* name;
  std::uint32_t source, destination;
  FilterKind filter;
  Addressing addressing;
  std::vector<TapList> taps;  // per destination pixel, worked out by hand
};

// Worked case: for 2 → 4 box, destination 1 is centred at source 0.75, and a one-pixel box [0.25,
// 1.25) gives 0.75 to pixel 0 and 0.25 to pixel 1. Destination 0's box [-0.25, 0.75) clamps its
// overhang onto pixel 0 (1.0), or wraps it onto pixel 1 (0.75 and 0.25).
class HandWorkedWeights : public ::testing::TestWithParam<WeightCase> {};

// Tap counts must match as well as values, so a zero-weight tap that was left in, or a duplicate
// index, fails the comparison.
TEST_P(HandWorkedWeights, MatchTapForTap) {
  const WeightCase& c = GetParam();
  const AxisWeights w(c.source, c.destination, c.filter, c.addressing);
  ASSERT_EQ(w.DestinationSize(), c.taps.size());
  for (std::uint32_t i = 0; i < c.taps.size(); ++i) {
    const auto taps = w.Taps(i);
    ASSERT_EQ(taps.size(), c.taps[i].size()) << "destination " << i;
    for (std::size_t k = 0; k < taps.size(); ++k) {
      EXPECT_EQ(taps[k].index, c.taps[i][k].first) << "destination " << i << " tap " << k;
      EXPECT_NEAR(taps[k].weight, c.taps[i][k].second, 1e-7) << "destination " << i << " tap " << k;
    }
  }
}

// Box: the area each destination pixel covers. Tent reducing 2:1 is stretched to half-width 2 source
// pixels; its masses over the four pixel boxes around a centre are 1/16, 3/16... scaled: .125 .375 .375 .125
// of the half-kernel pair, i.e. 1/8, 3/8, 3/8, 1/8 in all.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandWorkedWeights,
    ::testing::Values(
        WeightCase{"box_1_to_1", 1, 1, FilterKind::kBox, Addressing::kClamp, {{{0, 1.0}}}},
        WeightCase{"box_2_to_1", 2, 1, FilterKind::kBox, Addressing::kClamp, {{{0, 0.5}, {1, 0.5}}}},
        WeightCase{"box_3_to_1_has_three_taps",
                   3,
                   1,
                   FilterKind::kBox,
                   Addressing::kClamp,
                   {{{0, 1 / 3.0}, {1, 1 / 3.0}, {2, 1 / 3.0}}}},
        WeightCase{"box_5_to_2_shares_the_middle",
                   5,
                   2,
                   FilterKind::kBox,
                   Addressing::kClamp,
                   {{{0, 0.4}, {1, 0.4}, {2, 0.2}}, {{2, 0.2}, {3, 0.4}, {4, 0.4}}}},
        WeightCase{
            "box_4_to_2", 4, 2, FilterKind::kBox, Addressing::kWrap, {{{0, 0.5}, {1, 0.5}}, {{2, 0.5}, {3, 0.5}}}},
        WeightCase{"box_2_to_4_clamp",
                   2,
                   4,
                   FilterKind::kBox,
                   Addressing::kClamp,
                   {{{0, 1.0}}, {{0, 0.75}, {1, 0.25}}, {{0, 0.25}, {1, 0.75}}, {{1, 1.0}}}},
        WeightCase{"box_2_to_4_wrap",
                   2,
                   4,
                   FilterKind::kBox,
                   Addressing::kWrap,
                   {{{0, 0.75}, {1, 0.25}}, {{0, 0.75}, {1, 0.25}}, {{0, 0.25}, {1, 0.75}}, {{0, 0.25}, {1, 0.75}}}},
        WeightCase{"tent_4_to_2_clamp",
                   4,
                   2,
                   FilterKind::kTent,
                   Addressing::kClamp,
                   {{{0, 0.5}, {1, 0.375}, {2, 0.125}}, {{1, 0.125}, {2, 0.375}, {3, 0.5}}}},
        WeightCase{
            "tent_4_to_2_wrap",
            4,
            2,
            FilterKind::kTent,
            Addressing::kWrap,
            {{{0, 0.375}, {1, 0.375}, {2, 0.125}, {3, 0.125}}, {{0, 0.125}, {1, 0.125}, {2, 0.375}, {3, 0.375}}}},
        WeightCase{"tent_1_to_2_clamp", 1, 2, FilterKind::kTent, Addressing::kClamp, {{{0, 1.0}}, {{0, 1.0}}}},
        WeightCase{"lanczos_1_to_1", 1, 1, FilterKind::kLanczos3, Addressing::kClamp, {{{0, 1.0}}}},
        WeightCase{"wrap_folds_a_wide_kernel_onto_two_pixels",
                   2,
                   1,
                   FilterKind::kTent,
                   Addressing::kWrap,
                   {{{0, 0.5}, {1, 0.5}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The Lanczos-3 kernel written out, and its mass over a pixel by a fine midpoint sum: an independent
// check of the Simpson integration and of the centring and stretching of the kernel.
double Lanczos3(double x) {
  // sinc(0) is defined as 1 to avoid dividing zero by zero at the centre.
  auto sinc = [](double v) { return v == 0.0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v); };
  return std::abs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}

TEST(LanczosWeights, MatchAFineMidpointIntegralOfTheKernel) {
  const std::uint32_t source = 37, destination = 16;
  const AxisWeights w(source, destination, FilterKind::kLanczos3, Addressing::kWrap);
  // The scale is 16/37, below 1, so the kernel is stretched to a reach of 3/scale source pixels
  // around each centre.
  const double scale = double(destination) / source;
  for (std::uint32_t i = 0; i < destination; ++i) {
    std::vector<double> expected(source, 0.0);
    const double centre = (i + 0.5) / scale;
    // One extra pixel on each side ensures the whole stretched support is summed.
    for (int j = int(std::floor(centre - 3 / scale)) - 1; j <= int(std::ceil(centre + 3 / scale)) + 1; ++j) {
      constexpr int kSamples = 4000;
      double mass = 0.0;
      // The plain sum of samples is proportional to the pixel's mass; the constant factor cancels
      // when dividing by sum.
      for (int s = 0; s < kSamples; ++s) mass += Lanczos3((j + (s + 0.5) / kSamples - centre) * scale);
      // Adding source before the second modulo maps negative indices into 0..source-1, folding
      // wrapped taps onto their pixels.
      expected[((j % int(source)) + source) % source] += mass;
    }
    double sum = 0.0;
    for (double e : expected) sum += e;
    std::vector<double> actual(source, 0.0);
    for (const cook::Tap& t : w.Taps(i)) actual[t.index] += t.weight;
    for (std::uint32_t j = 0; j < source; ++j) EXPECT_NEAR(actual[j], expected[j] / sum, 2e-6) << i << " " << j;
  }
}

struct RatioCase {
  std::uint32_t source, destination;
};

class WeightProperties : public ::testing::TestWithParam<std::tuple<FilterKind, Addressing, RatioCase>> {};

// For each destination pixel the taps must be non-empty, strictly increasing in index, within the
// source, nonzero and summing to 1. Under clamp, each pixel's taps must mirror those of
// destination D-1-i.
TEST_P(WeightProperties, TapsAreSortedInRangeUniqueAndSumToOne) {
  const auto [filter, addressing, ratio] = GetParam();
  const AxisWeights w(ratio.source, ratio.destination, filter, addressing);
  EXPECT_EQ(w.SourceSize(), ratio.source);
  for (std::uint32_t i = 0; i < ratio.destination; ++i) {
    const auto taps = w.Taps(i);
    ASSERT_FALSE(taps.empty());
    double sum = 0.0;
    for (std::size_t k = 0; k < taps.size(); ++k) {
      EXPECT_LT(taps[k].index, ratio.source);
      if (k > 0) {
        EXPECT_LT(taps[k - 1].index, taps[k].index);
      }
      EXPECT_NE(taps[k].weight, 0.0f);
      sum += taps[k].weight;
    }
    EXPECT_NEAR(sum, 1.0, 1e-6) << i;
    // Mirror symmetry under clamping: destination i mirrors destination D - 1 - i.
    if (addressing == Addressing::kClamp) {
      const auto mirror = w.Taps(ratio.destination - 1 - i);
      ASSERT_EQ(mirror.size(), taps.size());
      for (std::size_t k = 0; k < taps.size(); ++k) {
        EXPECT_EQ(mirror[taps.size() - 1 - k].index, ratio.source - 1 - taps[k].index);
        EXPECT_NEAR(mirror[taps.size() - 1 - k].weight, taps[k].weight, 1e-6);
      }
    }
  }
}

// Three kernels times two addressings times seven ratios gives 42 runs, including 1-pixel sources
// and 1-pixel destinations.
INSTANTIATE_TEST_SUITE_P(
    Ratios, WeightProperties,
    ::testing::Combine(::testing::Values(FilterKind::kBox, FilterKind::kTent, FilterKind::kLanczos3),
                       ::testing::Values(Addressing::kClamp, Addressing::kWrap),
                       ::testing::Values(RatioCase{7, 3}, RatioCase{3, 1}, RatioCase{1, 5}, RatioCase{8, 8},
                                         RatioCase{100, 1}, RatioCase{3, 7}, RatioCase{1000, 333})));

// For 16 → 8, destination 4 is centred at source 9. The reach of 6 source pixels each side spans
// taps 3 to 14, clear of both edges, so no folding merges taps.
TEST(LanczosWeights, ReductionHasNegativeLobes) {
  const AxisWeights w(16, 8, FilterKind::kLanczos3, Addressing::kClamp);
  int negative = 0;
  for (const cook::Tap& t : w.Taps(4)) negative += t.weight < 0.0f;
  EXPECT_GE(negative, 2);
  EXPECT_EQ(w.Taps(4).size(), 12u);  // six destination-pixel halves of two source pixels each
}

// A source or destination size of 0 is refused with CookError.
TEST(AxisWeightsErrors, EmptyAxesAreRefused) {
  EXPECT_THROW(AxisWeights(0, 4, FilterKind::kBox, Addressing::kClamp), cook::CookError);
  EXPECT_THROW(AxisWeights(4, 0, FilterKind::kTent, Addressing::kWrap), cook::CookError);
}

TEST(FilterKernels, NamesFindTheirRows) {
  for (FilterKind kind : {FilterKind::kBox, FilterKind::kTent, FilterKind::kLanczos3}) {
    const cook::FilterKernel& k = cook::Kernel(kind);
    EXPECT_EQ(k.kind, kind);
    ASSERT_EQ(cook::FindKernel(k.name), &k);
    // Lanczos gets a looser tolerance because the windowed sinc over its support need not
    // integrate to exactly 1; the others must within 1e-12.
    EXPECT_NEAR(k.mass(-k.support, k.support), 1.0, kind == FilterKind::kLanczos3 ? 0.01 : 1e-12);
    EXPECT_EQ(k.mass(k.support, k.support + 1), 0.0);
  }
  // An unknown name returns null rather than throwing.
  EXPECT_EQ(cook::FindKernel("kaiser"), nullptr);
}

}  // namespace
