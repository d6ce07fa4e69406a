/*
 * Holds the fast resampler to the plain reference. Output of Resample, ResampleFrom and
 * ResampleVolume is compared bit for bit with ReferenceResample or ReferenceResampleVolume, built
 * from AxisWeights made from the same sizes, filter and addressing. The comparisons run for each
 * kernel, over random sizes, both addressings and one to four threads. Further tests check
 * clamping to 0..1, that a constant image stays constant, two box reductions worked by hand under
 * default options, and that bad sizes throw CookError.
 */
#include "cook/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "cook/cook_error.h"
#include "reference_resample.h"

namespace {

using cook::Addressing;
using cook::AxisWeights;
using cook::FilterKind;
using cook::Image;

Image RandomImage(std::uint32_t w, std::uint32_t h, std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Image image(w, h);
  for (std::size_t i = 0; i < image.FloatCount(); ++i) image.Data()[i] = unit(rng);
  return image;
}

// memcmp compares exact bits, which is stricter than ==. The size checks come first, so memcmp
// only runs when both images hold the same float count.
bool BitEqual(const Image& a, const Image& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Data(), b.Data(), a.FloatCount() * sizeof(float)) == 0;
}

constexpr FilterKind kFilters[] = {FilterKind::kBox, FilterKind::kTent, FilterKind::kLanczos3};
constexpr Addressing kAddressings[] = {Addressing::kClamp, Addressing::kWrap};

class FastResampler : public ::testing::TestWithParam<FilterKind> {};

TEST_P(FastResampler, EqualsThePlainReferenceBitForBitOnRandomImagesAndRatios) {
  // The seed depends on the kernel, so each instantiation sees different images.
  std::mt19937 rng(1234 + int(GetParam()));
  std::uniform_int_distribution<std::uint32_t> side(1, 40);
  for (int round = 0; round < 60; ++round) {
    const Image source = RandomImage(side(rng), side(rng), rng);
    // Every third round adds 20 to the width, so some targets are 21 to 60 wide from sources of at
    // most 40, which forces enlargement.
    const std::uint32_t w = side(rng) + (round % 3 == 0 ? 20 : 0), h = side(rng);
    // X addressing alternates every round and Y addressing every two rounds, covering all four
    // pairs. The thread count cycles through 1, 2 and 3.
    const cook::ResampleOptions resample{GetParam(), kAddressings[round % 2], kAddressings[(round / 2) % 2],
                                         Addressing::kClamp, unsigned(1 + round % 3)};
    const AxisWeights horizontal(source.Width(), w, resample.filter, resample.addressX);
    const AxisWeights vertical(source.Height(), h, resample.filter, resample.addressY);
    const Image fast = cook::Resample(source, w, h, resample);
    ASSERT_TRUE(BitEqual(fast, cook_test::ReferenceResample(source, horizontal, vertical)))
        << source.Width() << "x" << source.Height() << " -> " << w << "x" << h;
  }
}

TEST_P(FastResampler, ThreadsSplitRowsWithoutChangingABit) {
  std::mt19937 rng(99);
  const Image source = RandomImage(515, 301, rng);  // enough work for several blocks
  // A width of 257 reduces the 515-wide source and 700 enlarges it.
  for (std::uint32_t w : {257u, 700u}) {
    const cook::ResampleOptions one{GetParam(), Addressing::kWrap, Addressing::kClamp, Addressing::kClamp, 1};
    cook::ResampleOptions four = one;
    four.threads = 4;
    const Image single = cook::Resample(source, w, 150, one);
    // Four threads must give the same bits as one, so a row's sums must not depend on which block
    // computes it.
    EXPECT_TRUE(BitEqual(single, cook::Resample(source, w, 150, four))) << w;
    const AxisWeights horizontal(source.Width(), w, one.filter, one.addressX);
    const AxisWeights vertical(source.Height(), 150, one.filter, one.addressY);
    EXPECT_TRUE(BitEqual(single, cook_test::ReferenceResample(source, horizontal, vertical))) << w;
  }
}

TEST_P(FastResampler, ClampingModeClampsTheReferenceValues) {
  // Values outside 0..1 in, as a windowed kernel's overshoot or a bad input would give.
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> wide(-1.0f, 2.0f);
  Image source(23, 11);
  for (std::size_t i = 0; i < source.FloatCount(); ++i) source.Data()[i] = wide(rng);
  // 23 to 9 wide with wrap, and 11 to 5 high with clamp.
  const AxisWeights horizontal(23, 9, GetParam(), Addressing::kWrap), vertical(11, 5, GetParam(), Addressing::kClamp);
  Image clamped(9, 5);
  // Clamping the fast result must equal clamping the reference afterwards, so the clamp may act
  // only on finished sums.
  cook::ResampleFrom(cook::ImageRows(source), horizontal, vertical, 1, {.clampToUnit = true}, clamped);
  const Image plain = cook_test::ReferenceResample(source, horizontal, vertical);
  for (std::size_t i = 0; i < plain.FloatCount(); ++i)
    ASSERT_EQ(clamped.Data()[i], std::clamp(plain.Data()[i], 0.0f, 1.0f)) << i;
}

TEST_P(FastResampler, KeepsAConstantImageConstant) {
  Image source(13, 7);
  // Float i is channel i % 4, so every channel is constant: 0.3, 0.5, 0.7 and 0.9.
  for (std::size_t i = 0; i < source.FloatCount(); ++i) source.Data()[i] = 0.3f + 0.2f * float(i % 4);
  for (auto [w, h] : {std::pair{6u, 3u}, {1u, 1u}, {29u, 16u}, {13u, 2u}}) {
    // The sizes cover reduction, a single pixel, enlargement, and a width kept at 13 while the
    // height shrinks.
    const Image out = cook::Resample(source, w, h, {GetParam(), Addressing::kClamp, Addressing::kWrap});
    for (std::size_t i = 0; i < out.FloatCount(); ++i)
      ASSERT_NEAR(out.Data()[i], 0.3f + 0.2f * float(i % 4), 2e-6) << w << "x" << h << " float " << i;
  }
}

TEST_P(FastResampler, VolumesEqualTheirPlainReference) {
  std::mt19937 rng(7);
  cook::Surface slices;
  for (int z = 0; z < 5; ++z) slices.push_back(RandomImage(9, 6, rng));
  // From five slices, the depth reduces to 2 and to 1, stays at 5, and enlarges to 8.
  for (std::uint32_t depth : {2u, 1u, 5u, 8u}) {
    const cook::ResampleOptions resample{GetParam(), Addressing::kClamp, Addressing::kClamp, Addressing::kWrap, 2};
    const cook::Surface fast = cook::ResampleVolume(slices, 4, 3, depth, resample);
    const cook::Surface plain =
        cook_test::ReferenceResampleVolume(slices, AxisWeights(9, 4, resample.filter, resample.addressX),
                                           AxisWeights(6, 3, resample.filter, resample.addressY),
                                           AxisWeights(5, depth, resample.filter, resample.addressZ));
    ASSERT_EQ(fast.size(), depth);
    for (std::uint32_t z = 0; z < depth; ++z) EXPECT_TRUE(BitEqual(fast[z], plain[z])) << depth << " slice " << z;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FastResampler, ::testing::ValuesIn(kFilters));

TEST(Resample, OddReductionsReadEveryPixel) {
  // A 3-wide row to 1 takes all three pixels; 5 to 2 takes 1, 1, 1/2 of the middle for each side.
  Image three(3, 1);
  const float values3[] = {0.0f, 0.3f, 0.9f};
  for (int x = 0; x < 3; ++x) three.Pixel(x, 0)[0] = values3[x];
  // With default options the single output averages all three: (0 + 0.3 + 0.9) / 3 = 0.4.
  EXPECT_NEAR(cook::Resample(three, 1, 1, {}).Pixel(0, 0)[0], 0.4f, 1e-7);

  Image five(1, 5);
  const float values5[] = {0.1f, 0.2f, 0.4f, 0.8f, 1.0f};
  for (int y = 0; y < 5; ++y) five.Pixel(0, y)[2] = values5[y];
  const Image two = cook::Resample(five, 1, 2, {});
  // Each output covers 2.5 source pixels. The first is (0.1 + 0.2 + 0.5 * 0.4) / 2.5 = 0.2, and
  // the second is (0.5 * 0.4 + 0.8 + 1.0) / 2.5 = 0.8.
  EXPECT_NEAR(two.Pixel(0, 0)[2], (0.1 + 0.2 + 0.2) / 2.5, 1e-7);
  EXPECT_NEAR(two.Pixel(0, 1)[2], (0.2 + 0.8 + 1.0) / 2.5, 1e-7);
}

// Refused inputs: a zero or over-limit target side, an empty slice list, slices of differing size,
// zero depth, and an output image whose size (3 x 3) differs from the weights' destination (3 x
// 2).
TEST(Resample, RefusesBadSizes) {
  const Image source(4, 4);
  EXPECT_THROW(cook::Resample(source, 0, 4, {}), cook::CookError);
  EXPECT_THROW(cook::Resample(source, cook::kMaxSide + 1, 1, {}), cook::CookError);
  EXPECT_THROW(cook::ResampleVolume({}, 2, 2, 1, {}), cook::CookError);
  EXPECT_THROW(cook::ResampleVolume({Image(2, 2), Image(2, 3)}, 1, 1, 1, {}), cook::CookError);
  EXPECT_THROW(cook::ResampleVolume({source}, 2, 2, 0, {}), cook::CookError);
  Image wrongSize(3, 3);
  EXPECT_THROW(cook::ResampleWith(source, AxisWeights(4, 3, FilterKind::kBox, Addressing::kClamp),
                                  AxisWeights(4, 2, FilterKind::kBox, Addressing::kClamp), 1, wrongSize),
               cook::CookError);
}

}  // namespace
