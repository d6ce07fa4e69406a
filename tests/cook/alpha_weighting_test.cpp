/*
 * Checks alpha weighting in resampling and mip building. Tests build small float RGBA images with
 * SetPixel, run BuildMipChain or ResampleAlphaWeighted, and inspect the resulting levels, indexed
 * as chain[level][slice]. They check that colour under zero alpha never leaks into opaque
 * neighbours, that colour is averaged by alpha with the plain average standing in where every tap
 * is transparent, that premultiply scales only the output, and that the fused resampler matches a
 * plain premultiply, resample and divide form bit for bit.
 */
#include "cook/alpha_weighting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "cook/mip_chain.h"
#include "cook/rgba8.h"
#include "reference_resample.h"

namespace {

using cook::FilterKind;
using cook::Image;
using cook::Surface;

// Pixel returns four consecutive floats in RGBA order, the layout every loop here relies on when
// it steps through Data() by 4.
void SetPixel(Image& image, std::uint32_t x, std::uint32_t y, float r, float g, float b, float a) {
  float* p = image.Pixel(x, y);
  p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

// Opaque red with one transparent green pixel in the middle.
Image RedWithHiddenGreen() {
  Image image(7, 6);
  for (std::uint32_t y = 0; y < 6; ++y)
    for (std::uint32_t x = 0; x < 7; ++x) SetPixel(image, x, y, 1.0f, 0.0f, 0.0f, 1.0f);
  // Alpha 0 gives this pixel's green a weight of zero once colour is weighted by alpha.
  SetPixel(image, 3, 2, 0.0f, 1.0f, 0.0f, 0.0f);
  return image;
}

class TransparentColour : public ::testing::TestWithParam<FilterKind> {};

// Every level from 1 on must be pure red, even under Lanczos's lobes. Each visible colour is 1, 0,
// 0 and the green tap's weight is scaled by its alpha of 0, so dividing by the weighted alpha
// gives exactly 1 for red and 0 for green. Level 0 is skipped because it holds the green pixel
// itself.
TEST_P(TransparentColour, NeverReachesOpaqueNeighboursMips) {
  cook::MipOptions options;
  options.filter.resample.filter = GetParam();
  const auto chain = cook::BuildMipChain({RedWithHiddenGreen()}, options);
  for (std::size_t level = 1; level < chain.size(); ++level) {
    const Image& image = chain[level][0];
    // Four bytes per pixel match the four floats per pixel, so FloatCount is the byte count of the
    // 8-bit copy.
    std::vector<std::uint8_t> bytes(image.FloatCount());
    cook::ImageToRgba8(image, cook::ColorSpace::kSrgb, bytes.data(), image.Width() * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      EXPECT_EQ(bytes[i + 1], 0) << "green in level " << level << " pixel " << i / 4;
      EXPECT_EQ(bytes[i], 255) << "level " << level << " pixel " << i / 4;
    }
  }
}

TEST_P(TransparentColour, BleedsWithoutAlphaWeighting) {
  // The fixture shows the fault the weighting prevents.
  cook::MipOptions options;
  options.filter.resample.filter = GetParam();
  options.filter.alphaWeighted = false;
  const auto chain = cook::BuildMipChain({RedWithHiddenGreen()}, options);
  float green = 0.0f;
  // Starting at index 1 with a stride of 4 visits only the green channel of level 1.
  for (std::size_t i = 1; i < chain[1][0].FloatCount(); i += 4) green = std::max(green, chain[1][0].Data()[i]);
  EXPECT_GT(green, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Kernels, TransparentColour,
                         ::testing::Values(FilterKind::kBox, FilterKind::kTent, FilterKind::kLanczos3));

// Expected values are two-tap box averages. For example, colour (1×0.25 + 0×0.75)/(0.25 + 0.75) =
// 0.25 and alpha (0.25 + 0.75)/2 = 0.5. With both alphas 0, the plain (0.2 + 0.6)/2 = 0.4 is used.
struct WeightedCase {
  const char* name;
  float c0, a0, c1, a1;  // a 2 x 1 image, colour in every channel
  float colour, alpha;   // its 1 x 1 level, worked out by hand
};

class AlphaWeightedBox : public ::testing::TestWithParam<WeightedCase> {};

TEST_P(AlphaWeightedBox, WeighsColourByAlpha) {
  const WeightedCase& c = GetParam();
  Image image(2, 1);
  SetPixel(image, 0, 0, c.c0, c.c0, c.c0, c.a0);
  SetPixel(image, 1, 0, c.c1, c.c1, c.c1, c.a1);
  // Default options are used, so the expected numbers assume the default kernel splits the 2 × 1
  // source evenly.
  const Surface out = cook::ResampleAlphaWeighted({image}, 1, 1, 1, {});
  for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(out[0].Pixel(0, 0)[ch], c.colour, 1e-7) << ch;
  EXPECT_NEAR(out[0].Pixel(0, 0)[3], c.alpha, 1e-7);
}

// Where every tap is transparent the plain average stands in: no black fringe.
INSTANTIATE_TEST_SUITE_P(Cases, AlphaWeightedBox,
                         ::testing::Values(WeightedCase{"quarter_and_three_quarters", 1.0f, 0.25f, 0.0f, 0.75f, 0.25f,
                                                        0.5f},
                                           WeightedCase{"one_transparent", 0.2f, 0.0f, 0.6f, 0.5f, 0.6f, 0.25f},
                                           WeightedCase{"both_opaque", 0.2f, 1.0f, 0.6f, 1.0f, 0.4f, 1.0f},
                                           WeightedCase{"both_transparent", 0.2f, 0.0f, 0.6f, 0.0f, 0.4f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 4 × 2 source halves to 2 × 1. The left pixel comes from four transparent blue texels, so it
// keeps blue 1 with alpha 0 rather than fading to black or picking up red.
TEST(AlphaWeighting, FullyTransparentAreasKeepTheirAverageColourNextToOpaqueOnes) {
  // Left half transparent blue, right half opaque red: level 1's left column stays blue.
  Image image(4, 2);
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) x < 2 ? SetPixel(image, x, y, 0, 0, 1, 0) : SetPixel(image, x, y, 1, 0, 0, 1);
  const auto chain = cook::BuildMipChain({image}, {});
  const float* left = chain[1][0].Pixel(0, 0);
  const float* right = chain[1][0].Pixel(1, 0);
  EXPECT_EQ(left[2], 1.0f);
  EXPECT_EQ(left[3], 0.0f);
  EXPECT_EQ(right[0], 1.0f);
  EXPECT_EQ(right[2], 0.0f);
}

// Premultiplied output must equal straight colour times alpha exactly at every level. That holds
// only if each level is made from straight colour and multiplied at the end, never from an already
// premultiplied level.
TEST(AlphaWeighting, PremultiplyScalesOutputColourButNotTheCascade) {
  Image image(4, 4);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) SetPixel(image, x, y, 0.8f, 0.4f, 0.2f, x < 2 ? 0.5f : 1.0f);
  cook::MipOptions straight, premultiplied;
  premultiplied.premultiply = true;
  const auto a = cook::BuildMipChain({image}, straight), b = cook::BuildMipChain({image}, premultiplied);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t n = 0; n < a.size(); ++n)
    for (std::size_t i = 0; i < a[n][0].FloatCount(); i += 4) {
      const float* s = a[n][0].Data() + i;
      const float* p = b[n][0].Data() + i;
      EXPECT_EQ(p[3], s[3]);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(p[c], s[c] * s[3]) << n << " " << i;
    }
  // Level 2 is 1 × 1, and its alpha is (8×0.5 + 8×1)/16 = 0.75. The colour is uniform at 0.8, so
  // premultiplied red is 0.8 × 0.75 = 0.6.
  EXPECT_NEAR(b[2][0].Pixel(0, 0)[0], 0.8f * 0.75f, 1e-7);
}

TEST(AlphaWeighting, OpaqueSurfacesAreNotTranslucent) {
  Image image(3, 3);
  // Only the alpha channels are set; a single alpha just below 1 must flip the result.
  for (std::size_t i = 3; i < image.FloatCount(); i += 4) image.Data()[i] = 1.0f;
  EXPECT_FALSE(cook::HasTranslucency({image}));
  image.Pixel(2, 2)[3] = 0.999f;
  EXPECT_TRUE(cook::HasTranslucency({image}));
}

}  // namespace

namespace {

using cook::Addressing;
using cook::AxisWeights;

// The plain form of alpha weighting: premultiply a copy, resample it, divide by the resampled alpha,
// and take the unweighted resample's colour where that alpha is not above 0.
Image PlainAlphaWeighted(const Image& source, const AxisWeights& horizontal, const AxisWeights& vertical) {
  // The copy is premultiplied, so the caller's source stays straight for the fallback resample.
  Image premultiplied = source;
  for (std::size_t i = 0; i < premultiplied.FloatCount(); i += 4)
    for (int c = 0; c < 3; ++c) premultiplied.Data()[i + c] *= premultiplied.Data()[i + 3];
  Image out = cook_test::ReferenceResample(premultiplied, horizontal, vertical);
  const Image straight = cook_test::ReferenceResample(source, horizontal, vertical);
  for (std::size_t i = 0; i < out.FloatCount(); i += 4) {
    const float a = out.Data()[i + 3];
    // Any weighted alpha that is not above 0, including a negative one from Lanczos lobes, takes
    // the unweighted resample's colour instead of dividing.
    for (int c = 0; c < 3; ++c) out.Data()[i + c] = a > 0.0f ? out.Data()[i + c] / a : straight.Data()[i + c];
  }
  return out;
}

class FusedAlphaWeighting : public ::testing::TestWithParam<FilterKind> {};

TEST_P(FusedAlphaWeighting, EqualsThePlainFormBitForBit) {
  // Seeding by filter gives each kernel its own but repeatable images.
  std::mt19937 rng(31 + int(GetParam()));
  std::uniform_int_distribution<std::uint32_t> side(1, 30);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int round = 0; round < 40; ++round) {
    Image source(side(rng), side(rng));
    for (std::size_t i = 0; i < source.FloatCount(); ++i) source.Data()[i] = unit(rng);
    // Transparent patches, so some destination pixels have no alpha at all.
    for (std::uint32_t y = 0; y < source.Height(); ++y)
      for (std::uint32_t x = 0; x < source.Width(); ++x)
        if ((x / 4 + y / 3 + round) % 3 == 0) source.Pixel(x, y)[3] = 0.0f;
    // Destination sides of 1 to 30 mix enlargements and reductions on each axis.
    const std::uint32_t w = side(rng), h = side(rng);
    // Horizontal addressing alternates between wrap and clamp from round to round.
    const cook::ResampleOptions resample{GetParam(), round % 2 ? Addressing::kWrap : Addressing::kClamp,
                                         Addressing::kClamp, Addressing::kClamp, unsigned(1 + round % 2)};
    const Surface fused = cook::ResampleAlphaWeighted({source}, w, h, 1, resample);
    const Image plain = PlainAlphaWeighted(source, AxisWeights(source.Width(), w, resample.filter, resample.addressX),
                                           AxisWeights(source.Height(), h, resample.filter, resample.addressY));
    // Equality is compared with memcmp, so the fused path must reproduce the plain form's float
    // operations exactly, not just approximately.
    ASSERT_EQ(std::memcmp(fused[0].Data(), plain.Data(), plain.FloatCount() * sizeof(float)), 0)
        << source.Width() << "x" << source.Height() << " -> " << w << "x" << h;
  }
}

TEST_P(FusedAlphaWeighting, WideTransparentBandsEqualThePlainFormBitForBit) {
  // A transparent band across several blocks of columns, between translucent noise: the unweighted
  // sums are made block by block where the band's pixels need them.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Image source(300, 24);
  for (std::uint32_t y = 0; y < source.Height(); ++y)
    for (std::uint32_t x = 0; x < source.Width(); ++x) {
      float* p = source.Pixel(x, y);
      p[0] = unit(rng), p[1] = unit(rng), p[2] = unit(rng);
      // Columns 60 to 199 are fully transparent, as are right-hand stretches on rows where y % 7
      // == 3.
      p[3] = (x >= 60 && x < 200) || (y % 7 == 3 && x > 250) ? 0.0f : unit(rng);
    }
  // The sizes cover reductions, an almost-identity width of 299 and an enlargement to 640.
  for (auto [w, h] : {std::pair{150u, 12u}, {299u, 24u}, {37u, 5u}, {640u, 30u}}) {
    const cook::ResampleOptions resample{GetParam(), Addressing::kWrap, Addressing::kClamp, Addressing::kClamp, 2};
    const Surface fused = cook::ResampleAlphaWeighted({source}, w, h, 1, resample);
    const Image plain = PlainAlphaWeighted(source, AxisWeights(source.Width(), w, resample.filter, resample.addressX),
                                           AxisWeights(source.Height(), h, resample.filter, resample.addressY));
    ASSERT_EQ(std::memcmp(fused[0].Data(), plain.Data(), plain.FloatCount() * sizeof(float)), 0) << w << "x" << h;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FusedAlphaWeighting,
                         ::testing::Values(FilterKind::kBox, FilterKind::kTent, FilterKind::kLanczos3));

}  // namespace
