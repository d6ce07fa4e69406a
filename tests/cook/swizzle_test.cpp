/*
 * Checks cook's swizzle handling. ParseSwizzle turns a four-letter pattern into an optional
 * Swizzle. Each letter is a source channel r, g, b or a in either case, or a constant 0 or 1
 * written as 0 or 255. ApplySwizzle rewrites an Rgba8Image's bytes in place and returns whether
 * any alpha in the result is below 255.
 */
#include "cook/swizzle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cook::Rgba8Image;

struct SwizzleCase {
  const char* pattern;
  std::vector<std::uint8_t> out;  // the pixels (10, 20, 30, 40) and (1, 2, 3, 4) rearranged
  // Must equal what ApplySwizzle returns for this pattern.
  bool translucent;               // some alpha of `out` is below 255
};

class SwizzleSpec : public testing::TestWithParam<SwizzleCase> {};

TEST_P(SwizzleSpec, MovesChannelsAndWritesConstants) {
  const SwizzleCase& c = GetParam();
  const std::optional<cook::Swizzle> swizzle = cook::ParseSwizzle(c.pattern);
  ASSERT_TRUE(swizzle.has_value());
  // Two pixels with different values, so a pattern reading the wrong pixel's channels shows. The
  // alphas 40 and 4 are both below 255.
  Rgba8Image image{2, 1, {10, 20, 30, 40, 1, 2, 3, 4}};
  EXPECT_EQ(cook::ApplySwizzle(*swizzle, image), c.translucent);
  EXPECT_EQ(image.bytes, c.out);
}

// "1g0r" writes 255 to red, 0 to blue and source red into alpha. "BGRA" shows that upper case is
// accepted. "aaa1" is the only pattern that leaves every alpha at 255, so it is the only one that
// returns false.
INSTANTIATE_TEST_SUITE_P(
    Specs, SwizzleSpec,
    testing::Values(SwizzleCase{"rgba", {10, 20, 30, 40, 1, 2, 3, 4}, true},
                    SwizzleCase{"1g0r", {255, 20, 0, 10, 255, 2, 0, 1}, true},  // a normal map's x into alpha
                    SwizzleCase{"BGRA", {30, 20, 10, 40, 3, 2, 1, 4}, true},
                    SwizzleCase{"aaa1", {40, 40, 40, 255, 4, 4, 4, 255}, false},
                    SwizzleCase{"rrr0", {10, 10, 10, 0, 1, 1, 1, 0}, true}),
    [](const testing::TestParamInfo<SwizzleCase>& info) { return "Case" + std::to_string(info.index); });

TEST(Swizzle, RefusesAnythingButFourChannelLetters) {
  // Refused inputs include wrong lengths (0, 3 and 5 letters), an unknown letter, a digit other
  // than 0 or 1, and spaces.
  for (const char* bad : {"", "rgb", "rgbaa", "rgbx", "rg2a", "r g "}) EXPECT_FALSE(cook::ParseSwizzle(bad)) << bad;
  EXPECT_TRUE(cook::ParseSwizzle("rgba")->IsIdentity());
  // A constant in any place makes the swizzle non-identity even though r, g and b are kept.
  EXPECT_FALSE(cook::ParseSwizzle("rgb1")->IsIdentity());
}

}  // namespace
