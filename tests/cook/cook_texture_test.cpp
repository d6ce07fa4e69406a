// The whole-texture pipeline: level sizes of every shape, faces cooked apart, the order of
// renormalisation and swizzle, premultiplication.
#include "cook/cook_texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using cook::Rgba8Image;
using cook::Rgba8Surface;
using cook::TextureShape;

// Every byte, alpha included, comes from a Mersenne Twister seeded with seed, so the same seed
// always gives the same image. Rows are packed tight at w * 4 bytes, with no padding.
Rgba8Image Random(std::uint32_t w, std::uint32_t h, unsigned seed) {
  std::mt19937 rng(seed);
  Rgba8Image image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
  for (std::uint8_t& b : image.bytes) b = std::uint8_t(rng());
  return image;
}

struct Size3 {
  std::uint32_t w, h, d;
  bool operator==(const Size3&) const = default;
};

// gtest finds PrintTo by argument-dependent lookup, so a failing size comparison prints each level
// as WxHxD rather than raw bytes.
void PrintTo(const Size3& s, std::ostream* os) { *os << s.w << "x" << s.h << "x" << s.d; }

struct SizeCase {
  const char* name;
  TextureShape shape;
  Size3 source;
  cook::SizeRules rules;
  // This is the count put into CookOptions::levels. In these cases 0 gives the whole chain, and a
  // count longer than the chain gives just the chain (9 asked on 2 x 2 yields two levels).
  std::uint32_t levels;
  std::vector<Size3> expected;
};

class CookedLevelSizes : public testing::TestWithParam<SizeCase> {};

// Level n is max(1, floor(side / 2^n)) of level 0 after the size rules, down to 1 x 1 (x 1).
TEST_P(CookedLevelSizes, FollowTheChainRuleFromTheResolvedSize) {
  const SizeCase& c = GetParam();
  // The texture starts with no faces. A cube gets six and every other shape one, and each face
  // holds source.d slices of source.w x source.h.
  cook::Rgba8Texture texture{c.shape, {}};
  const std::size_t faces = c.shape == TextureShape::kCube ? 6 : 1;
  for (std::size_t f = 0; f < faces; ++f) {
    Rgba8Surface face;
    // The seed f * 7 + z gives every face and slice different content, so no level can match by
    // accident of identical inputs.
    for (std::uint32_t z = 0; z < c.source.d; ++z) face.push_back(Random(c.source.w, c.source.h, unsigned(f * 7 + z)));
    texture.faces.push_back(face);
  }
  cook::CookOptions options;
  options.size = c.rules;
  options.levels = c.levels;
  const cook::CookedTexture cooked = cook::CookTexture(texture, options);
  EXPECT_EQ(cooked.shape, c.shape);
  ASSERT_EQ(cooked.faces.size(), faces);
  for (const std::vector<Rgba8Surface>& face : cooked.faces) {
    std::vector<Size3> sizes;
    for (const Rgba8Surface& level : face) {
      // Every slice must be tightly packed: width * height * 4 bytes. The recorded size takes
      // width and height from slice 0 and reads depth as the number of slices.
      for (const Rgba8Image& slice : level) ASSERT_EQ(slice.bytes.size(), std::size_t(slice.width) * slice.height * 4);
      sizes.push_back({level[0].width, level[0].height, std::uint32_t(level.size())});
    }
    EXPECT_EQ(sizes, c.expected);
  }
}

// Each helper changes one field of a default SizeRules and leaves the other rules at their
// defaults.
cook::SizeRules MaxSize(std::uint32_t n) {
  cook::SizeRules rules;
  rules.maxSize = n;
  return rules;
}

cook::SizeRules Pow2Up() {
  cook::SizeRules rules;
  rules.pow2 = cook::Pow2Rounding::kUp;
  return rules;
}

// A zero in either side lets that side follow the aspect ratio, as the WidthGivenHeightFollows
// case shows: 9 x 6 asked for width 3 gives 3 x 2.
cook::SizeRules Resize(std::uint32_t w, std::uint32_t h) {
  cook::SizeRules rules;
  rules.resize = {w, h};
  return rules;
}

// Worked sizes: 5 x 3 halves to floor(2.5) x floor(1.5) = 2 x 1, then to 1 x 1. A cap of 48 on 96
// x 64 scales both sides by one half, giving 48 x 32. Power-of-two rounding up turns 5 x 3 into 8
// x 4. Volume depth halves with the sides (8, 4, 2, 1). A resize changes only width and height, so
// 4 x 4 x 2 becomes 2 x 2 x 2.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CookedLevelSizes,
    testing::Values(
        SizeCase{"OddAndNonSquare", TextureShape::kPlain, {5, 3, 1}, {}, 0, {{5, 3, 1}, {2, 1, 1}, {1, 1, 1}}},
        SizeCase{"OneColumn", TextureShape::kPlain, {1, 7, 1}, {}, 0, {{1, 7, 1}, {1, 3, 1}, {1, 1, 1}}},
        SizeCase{"TwoLevelsAsked", TextureShape::kPlain, {8, 2, 1}, {}, 2, {{8, 2, 1}, {4, 1, 1}}},
        SizeCase{"MoreLevelsThanTheChain", TextureShape::kPlain, {2, 2, 1}, {}, 9, {{2, 2, 1}, {1, 1, 1}}},
        SizeCase{"NoMips", TextureShape::kPlain, {6, 6, 1}, {}, 1, {{6, 6, 1}}},
        SizeCase{"PhotoCappedAt48",
                 TextureShape::kPlain,
                 {96, 64, 1},
                 MaxSize(48),
                 0,
                 {{48, 32, 1}, {24, 16, 1}, {12, 8, 1}, {6, 4, 1}, {3, 2, 1}, {1, 1, 1}}},
        SizeCase{"WidthGivenHeightFollows", TextureShape::kPlain, {9, 6, 1}, Resize(3, 0), 0, {{3, 2, 1}, {1, 1, 1}}},
        SizeCase{"RoundedUpToPowersOfTwo",
                 TextureShape::kPlain,
                 {5, 3, 1},
                 Pow2Up(),
                 0,
                 {{8, 4, 1}, {4, 2, 1}, {2, 1, 1}, {1, 1, 1}}},
        SizeCase{"Volume", TextureShape::kVolume, {4, 2, 3}, {}, 0, {{4, 2, 3}, {2, 1, 1}, {1, 1, 1}}},
        SizeCase{"DeepVolume", TextureShape::kVolume, {2, 1, 8}, {}, 0, {{2, 1, 8}, {1, 1, 4}, {1, 1, 2}, {1, 1, 1}}},
        SizeCase{
            "VolumeResizedKeepsItsDepth", TextureShape::kVolume, {4, 4, 2}, Resize(2, 2), 0, {{2, 2, 2}, {1, 1, 1}}},
        SizeCase{"CubeOfThreePixelFaces", TextureShape::kCube, {3, 3, 1}, {}, 0, {{3, 3, 1}, {1, 1, 1}}}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// Each face is cooked from its own image: a face of one colour stays that colour at every level,
// whatever its neighbours hold, resized or not.
TEST(CookTexture, CubeFacesNeverMix) {
  // Each face is a flat, opaque, 8 x 8 colour unique to it: red 40 * f, green 255 - 40 * f, blue
  // 99. For f = 5 that is (200, 55, 99).
  std::vector<Rgba8Image> faces;
  for (std::uint8_t f = 0; f < 6; ++f) {
    Rgba8Image face{8, 8, std::vector<std::uint8_t>(8 * 8 * 4)};
    for (std::size_t i = 0; i < face.bytes.size(); i += 4) {
      face.bytes[i] = std::uint8_t(40 * f), face.bytes[i + 1] = std::uint8_t(255 - 40 * f);
      face.bytes[i + 2] = 99, face.bytes[i + 3] = 255;
    }
    faces.push_back(face);
  }
  // The same check runs with the box kernel and with Lanczos3, which reaches several pixels out,
  // for both the resize and the mip steps.
  for (const cook::FilterKind kernel : {cook::FilterKind::kBox, cook::FilterKind::kLanczos3}) {
    cook::CookOptions options;
    options.mipFilter = options.resizeFilter = kernel;
    // Resizing 8 x 8 to 6 x 6 puts a resample step ahead of the mips, so the rule is checked on
    // the resize path and the mip path alike.
    options.size = Resize(6, 6);
    const cook::CookedTexture cooked = cook::CookTexture(cook::AssembleCube(faces), options);
    ASSERT_EQ(cooked.faces.size(), 6u);
    for (std::uint8_t f = 0; f < 6; ++f)
      for (const Rgba8Surface& level : cooked.faces[f])
        for (std::size_t i = 0; i < level[0].bytes.size(); i += 4)
          ASSERT_EQ((std::vector<int>{level[0].bytes[i], level[0].bytes[i + 1], level[0].bytes[i + 2]}),
                    (std::vector<int>{40 * f, 255 - 40 * f, 99}))
              << "face " << int(f);
  }
}

// Vectors are renormalised on the original channels, then the swizzle moves x into alpha: the
// swizzled levels are the plain levels rearranged, and the plain levels have unit length.
TEST(CookTexture, NormalMapsAreRenormalisedBeforeTheSwizzle) {
  // A random 13 x 10 image chains 13 x 10, 6 x 5, 3 x 2, 1 x 1: the four levels asserted below.
  cook::Rgba8Texture texture{TextureShape::kPlain, {{Random(13, 10, 5)}}};
  cook::CookOptions plain;
  // Linear space makes each byte b map straight to the component 2b / 255 - 1, which the length
  // check below relies on.
  plain.space = cook::ColorSpace::kLinear;
  plain.normalMap = true;
  cook::CookOptions swizzled = plain;
  swizzled.swizzle = *cook::ParseSwizzle("1g0r");
  const cook::CookedTexture a = cook::CookTexture(texture, plain), b = cook::CookTexture(texture, swizzled);
  ASSERT_EQ(a.faces[0].size(), 4u);
  ASSERT_EQ(b.faces[0].size(), a.faces[0].size());
  for (std::size_t n = 0; n < a.faces[0].size(); ++n) {
    const std::vector<std::uint8_t>& p = a.faces[0][n][0].bytes;
    const std::vector<std::uint8_t>& q = b.faces[0][n][0].bytes;
    ASSERT_EQ(p.size(), q.size());
    for (std::size_t i = 0; i < p.size(); i += 4) {
      // Against the plain level, the "1g0r" output must be constant 255 red, the same green, zero
      // blue and the plain red in alpha. This holds only if renormalisation happened before the
      // channels moved.
      EXPECT_EQ((std::vector<int>{q[i], q[i + 1], q[i + 2], q[i + 3]}), (std::vector<int>{255, p[i + 1], 0, p[i]}));
      // One byte step is 2 / 255, or about 1 / 127.5 in component terms, so the 1 / 127 tolerance
      // allows roughly one step of 8-bit rounding in the length.
      const auto v = [&](int c) { return 2.0 * p[i + c] / 255.0 - 1.0; };
      EXPECT_NEAR(std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2)), 1.0, 1.0 / 127) << "level " << n;
    }
  }
}

// Premultiplication multiplies every level's colour by its alpha, level 0 included (linear data:
// 200 x 128 / 255 = 100.4).
TEST(CookTexture, PremultipliesEveryLevel) {
  // A 2 x 2 image of identical (200, 100, 50, 128) pixels gives two levels, and level 1 averages
  // equal pixels, so both levels must hold the same bytes.
  Rgba8Image image{2, 2, {}};
  for (int i = 0; i < 4; ++i) image.bytes.insert(image.bytes.end(), {200, 100, 50, 128});
  cook::CookOptions options;
  options.space = cook::ColorSpace::kLinear;
  options.premultiply = true;
  const cook::CookedTexture cooked = cook::CookTexture({TextureShape::kPlain, {{image}}}, options);
  ASSERT_EQ(cooked.faces[0].size(), 2u);
  // Green 100 * 128 / 255 = 50.2 and blue 50 * 128 / 255 = 25.1 round to 50 and 25. Alpha stays
  // 128.
  for (const Rgba8Surface& level : cooked.faces[0])
    EXPECT_EQ((std::vector<std::uint8_t>(level[0].bytes.begin(), level[0].bytes.begin() + 4)),
              (std::vector<std::uint8_t>{100, 50, 25, 128}));
}

// ---- translucency, found while the levels are written ----

// Whether some pixel of some level has alpha below 255: the plain scan the cooked flag must equal.
bool ScanTranslucent(const cook::CookedTexture& cooked) {
  // Alpha is every fourth byte starting at index 3. The scan returns at the first alpha that is
  // not 255, in any slice of any level of any face.
  for (const std::vector<Rgba8Surface>& face : cooked.faces)
    for (const Rgba8Surface& level : face)
      for (const Rgba8Image& slice : level)
        for (std::size_t i = 3; i < slice.bytes.size(); i += 4)
          if (slice.bytes[i] != 255) return true;
  return false;
}

struct TranslucencyCase {
  const char* name;
  std::uint8_t lowestAlpha;  // of one pixel of each source image; the others are opaque
  std::uint8_t lowestRed;    // likewise for red
  TextureShape shape;
  const char* swizzle;
  bool premultiply, normalMap;
  std::uint32_t resizeTo;  // 0: the source's size
  bool translucent;
};

class CookedTranslucency : public testing::TestWithParam<TranslucencyCase> {};

TEST_P(CookedTranslucency, IsThatOfTheCookedLevels) {
  const TranslucencyCase& c = GetParam();
  // A volume gets three slices and a cube six faces, each a 16 x 16 random image.
  const std::uint32_t depth = c.shape == TextureShape::kVolume ? 3 : 1;
  const std::size_t faces = c.shape == TextureShape::kCube ? 6 : 1;
  cook::Rgba8Texture texture{c.shape, {}};
  for (std::size_t f = 0; f < faces; ++f) {
    Rgba8Surface face;
    for (std::uint32_t z = 0; z < depth; ++z) {
      Rgba8Image image = Random(16, 16, unsigned(f * 5 + z));
      // Red and alpha are forced to 255 everywhere. That way only the two planted bytes, red of
      // pixel 37 and alpha of pixel 90, can be low, in every slice of every face.
      for (std::size_t i = 0; i < image.bytes.size(); i += 4) image.bytes[i] = 255, image.bytes[i + 3] = 255;
      image.bytes[4 * 37] = c.lowestRed;
      image.bytes[4 * 90 + 3] = c.lowestAlpha;
      face.push_back(std::move(image));
    }
    texture.faces.push_back(std::move(face));
  }
  cook::CookOptions options;
  options.swizzle = *cook::ParseSwizzle(c.swizzle);
  options.premultiply = c.premultiply;
  options.normalMap = c.normalMap;
  // Normal maps are cooked in linear space here, as in the renormalisation test.
  if (c.normalMap) options.space = cook::ColorSpace::kLinear;
  if (c.resizeTo != 0) options.size.resize = {c.resizeTo, c.resizeTo};
  const cook::CookedTexture cooked = cook::CookTexture(texture, options);
  // The cooked flag is checked twice: once against a direct scan of the written levels and once
  // against the case's expected answer.
  EXPECT_EQ(cooked.translucent, ScanTranslucent(cooked));
  EXPECT_EQ(cooked.translucent, c.translucent);
}

// The expected answers follow the cooked levels, not the source. A lone 254 averaged into 4 x 4 is
// expected to come out opaque. An alpha of 0 is hidden when "rgb1" or "1g0r" replaces alpha. A red
// of 3 moved into alpha makes the texture translucent.
INSTANTIATE_TEST_SUITE_P(
    Cases, CookedTranslucency,
    testing::Values(
        TranslucencyCase{"Opaque", 255, 255, TextureShape::kPlain, "rgba", false, false, 0, false},
        TranslucencyCase{"OneClearPixel", 0, 255, TextureShape::kPlain, "rgba", false, false, 0, true},
        TranslucencyCase{"OneAlmostOpaquePixel", 254, 255, TextureShape::kPlain, "rgba", false, false, 0, true},
        TranslucencyCase{"AlmostOpaqueResizedAway", 254, 255, TextureShape::kPlain, "rgba", false, false, 4, false},
        TranslucencyCase{"OpaqueAlphaSwizzledIn", 0, 255, TextureShape::kPlain, "rgb1", false, false, 0, false},
        TranslucencyCase{"ClearAlphaSwizzledIn", 255, 255, TextureShape::kPlain, "rgb0", false, false, 0, true},
        TranslucencyCase{"RedSwizzledIntoAlpha", 255, 3, TextureShape::kPlain, "1g0r", false, false, 0, true},
        TranslucencyCase{"OpaqueRedSwizzledIntoAlpha", 0, 255, TextureShape::kPlain, "1g0r", false, false, 0, false},
        TranslucencyCase{"Premultiplied", 0, 255, TextureShape::kPlain, "rgba", true, false, 0, true},
        TranslucencyCase{"NormalMap", 255, 255, TextureShape::kPlain, "rgba", false, true, 0, false},
        TranslucencyCase{"Volume", 0, 255, TextureShape::kVolume, "rgba", false, false, 0, true},
        TranslucencyCase{"OpaqueCube", 255, 255, TextureShape::kCube, "rgba", false, false, 0, false}),
    [](const testing::TestParamInfo<TranslucencyCase>& info) { return std::string(info.param.name); });

}  // namespace
