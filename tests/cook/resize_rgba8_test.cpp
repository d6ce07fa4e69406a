/*
 * Checks ResizeRgba8 byte for byte against the long way round. That path decodes each 8-bit slice
 * with ImageFromRgba8Image, runs FilterSurface with the same SurfaceFilter, and encodes the result
 * with Rgba8ImageFromImage. The cases cover reduction and enlargement, sRGB and linear space,
 * opaque inputs, a normal map and a four-slice volume. A separate test requires CookError for bad
 * target sizes, a wrong byte count and an empty surface.
 */
#include "cook/resize_rgba8.h"

#include <gtest/gtest.h>

#include <random>

#include "cook/cook_error.h"

namespace {

using cook::ColorSpace;
using cook::FilterKind;
using cook::Rgba8Image;
using cook::Rgba8Surface;

Rgba8Image RandomRgba8(std::uint32_t w, std::uint32_t h, int seed, bool opaque) {
  std::mt19937 rng(seed);
  Rgba8Image image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
  for (std::size_t i = 0; i < image.bytes.size(); ++i)
    image.bytes[i] = i % 4 == 3 && (opaque || (i / 4) % 3 == 0) ? 255 : i % 4 == 3 && (i / 4) % 3 == 1 ? 0 : rng();
  return image;
}

struct ResizeCase {
  const char* name;
  std::uint32_t width, height, depth;
  cook::Size3 size;
  bool opaque, normalMap;
  FilterKind filter;
  ColorSpace space;
};

class ResizeRgba8 : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeRgba8, EqualsTheEncodedFloatFilterByteForByte) {
  const ResizeCase& c = GetParam();
  Rgba8Surface source;
  cook::Surface decoded;
  for (std::uint32_t z = 0; z < c.depth; ++z) {
    // The seed differs per slice, so the slices of a volume differ.
    source.push_back(RandomRgba8(c.width, c.height, int(z) + 8, c.opaque));
    decoded.push_back(cook::ImageFromRgba8Image(source.back(), c.space));
  }
  cook::SurfaceFilter filter;
  // Two threads, with Y wrapping while X and Z clamp.
  filter.resample = {c.filter, cook::Addressing::kClamp, cook::Addressing::kWrap, cook::Addressing::kClamp, 2};
  filter.normalMap = c.normalMap;
  const Rgba8Surface resized = cook::ResizeRgba8(source, c.space, c.size, filter);
  const cook::Surface expected = cook::FilterSurface(decoded, c.size.width, c.size.height, c.size.depth, filter);
  ASSERT_EQ(resized.size(), expected.size());
  for (std::size_t z = 0; z < resized.size(); ++z) {
    const Rgba8Image encoded = cook::Rgba8ImageFromImage(expected[z], c.space);
    EXPECT_EQ(resized[z].width, c.size.width);
    EXPECT_EQ(resized[z].height, c.size.height);
    EXPECT_EQ(resized[z].bytes, encoded.bytes) << "slice " << z;
  }
}

// The volume case reduces 12 x 9 x 4 to 6 x 9 x 3. The normal-map case shrinks the width while
// stretching 30 rows to 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeRgba8,
    ::testing::Values(
        ResizeCase{"down_srgb", 50, 31, 1, {20, 13, 1}, false, false, FilterKind::kLanczos3, ColorSpace::kSrgb},
        ResizeCase{"up_linear", 7, 5, 1, {29, 11, 1}, false, false, FilterKind::kTent, ColorSpace::kLinear},
        ResizeCase{"opaque_box", 64, 64, 1, {48, 48, 1}, true, false, FilterKind::kBox, ColorSpace::kSrgb},
        ResizeCase{"normal_map", 30, 30, 1, {17, 40, 1}, true, true, FilterKind::kLanczos3, ColorSpace::kLinear},
        ResizeCase{"volume", 12, 9, 4, {6, 9, 3}, false, false, FilterKind::kBox, ColorSpace::kSrgb}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResizeRgba8Errors, RefusesBadSizesAndByteCounts) {
  Rgba8Image image = RandomRgba8(4, 4, 1, true);
  EXPECT_THROW(cook::ResizeRgba8({image}, ColorSpace::kSrgb, {0, 2, 1}, {}), cook::CookError);
  EXPECT_THROW(cook::ResizeRgba8({image}, ColorSpace::kSrgb, {cook::kMaxSide + 1, 2, 1}, {}), cook::CookError);
  // One extra byte makes the byte count disagree with 4 x 4 x 4.
  image.bytes.push_back(0);
  EXPECT_THROW(cook::ResizeRgba8({image}, ColorSpace::kSrgb, {2, 2, 1}, {}), cook::CookError);
  // An empty surface has no slices to resize.
  EXPECT_THROW(cook::ResizeRgba8({}, ColorSpace::kSrgb, {2, 2, 1}, {}), cook::CookError);
}

}  // namespace
