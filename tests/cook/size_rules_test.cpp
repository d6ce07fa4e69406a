/*
 * Table tests of ResolveSize, which turns a source size and SizeRules into a target size.
 * SizeRules holds, in order, an optional width and height, a largest side, and a power-of-two
 * rounding. A width or height given alone keeps the aspect, with the derived side rounded half up
 * and at least 1. The largest side caps a resized result, and power-of-two rounding stays within
 * that cap. Empty sources and results beyond the size limits throw CookError.
 */
#include "cook/size_rules.h"

#include <gtest/gtest.h>

#include "cook/cook_error.h"
#include "cook/image.h"

namespace {

using cook::Pow2Rounding;
using cook::Size2;
using cook::SizeRules;

struct SizeCase {
  const char* name;
  Size2 source;
  SizeRules rules;
  Size2 expected;
};

class ResolveSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResolveSize, GivesTheWorkedOutSize) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(cook::ResolveSize(c.source, c.rules), c.expected);
}

// Worked cases: 333 wide from 1000 x 500 gives a height of 166.5, rounded to 167. Resizing 100 x
// 50 to 200 high gives 400 x 200, which a largest side of 300 caps to 300 x 150. Nearest rounding
// splits at sqrt(2) times a power, so 724 goes down to 512 and 725 up to 1024. 3 and 5 both go to
// 4. Rounding 1000 up would give 1024, over the cap of 1000, so it gives 512.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveSize,
    ::testing::Values(SizeCase{"keep", {1000, 500}, {}, {1000, 500}},
                      SizeCase{"both_sides_ignore_aspect", {1000, 500}, {{64, 64}}, {64, 64}},
                      SizeCase{"width_keeps_aspect", {1000, 500}, {{500, 0}}, {500, 250}},
                      SizeCase{"height_keeps_aspect", {1000, 500}, {{0, 100}}, {200, 100}},
                      SizeCase{"derived_half_rounds_up", {1000, 500}, {{333, 0}}, {333, 167}},  // 166.5
                      SizeCase{"derived_side_is_at_least_one", {65536, 1}, {{1, 0}}, {1, 1}},
                      SizeCase{"upscale_from_one_pixel", {1, 1}, {{0, 5}}, {5, 5}},
                      SizeCase{"max_caps_the_wider_side", {1000, 500}, {{}, 256}, {256, 128}},
                      SizeCase{"max_caps_the_taller_side", {500, 1000}, {{}, 256}, {128, 256}},
                      SizeCase{"max_leaves_smaller_images", {100, 50}, {{}, 256}, {100, 50}},
                      SizeCase{"max_after_resize", {100, 50}, {{0, 200}, 300}, {300, 150}},
                      SizeCase{"pow2_up", {1000, 500}, {{}, 0, Pow2Rounding::kUp}, {1024, 512}},
                      SizeCase{"pow2_down", {1000, 500}, {{}, 0, Pow2Rounding::kDown}, {512, 256}},
                      SizeCase{"pow2_keeps_powers", {256, 1}, {{}, 0, Pow2Rounding::kUp}, {256, 1}},
                      SizeCase{"pow2_nearest_in_ratio",
                               {724, 725},
                               {{}, 0, Pow2Rounding::kNearest},
                               {512, 1024}},  // sqrt(2)*512=724.08
                      SizeCase{"pow2_nearest_small", {3, 5}, {{}, 0, Pow2Rounding::kNearest}, {4, 4}},
                      SizeCase{"pow2_up_stays_within_max", {1000, 500}, {{}, 1000, Pow2Rounding::kUp}, {512, 512}},
                      SizeCase{"pow2_nearest_within_max", {900, 300}, {{}, 800, Pow2Rounding::kNearest}, {512, 256}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResolveSizeErrors, RefusesEmptySourcesAndOversizedResults) {
  EXPECT_THROW(cook::ResolveSize({0, 5}, {}), cook::CookError);
  EXPECT_THROW(cook::ResolveSize({5, 5}, {{cook::kMaxSide + 1, 0}}), cook::CookError);
  // A width of 60000 from 1 x 60000 derives a height of 3.6e9.
  EXPECT_THROW(cook::ResolveSize({1, 60000}, {{60000, 0}}), cook::CookError);  // height 3.6e9
  EXPECT_THROW(cook::ResolveSize({cook::kMaxSide, cook::kMaxSide}, {}), cook::CookError);
  // Rounding 40000 up gives 65536 per side, whose square exceeds the pixel cap.
  EXPECT_THROW(cook::ResolveSize({40000, 40000}, {{}, 0, Pow2Rounding::kUp}), cook::CookError);  // 65536^2
}

}  // namespace
