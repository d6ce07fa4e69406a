// The float pipeline of HDR sources: colour keeps values above 1 (and the kernels' negative lobes)
// through resizing and mips, alpha stays clamped to 0..1, alpha weighting keeps transparent HDR
// colour from bleeding, exposure scales colour before anything else, every shape is cooked.
#include "cook/cook_float_texture.h"

#include "cook/cook_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using cook::Image;
using cook::TextureShape;

// An image of the given RGBA pixels, row by row.
Image From(std::uint32_t width, std::uint32_t height, const std::vector<float>& rgba) {
  Image image(width, height);
  std::copy(rgba.begin(), rgba.end(), image.Data());
  return image;
}

std::vector<float> Pixels(const Image& image) { return {image.Data(), image.Data() + image.FloatCount()}; }

cook::CookedFloatTexture Cook(Image image, const cook::CookOptions& options) {
  cook::FloatTexture texture{TextureShape::kPlain, {}};
  texture.faces.push_back({std::move(image)});
  return cook::CookFloatTexture(std::move(texture), options);
}

TEST(CookFloatTexture, BoxMipsAverageValuesAboveOne) {
  const Image source = From(2, 2, {100, 10, 4, 1, 0, 10, 4, 1, 0, 10, 4, 1, 0, 10, 4, 1});
  const cook::CookedFloatTexture cooked = Cook(source, {});
  ASSERT_EQ(cooked.faces[0].size(), 2u);
  EXPECT_EQ(Pixels(cooked.faces[0][0][0]), Pixels(source));
  EXPECT_EQ(Pixels(cooked.faces[0][1][0]), (std::vector<float>{25, 10, 4, 1}));
  EXPECT_FALSE(cooked.translucent);
}

// A bright texel through Lanczos: the peak stays far above 1, the lobes beside it go below 0, and
// alpha (1 everywhere) stays within 0..1, the lobes' overshoot clamped.
TEST(CookFloatTexture, ResizingKeepsTheColourRangeAndClampsAlpha) {
  std::vector<float> rgba;
  for (int x = 0; x < 8; ++x) rgba.insert(rgba.end(), {x == 3 ? 1000.0f : 0.0f, 0.5f, 0.5f, 1.0f});
  cook::CookOptions options;
  options.size.resize = {4, 1};
  options.resizeFilter = cook::FilterKind::kLanczos3;
  options.levels = 1;
  const std::vector<float> out = Pixels(Cook(From(8, 1, rgba), options).faces[0][0][0]);
  float highest = 0, lowest = 0;
  for (std::size_t i = 0; i < out.size(); i += 4) {
    highest = std::max(highest, out[i]);
    lowest = std::min(lowest, out[i]);
    EXPECT_LE(out[i + 3], 1.0f) << i / 4;
    EXPECT_NEAR(out[i + 3], 1.0f, 1e-6f) << i / 4;
  }
  EXPECT_GT(highest, 100.0f);
  EXPECT_LT(lowest, 0.0f);
}

// Transparent texels lend no colour: the level below shows the opaque texel's 2, not 1000's share.
TEST(CookFloatTexture, AlphaWeightingKeepsTransparentHdrColourOut) {
  const cook::CookedFloatTexture cooked = Cook(From(2, 1, {1000, 1000, 1000, 0, 2, 2, 2, 1}), {});
  EXPECT_EQ(Pixels(cooked.faces[0][1][0]), (std::vector<float>{2, 2, 2, 0.5f}));
  EXPECT_TRUE(cooked.translucent);
}

// Two stops: colour times 4 before the mips are made from it; alpha as it was.
TEST(CookFloatTexture, ExposureScalesColourFirst) {
  cook::CookOptions options;
  options.exposure = 2.0f;
  const cook::CookedFloatTexture cooked = Cook(From(2, 1, {1, 0.5f, 3, 0.25f, 3, 0.5f, 1, 0.25f}), options);
  EXPECT_EQ(Pixels(cooked.faces[0][0][0]), (std::vector<float>{4, 2, 12, 0.25f, 12, 2, 4, 0.25f}));
  EXPECT_EQ(Pixels(cooked.faces[0][1][0]), (std::vector<float>{8, 2, 8, 0.25f}));
}

struct ShapeCase {
  const char* name;
  TextureShape shape;
  std::size_t faces, slices;
  std::vector<std::size_t> levelSlices;  // slices of each level of each face
};

class CookFloatShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(CookFloatShapes, CookEveryFaceAndSlice) {
  const ShapeCase& c = GetParam();
  cook::FloatTexture texture{c.shape, {}};
  for (std::size_t f = 0; f < c.faces; ++f) {
    cook::Surface face;
    for (std::size_t z = 0; z < c.slices; ++z) {
      Image slice(4, 4);
      std::fill(slice.Data(), slice.Data() + slice.FloatCount(), 64.0f * static_cast<float>(f * 8 + z + 1));
      face.push_back(std::move(slice));
    }
    texture.faces.push_back(std::move(face));
  }
  const cook::CookedFloatTexture cooked = cook::CookFloatTexture(texture, {});
  ASSERT_EQ(cooked.faces.size(), c.faces);
  for (std::size_t f = 0; f < c.faces; ++f) {
    ASSERT_EQ(cooked.faces[f].size(), c.levelSlices.size());
    for (std::size_t n = 0; n < c.levelSlices.size(); ++n) {
      ASSERT_EQ(cooked.faces[f][n].size(), c.levelSlices[n]);
      // Each face is uniform, so level 0 keeps the face's value (its first slice's for a volume),
      // and every level's alpha is the source's 64 clamped to 1.
      const Image& slice = cooked.faces[f][n][0];
      const float value = 64.0f * static_cast<float>(f * 8 + 1);
      if (n == 0) {
        EXPECT_EQ(slice.Data()[0], value);
      }
      EXPECT_EQ(slice.Data()[3], 1.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CookFloatShapes,
                         testing::Values(ShapeCase{"Plain", TextureShape::kPlain, 1, 1, {1, 1, 1}},
                                         ShapeCase{"Cube", TextureShape::kCube, 6, 1, {1, 1, 1}},
                                         ShapeCase{"Volume", TextureShape::kVolume, 1, 4, {4, 2, 1}}),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(CookFloatTexture, RefusesAMalformedTexture) {
  cook::FloatTexture texture{TextureShape::kCube, {}};
  texture.faces.push_back({Image(4, 4)});
  EXPECT_THROW(cook::CookFloatTexture(texture, {}), cook::CookError);
}

}  // namespace
