/*
 * BuildMipChainRgba8 is checked against a reference route. The reference decodes each 8-bit slice
 * to floats with ImageFromRgba8Image, builds the float chain with BuildMipChain and encodes every
 * level back with Rgba8ImageFromImage. The two results must match byte for byte across filters,
 * colour spaces, premultiplication, coverage, normal maps, level counts and volumes. The output
 * vector is passed in full of stale data and then reused. Separate tests check that level 0 comes
 * back unchanged under default options and that malformed input or options throw CookError.
 */
#include "cook/mip_chain_rgba8.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cook/cook_error.h"

namespace {

using cook::ColorSpace;
using cook::FilterKind;
using cook::Rgba8Image;
using cook::Rgba8Surface;

// Random pixels with an alpha pattern of opaque, transparent and partial areas.
Rgba8Image RandomRgba8(std::uint32_t w, std::uint32_t h, int seed, bool opaque) {
  std::mt19937 rng(seed);
  Rgba8Image image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &image.bytes[(std::size_t(y) * w + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(rng());
      // Alpha falls into diagonal bands from (x / 5 + y / 4) % 3: band 0 is transparent, band 1
      // opaque and band 2 random. An opaque image is 255 throughout.
      const int zone = (x / 5 + y / 4) % 3;
      p[3] = opaque ? 255 : zone == 0 ? 0 : zone == 1 ? 255 : std::uint8_t(rng());
    }
  return image;
}

// The float chain of the decoded surface, encoded: what the 8-bit chain must equal byte for byte.
std::vector<Rgba8Surface> ThroughFloats(const Rgba8Surface& level0, ColorSpace space, const cook::MipOptions& options) {
  cook::Surface decoded;
  for (const Rgba8Image& s : level0) decoded.push_back(cook::ImageFromRgba8Image(s, space));
  std::vector<Rgba8Surface> out;
  for (const cook::Surface& level : cook::BuildMipChain(decoded, options)) {
    Rgba8Surface encoded;
    for (const cook::Image& slice : level) encoded.push_back(cook::Rgba8ImageFromImage(slice, space));
    out.push_back(std::move(encoded));
  }
  return out;
}

struct ChainCase {
  const char* name;
  std::uint32_t width, height, depth;
  bool opaque;
  ColorSpace space;
  FilterKind filter;
  bool premultiply, normalMap, coverage;
  std::uint32_t levels;
};

class Rgba8Chain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(Rgba8Chain, EqualsTheEncodedFloatChainByteForByte) {
  const ChainCase& c = GetParam();
  Rgba8Surface level0;
  for (std::uint32_t z = 0; z < c.depth; ++z) level0.push_back(RandomRgba8(c.width, c.height, int(z) + 3, c.opaque));
  cook::MipOptions options;
  // The first addressing mode wraps and the other two clamp, so edge handling differs between
  // axes.
  options.filter.resample = {c.filter, cook::Addressing::kWrap, cook::Addressing::kClamp, cook::Addressing::kClamp, 2};
  options.filter.normalMap = c.normalMap;
  options.premultiply = c.premultiply;
  // The coverage reference of 0.6 is set only for coverage cases.
  if (c.coverage) options.coverageReference = 0.6f;
  options.levels = c.levels;
  const std::vector<Rgba8Surface> expected = ThroughFloats(level0, c.space, options);
  // Twice into the same vector: reused buffers (first larger, then exact) give the same bytes.
  std::vector<Rgba8Surface> levels(20, Rgba8Surface(3, Rgba8Image{1, 1, std::vector<std::uint8_t>(999, 7)}));
  for (int pass = 0; pass < 2; ++pass) {
    cook::BuildMipChainRgba8(level0, c.space, options, levels);
    ASSERT_EQ(levels.size(), expected.size());
    for (std::size_t n = 0; n < levels.size(); ++n) {
      ASSERT_EQ(levels[n].size(), expected[n].size()) << n;
      for (std::size_t z = 0; z < levels[n].size(); ++z) {
        EXPECT_EQ(levels[n][z].width, expected[n][z].width) << n;
        EXPECT_EQ(levels[n][z].height, expected[n][z].height) << n;
        ASSERT_EQ(levels[n][z].bytes, expected[n][z].bytes) << "pass " << pass << " level " << n << " slice " << z;
      }
    }
  }
}

// The cases reach the edges of the chain: a single 1 x 9 column, a 1 x 1 image that gives one
// level, a three-level cap on 50 x 50, level 0 alone with premultiplication, and a volume five
// slices deep.
INSTANTIATE_TEST_SUITE_P(
    Options, Rgba8Chain,
    ::testing::Values(
        ChainCase{"box_srgb", 37, 22, 1, false, ColorSpace::kSrgb, FilterKind::kBox, false, false, false, 0},
        ChainCase{"box_srgb_opaque", 16, 16, 1, true, ColorSpace::kSrgb, FilterKind::kBox, false, false, false, 0},
        ChainCase{"tent_linear", 1, 9, 1, false, ColorSpace::kLinear, FilterKind::kTent, false, false, false, 0},
        ChainCase{"lanczos_srgb", 40, 13, 1, false, ColorSpace::kSrgb, FilterKind::kLanczos3, false, false, false, 0},
        ChainCase{"premultiplied", 21, 30, 1, false, ColorSpace::kSrgb, FilterKind::kBox, true, false, false, 0},
        ChainCase{"coverage", 64, 48, 1, false, ColorSpace::kSrgb, FilterKind::kTent, false, false, true, 0},
        ChainCase{"coverage_premultiplied", 33, 33, 1, false, ColorSpace::kLinear, FilterKind::kLanczos3, true, false,
                  true, 0},
        ChainCase{"normal_map", 24, 17, 1, true, ColorSpace::kLinear, FilterKind::kLanczos3, false, true, false, 0},
        ChainCase{"three_levels", 50, 50, 1, false, ColorSpace::kSrgb, FilterKind::kBox, false, false, false, 3},
        ChainCase{"level_zero_only", 5, 5, 1, false, ColorSpace::kSrgb, FilterKind::kBox, true, false, false, 1},
        ChainCase{"one_pixel", 1, 1, 1, false, ColorSpace::kSrgb, FilterKind::kLanczos3, false, false, false, 0},
        ChainCase{"volume", 8, 6, 5, false, ColorSpace::kSrgb, FilterKind::kBox, false, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With default options, 13 x 7 chains to 6 x 3, 3 x 1 and 1 x 1. Level 0 must come back
// byte-identical, transparent pixels and sRGB colour included.
TEST(Rgba8Chain, LevelZeroIsTheInputWhenNothingChangesIt) {
  const Rgba8Surface level0{RandomRgba8(13, 7, 1, false)};
  std::vector<Rgba8Surface> levels;
  cook::BuildMipChainRgba8(level0, ColorSpace::kSrgb, {}, levels);
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_EQ(levels[0][0].bytes, level0[0].bytes);
}

// A 4 x 4 image one byte short, an empty image, an empty surface and a coverage reference of 2
// must each throw CookError.
TEST(Rgba8Chain, RefusesMismatchedBytesAndBadOptions) {
  std::vector<Rgba8Surface> levels;
  Rgba8Image shortImage = RandomRgba8(4, 4, 1, true);
  shortImage.bytes.pop_back();
  EXPECT_THROW(cook::BuildMipChainRgba8({shortImage}, ColorSpace::kSrgb, {}, levels), cook::CookError);
  EXPECT_THROW(cook::BuildMipChainRgba8({Rgba8Image{}}, ColorSpace::kSrgb, {}, levels), cook::CookError);
  EXPECT_THROW(cook::BuildMipChainRgba8({}, ColorSpace::kSrgb, {}, levels), cook::CookError);
  cook::MipOptions options;
  options.coverageReference = 2.0f;
  EXPECT_THROW(cook::BuildMipChainRgba8({RandomRgba8(4, 4, 1, true)}, ColorSpace::kSrgb, options, levels),
               cook::CookError);
}

}  // namespace
