// The Radiance writer: read back by our reader, pictures made of RGBE values (the largest mantissa at
// least 128, as encoders write them) come back bit for bit, flat (under 8 pixels) and in run lengths;
// the bytes of a run-length scanline; values a pixel cannot hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "imageio/hdr_readers.h"
#include "imageio/radiance_writer.h"
#include "tests/support/image_bytes.h"

namespace {

// (m + 0.5) x 2^(e - 136): what a stored component reads as.
float Stored(std::uint32_t mantissa, int exponent) {
  return static_cast<float>(std::ldexp(mantissa + 0.5, exponent - 136));
}

imageio::FloatImage Picture(std::uint32_t width, std::uint32_t height) {
  imageio::FloatImage image{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const int exponent = 110 + static_cast<int>((x / 5 + y) % 40);  // runs of equal exponents
      const std::uint32_t largest = 128 + (x * 37 + y * 11) % 128;
      const std::uint32_t other = x % 9 < 4 ? 17 : (x * 5 + y) % 256 % largest;  // runs and literals
      image.rgba.insert(image.rgba.end(), {Stored(largest, exponent), Stored(other, exponent),
                                           Stored(x % 3 == 0 ? largest : 3, exponent), 1.0f});
    }
  return image;
}

class RadianceWriterRoundTrip : public testing::TestWithParam<std::uint32_t> {};

TEST_P(RadianceWriterRoundTrip, GivesBackEveryValue) {
  const imageio::FloatImage picture = Picture(GetParam(), 3);
  std::vector<std::uint8_t> file;
  ASSERT_EQ(imageio::EncodeRadiance(picture, &file), "");
  imageio::FloatImage read;
  ASSERT_EQ(imageio::ReadRadiance(file, &read), S_OK) << base::LastFailure().reason;
  EXPECT_EQ(read.width, picture.width);
  EXPECT_EQ(read.rgba, picture.rgba);
}

// 5 wide is flat, 8 the shortest run-length scanline, 300 has runs longer than a packet holds.
INSTANTIATE_TEST_SUITE_P(Widths, RadianceWriterRoundTrip, testing::Values(1u, 5u, 8u, 41u, 300u));

TEST(RadianceWriter, RunLengthScanlineBytes) {
  imageio::FloatImage image{8, 1, {}};
  for (int x = 0; x < 8; ++x) image.rgba.insert(image.rgba.end(), {1.0f, 0.5f, x < 6 ? 0.25f : 0.0f, 1.0f});
  std::vector<std::uint8_t> file;
  ASSERT_EQ(imageio::EncodeRadiance(image, &file), "");
  const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n";
  Bytes expected(header.begin(), header.end());
  // 1.0 = 0.5 x 2^1: exponent byte 129, mantissas 1.0 -> 127, 0.5 -> 63, 0.25 -> 31 (255.9999 x).
  Append(expected, {2, 2, 0, 8, 0x88, 127, 0x88, 63, 0x86, 31, 0x02, 0, 0, 0x88, 129});
  EXPECT_EQ(file, expected);
}

// A negative or NaN component stores mantissa 0, which reads as half a step of the pixel's exponent;
// a pixel with nothing above 1e-32 is black.
TEST(RadianceWriter, NegativeNanAndTinyValuesStoreNothing) {
  imageio::FloatImage image{3, 1, {-1.0f, NAN, 2.0f, 1.0f, 1e-33f, 1e-33f, 1e-33f, 1.0f, -5.0f, -5.0f, -5.0f, 1.0f}};
  std::vector<std::uint8_t> file;
  ASSERT_EQ(imageio::EncodeRadiance(image, &file), "");
  imageio::FloatImage read;
  ASSERT_EQ(imageio::ReadRadiance(file, &read), S_OK);
  EXPECT_EQ(read.rgba[0], Stored(0, 130));
  EXPECT_EQ(read.rgba[1], Stored(0, 130));
  EXPECT_EQ(read.rgba[2], Stored(127, 130));  // 2 = 0.5 x 2^2: mantissa floor(0.5 x 255.9999) = 127
  for (int i = 4; i < 12; ++i) {
    if (i % 4 != 3) {
      EXPECT_EQ(read.rgba[i], 0.0f) << i;
    }
  }
}

}  // namespace
