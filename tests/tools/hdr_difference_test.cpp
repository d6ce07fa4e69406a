// compare's HDR measures on small images made here, against their definitions: RMSLE of log2(1 + x)
// over RGB (negatives as 0), and PSNR of the sRGB-encoded values after each exposure.
#include "tools/hdr_difference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

imageio::FloatImage Grey(std::initializer_list<float> values) {
  imageio::FloatImage image{static_cast<std::uint32_t>(values.size()), 1, {}};
  for (const float v : values) image.rgba.insert(image.rgba.end(), {v, v, v, 0.5f});
  return image;
}

double Srgb(double linear) { return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055; }

TEST(CompareHdr, IdenticalImagesHaveNoErrorAtAnyExposure) {
  const tools::HdrDifference d = tools::CompareHdr(Grey({0.5f, 100.0f}), Grey({0.5f, 100.0f}));
  EXPECT_EQ(d.rmsle, 0.0);
  for (const std::optional<double>& psnr : d.psnr) EXPECT_FALSE(psnr.has_value());
}

// 1 against 3: log2(2) - log2(4) = -1 in every channel. At +0 and above both show white; at -2 stops
// 0.25 against 0.75, at -4 stops 1/16 against 3/16.
TEST(CompareHdr, MeasuresFollowTheirDefinitions) {
  const tools::HdrDifference d = tools::CompareHdr(Grey({1.0f}), Grey({3.0f}));
  EXPECT_DOUBLE_EQ(d.rmsle, 1.0);
  const auto psnr = [](double a, double b) { return 10 * std::log10(1 / ((Srgb(a) - Srgb(b)) * (Srgb(a) - Srgb(b)))); };
  ASSERT_EQ(tools::kExposureStops[0], -4);
  ASSERT_EQ(tools::kExposureStops[1], -2);
  EXPECT_NEAR(*d.psnr[0], psnr(1.0 / 16, 3.0 / 16), 1e-9);
  EXPECT_NEAR(*d.psnr[1], psnr(0.25, 0.75), 1e-9);
  EXPECT_FALSE(d.psnr[2].has_value());
}

TEST(CompareHdr, NegativeValuesCountAsZero) {
  const tools::HdrDifference d = tools::CompareHdr(Grey({-5.0f, 2.0f}), Grey({0.0f, 2.0f}));
  EXPECT_EQ(d.rmsle, 0.0);
}

}  // namespace
