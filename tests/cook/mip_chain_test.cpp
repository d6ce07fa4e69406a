/*
 * The float mip chain is tested. FullChainLevels and LevelSize must follow floor-halving tables
 * down to 1 x 1 x 1, and BuildMipChain must build at those sizes and honour the level count.
 * Filtering must average a checker in linear light for each kernel and space. Box reduction on odd
 * sizes must weight partial pixels. Volumes must reduce their depth, Lanczos ringing must be
 * clamped to [0, 1] on every level, and results must be bit-identical for any thread count. Empty
 * or mismatched surfaces and out-of-range coverage references must throw CookError.
 */
#include "cook/mip_chain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "cook/cook_error.h"
#include "cook/rgba8.h"

namespace {

using cook::ColorSpace;
using cook::FilterKind;
using cook::Image;
using cook::Size3;
using cook::Surface;

struct LevelCase {
  Size3 size;
  std::vector<Size3> levels;
};

class LevelSizes : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelSizes, HalveWithFloorDownToOnePixel) {
  const LevelCase& c = GetParam();
  ASSERT_EQ(cook::FullChainLevels(c.size), c.levels.size());
  for (std::uint32_t n = 0; n < c.levels.size(); ++n) EXPECT_EQ(cook::LevelSize(c.size, n), c.levels[n]) << n;
  // Asking 40 levels past the end must still give 1 x 1 x 1, so LevelSize clamps rather than
  // running out.
  EXPECT_EQ(cook::LevelSize(c.size, std::uint32_t(c.levels.size()) + 40), (Size3{1, 1, 1}));
}

TEST_P(LevelSizes, BuildTheChainAtThoseSizes) {
  const LevelCase& c = GetParam();
  // Cases above 2^20 texels are checked for sizes only. A built level's depth is its number of
  // slices.
  if (std::uint64_t(c.size.width) * c.size.height * c.size.depth > 1u << 20) GTEST_SKIP() << "sizes only";
  Surface level0(c.size.depth, Image(c.size.width, c.size.height));
  const std::vector<Surface> chain = cook::BuildMipChain(level0, {});
  ASSERT_EQ(chain.size(), c.levels.size());
  for (std::size_t n = 0; n < chain.size(); ++n) {
    ASSERT_EQ(chain[n].size(), c.levels[n].depth) << n;
    EXPECT_EQ(chain[n][0].Width(), c.levels[n].width) << n;
    EXPECT_EQ(chain[n][0].Height(), c.levels[n].height) << n;
  }
}

// For 1000 x 600, level 4 is floor(62.5) x floor(37.5) = 62 x 37, and level 5 is 31 x floor(18.75)
// = 31 x 18. Ten levels are needed because 2^9 = 512 <= 1000. Depth halves too: 6 x 6 x 3 goes to
// 3 x 3 x 1.
INSTANTIATE_TEST_SUITE_P(Sizes, LevelSizes,
                         ::testing::Values(LevelCase{{1, 1, 1}, {{1, 1, 1}}},
                                           LevelCase{{5, 3, 1}, {{5, 3, 1}, {2, 1, 1}, {1, 1, 1}}},
                                           LevelCase{{7, 1, 1}, {{7, 1, 1}, {3, 1, 1}, {1, 1, 1}}},
                                           LevelCase{{8, 2, 1}, {{8, 2, 1}, {4, 1, 1}, {2, 1, 1}, {1, 1, 1}}},
                                           LevelCase{{1, 9, 1}, {{1, 9, 1}, {1, 4, 1}, {1, 2, 1}, {1, 1, 1}}},
                                           LevelCase{{6, 6, 3}, {{6, 6, 3}, {3, 3, 1}, {1, 1, 1}}},
                                           LevelCase{{2, 2, 9}, {{2, 2, 9}, {1, 1, 4}, {1, 1, 2}, {1, 1, 1}}},
                                           LevelCase{{1000, 600, 1},
                                                     {{1000, 600, 1},
                                                      {500, 300, 1},
                                                      {250, 150, 1},
                                                      {125, 75, 1},
                                                      {62, 37, 1},
                                                      {31, 18, 1},
                                                      {15, 9, 1},
                                                      {7, 4, 1},
                                                      {3, 2, 1},
                                                      {1, 1, 1}}}));

// 65536 = 2^16 gives 17 levels. The height of 3 reaches 1 at level 1 and stays there while the
// width keeps halving.
TEST(LevelSizes, TheLongestSideSetsTheChain) {
  EXPECT_EQ(cook::FullChainLevels({65536, 3, 1}), 17u);
  EXPECT_EQ(cook::LevelSize({65536, 3, 1}, 16), (Size3{1, 1, 1}));
  EXPECT_EQ(cook::LevelSize({65536, 3, 1}, 1), (Size3{32768, 1, 1}));
}

TEST(MipChain, LevelCountFollowsTheOption) {
  const Surface level0{Image(16, 4)};
  // 16 x 4 has a full chain of five levels (16, 8, 4, 2, 1). Asking 0 gives all five, and any
  // count above five is cut to five.
  for (auto [asked, got] : {std::pair{0u, 5u}, {1u, 1u}, {3u, 3u}, {5u, 5u}, {99u, 5u}}) {
    cook::MipOptions options;
    options.levels = asked;
    EXPECT_EQ(cook::BuildMipChain(level0, options).size(), got) << asked;
  }
}

// 8-bit RGBA of a one-pixel black-and-white checker, opaque.
std::vector<std::uint8_t> Checker(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &bytes[(std::size_t(y) * w + x) * 4];
      p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
      p[3] = 255;
    }
  return bytes;
}

struct CheckerCase {
  FilterKind filter;
  cook::Addressing addressing;
  ColorSpace space;
  std::uint8_t low, high;  // each level-1 channel is one of these
};

class CheckerLevelOne : public ::testing::TestWithParam<CheckerCase> {};

// Half the pixels at 1 and half at 0 average to 0.5 in linear light: 187.5 on the sRGB curve, 127.5
// in linear bytes. Filtering the sRGB bytes themselves would give 127 or 128 in sRGB mode too.
TEST_P(CheckerLevelOne, IsMidGreyOfItsColourSpace) {
  const CheckerCase& c = GetParam();
  const std::vector<std::uint8_t> bytes = Checker(16, 8);
  cook::MipOptions options;
  // The same addressing is used on both axes; the other resample fields keep their defaults.
  options.filter.resample = {c.filter, c.addressing, c.addressing};
  options.levels = 3;
  // The source row stride is 64 bytes, which is 16 pixels * 4, with no padding.
  const auto chain = cook::BuildMipChain({cook::ImageFromRgba8(bytes.data(), 16, 8, 64, c.space)}, options);
  for (std::size_t level = 1; level < chain.size(); ++level) {
    const Image& image = chain[level][0];
    std::vector<std::uint8_t> out(image.FloatCount());
    cook::ImageToRgba8(image, c.space, out.data(), image.Width() * 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (i % 4 == 3) {
        ASSERT_EQ(out[i], 255) << i;
        continue;
      }
      ASSERT_TRUE(out[i] == c.low || out[i] == c.high) << "level " << level << " byte " << i << " = " << int(out[i]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Filters, CheckerLevelOne,
    ::testing::Values(CheckerCase{FilterKind::kBox, cook::Addressing::kClamp, ColorSpace::kSrgb, 187, 188},
                      CheckerCase{FilterKind::kBox, cook::Addressing::kClamp, ColorSpace::kLinear, 127, 128},
                      CheckerCase{FilterKind::kTent, cook::Addressing::kWrap, ColorSpace::kSrgb, 187, 188},
                      CheckerCase{FilterKind::kTent, cook::Addressing::kWrap, ColorSpace::kLinear, 127, 128},
                      CheckerCase{FilterKind::kLanczos3, cook::Addressing::kWrap, ColorSpace::kSrgb, 187, 188},
                      CheckerCase{FilterKind::kLanczos3, cook::Addressing::kWrap, ColorSpace::kLinear, 127, 128}));

TEST(MipChain, BoxCascadeOnOddSizesUsesEveryPixel) {
  // 3 x 1 -> 1 x 1 averages all three; 5 x 1 -> 2 x 1 -> 1 x 1 weights the middle half to each side.
  Image row(5, 1);
  const float values[] = {0.1f, 0.2f, 0.4f, 0.8f, 1.0f};
  for (int x = 0; x < 5; ++x) row.Pixel(x, 0)[0] = values[x], row.Pixel(x, 0)[3] = 1.0f;
  const auto chain = cook::BuildMipChain({row}, {});
  ASSERT_EQ(chain.size(), 3u);
  // Halving 5 pixels means each output covers 2.5 inputs. The left one takes pixels 0 and 1 whole
  // plus half of pixel 2 (0.2 of its 0.4); the right one takes the other half plus pixels 3 and 4.
  // Dividing by 2.5 gives 0.2 and 0.8.
  const double left = (0.1 + 0.2 + 0.2) / 2.5, right = (0.2 + 0.8 + 1.0) / 2.5;
  EXPECT_NEAR(chain[1][0].Pixel(0, 0)[0], left, 1e-7);
  EXPECT_NEAR(chain[1][0].Pixel(1, 0)[0], right, 1e-7);
  EXPECT_NEAR(chain[2][0].Pixel(0, 0)[0], (left + right) / 2, 1e-7);
}

TEST(MipChain, VolumesReduceTheirDepthToo) {
  // Constant slices 0.1, 0.2, 0.3, 0.4: level 1 pairs them, level 2 averages all.
  Surface volume;
  for (int z = 0; z < 4; ++z) {
    Image slice(4, 4);
    for (std::size_t i = 0; i < slice.FloatCount(); ++i) slice.Data()[i] = i % 4 == 3 ? 1.0f : 0.1f * float(z + 1);
    volume.push_back(slice);
  }
  const auto chain = cook::BuildMipChain(volume, {});
  ASSERT_EQ(chain.size(), 3u);
  ASSERT_EQ(chain[1].size(), 2u);
  // The slices are constant, so any pixel and any colour channel can stand for the slice: (0.1 +
  // 0.2) / 2 = 0.15 and (0.3 + 0.4) / 2 = 0.35.
  EXPECT_NEAR(chain[1][0].Pixel(1, 1)[2], 0.15f, 1e-7);
  EXPECT_NEAR(chain[1][1].Pixel(0, 1)[0], 0.35f, 1e-7);
  ASSERT_EQ(chain[2].size(), 1u);
  EXPECT_NEAR(chain[2][0].Pixel(0, 0)[1], 0.25f, 1e-7);
}

TEST(MipChain, WindowedKernelRingingIsClampedBeforeTheNextLevel) {
  // A single bright line: Lanczos lobes go below 0 and above 1 next to it.
  Image line(32, 32);
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) {
      float* p = line.Pixel(x, y);
      p[0] = p[1] = p[2] = (x == 15 || x == 16) ? 1.0f : 0.0f;
      p[3] = 1.0f;
    }
  cook::MipOptions options;
  options.filter.resample.filter = FilterKind::kLanczos3;
  // Every float of every level, alpha included, must lie in [0, 1]. Values outside would feed the
  // next level's filter.
  for (const Surface& level : cook::BuildMipChain({line}, options))
    for (std::size_t i = 0; i < level[0].FloatCount(); ++i) {
      ASSERT_GE(level[0].Data()[i], 0.0f);
      ASSERT_LE(level[0].Data()[i], 1.0f);
    }
}

TEST(MipChain, ThreadCountDoesNotChangeABit) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Image image(300, 211);
  for (std::size_t i = 0; i < image.FloatCount(); ++i) image.Data()[i] = unit(rng);
  for (FilterKind filter : {FilterKind::kBox, FilterKind::kLanczos3}) {
    cook::MipOptions one, many;
    one.filter.resample = {filter, cook::Addressing::kWrap, cook::Addressing::kWrap, cook::Addressing::kClamp, 1};
    many = one;
    many.filter.resample.threads = 3;
    // The two builds differ only in thread count, one against three. memcmp demands bit-identical
    // floats, so even a change in summation order would fail.
    const auto a = cook::BuildMipChain({image}, one), b = cook::BuildMipChain({image}, many);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t n = 0; n < a.size(); ++n)
      EXPECT_EQ(std::memcmp(a[n][0].Data(), b[n][0].Data(), a[n][0].FloatCount() * sizeof(float)), 0) << n;
  }
}

TEST(MipChain, RefusesBadSurfacesAndOptions) {
  EXPECT_THROW(cook::BuildMipChain({}, {}), cook::CookError);
  EXPECT_THROW(cook::BuildMipChain({Image(4, 4), Image(4, 2)}, {}), cook::CookError);
  EXPECT_THROW(cook::BuildMipChain({Image(4, 4), Image()}, {}), cook::CookError);
  // Each of 0, -0.5, 1.5 and NaN as the coverage reference must throw, while a valid 4 x 4 surface
  // is used so that only the option is at fault.
  for (float reference : {0.0f, -0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
    cook::MipOptions options;
    options.coverageReference = reference;
    EXPECT_THROW(cook::BuildMipChain({Image(4, 4)}, options), cook::CookError) << reference;
  }
}

}  // namespace
