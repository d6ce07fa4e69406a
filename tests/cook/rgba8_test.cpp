/*
 * Tests conversion between 8-bit RGBA rows and float Images. It checks that every byte survives a
 * round trip in each space, that sRGB decoding applies to colour but not alpha, and that strides
 * are honoured with padding left untouched. It also checks size limits through Image and
 * CheckVolumeSize, including their messages and failure kinds, and that Image copies are deep
 * while moved-from images are empty.
 */
#include "cook/rgba8.h"

#include <gtest/gtest.h>

#include <vector>

#include "cook/cook_error.h"
#include "cook/srgb.h"

namespace {

using cook::ColorSpace;

// One row of every byte value in each channel, shifted per channel so channels differ.
std::vector<std::uint8_t> AllBytesRow() {
  std::vector<std::uint8_t> row(256 * 4);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 4; ++c) row[i * 4 + c] = std::uint8_t(i + 61 * c);
  return row;
}

class Rgba8RoundTrip : public ::testing::TestWithParam<ColorSpace> {};

TEST_P(Rgba8RoundTrip, EveryByteComesBackInEveryChannel) {
  const std::vector<std::uint8_t> row = AllBytesRow();
  const cook::Image image = cook::ImageFromRgba8(row.data(), 256, 1, row.size(), GetParam());
  std::vector<std::uint8_t> back(row.size());
  cook::ImageToRgba8(image, GetParam(), back.data(), back.size());
  // Decoding then encoding must return every byte exactly, in both spaces.
  EXPECT_EQ(back, row);
}

INSTANTIATE_TEST_SUITE_P(Spaces, Rgba8RoundTrip, ::testing::Values(ColorSpace::kSrgb, ColorSpace::kLinear));

TEST(Rgba8, ColourFollowsTheSpaceAndAlphaIsAlwaysLinear) {
  const std::uint8_t pixel[4] = {128, 64, 255, 128};
  const cook::Image srgb = cook::ImageFromRgba8(pixel, 1, 1, 4, ColorSpace::kSrgb);
  const cook::Image linear = cook::ImageFromRgba8(pixel, 1, 1, 4, ColorSpace::kLinear);
  EXPECT_EQ(srgb.Pixel(0, 0)[0], cook::SrgbByteToLinear(128));
  // sRGB byte 128 decodes to about 0.2158605 and byte 64 to about 0.0512695, while 255 decodes to
  // exactly 1.
  EXPECT_NEAR(srgb.Pixel(0, 0)[0], 0.2158605, 1e-6);
  EXPECT_NEAR(srgb.Pixel(0, 0)[1], 0.0512695, 1e-6);
  EXPECT_EQ(srgb.Pixel(0, 0)[2], 1.0f);
  // Alpha is byte / 255 even when the colour is sRGB.
  EXPECT_EQ(srgb.Pixel(0, 0)[3], 128.0f / 255.0f);
  EXPECT_EQ(linear.Pixel(0, 0)[0], 128.0f / 255.0f);
  EXPECT_EQ(linear.Pixel(0, 0)[1], 64.0f / 255.0f);
  EXPECT_EQ(linear.Pixel(0, 0)[3], 128.0f / 255.0f);
}

TEST(Rgba8, RowsHonourTheStrideAndLeaveThePaddingAlone) {
  // 2 x 3 pixels in rows of 12 bytes: the last 4 bytes of each row are padding.
  std::vector<std::uint8_t> in(36);
  // In each 12-byte row, the first 8 bytes are pixel data (i * 7, wrapping) and the last 4 are
  // 0xEE padding.
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::uint8_t(i % 12 < 8 ? i * 7 : 0xEE);
  const cook::Image image = cook::ImageFromRgba8(in.data(), 2, 3, 12, ColorSpace::kLinear);
  // Pixel (1, 2) alpha sits at byte 2 * 12 + 1 * 4 + 3 = 31.
  EXPECT_EQ(image.Pixel(1, 2)[3], float(in[2 * 12 + 7]) / 255.0f);
  // The output starts filled with 0xEE, so equality with the input shows the pixel bytes restored
  // and the padding not written.
  std::vector<std::uint8_t> out(36, 0xEE);
  cook::ImageToRgba8(image, ColorSpace::kLinear, out.data(), 12);
  EXPECT_EQ(out, in);
}

TEST(Rgba8, RefusesShortStridesAndBadSizes) {
  std::vector<std::uint8_t> bytes(64);
  // Four pixels need a stride of at least 16 bytes, so 15 is refused. The same limit refuses 12 on
  // output below.
  EXPECT_THROW(cook::ImageFromRgba8(bytes.data(), 4, 1, 15, ColorSpace::kSrgb), cook::CookError);
  EXPECT_THROW(cook::ImageFromRgba8(bytes.data(), 0, 1, 16, ColorSpace::kSrgb), cook::CookError);
  EXPECT_THROW(cook::ImageFromRgba8(bytes.data(), 1, cook::kMaxSide + 1, 4, ColorSpace::kSrgb), cook::CookError);
  const cook::Image image(4, 1);
  EXPECT_THROW(cook::ImageToRgba8(image, ColorSpace::kLinear, bytes.data(), 12), cook::CookError);
}

TEST(ImageSize, RefusesEmptyAndOversizedImages) {
  EXPECT_THROW(cook::Image(0, 3), cook::CookError);
  EXPECT_THROW(cook::Image(3, 0), cook::CookError);
  EXPECT_THROW(cook::Image(cook::kMaxSide + 1, 1), cook::CookError);
  // kMaxSide squared is 2^32 pixels, beyond the 268435456-pixel cap named in the messages below.
  EXPECT_THROW(cook::Image(cook::kMaxSide, cook::kMaxSide), cook::CookError);  // 2^32 pixels
  EXPECT_THROW(cook::CheckVolumeSize(64, 64, 0, "t"), cook::CookError);
  // 4096^3 is 2^36 pixels, over the cap, while 256^3 = 2^24 fits.
  EXPECT_THROW(cook::CheckVolumeSize(4096, 4096, 4096, "t"), cook::CookError);
  EXPECT_NO_THROW(cook::CheckVolumeSize(256, 256, 256, "t"));
  const cook::Image image(3, 2);
  EXPECT_EQ(image.FloatCount(), 24u);
}

// Each refusal names the dimension at fault, and sizes beyond the limits say so in their kind.
TEST(ImageSize, RefusalsNameTheDimensionAndTheirKind) {
  using base::FailureKind;
  struct Case {
    std::uint64_t width, height, depth;
    const char* message;
    FailureKind kind;
  };
  // Empty sides and zero depth are BadData. Sides or depths above 65536, and totals above
  // 268435456 pixels, are OverLimit.
  for (const Case& c : {Case{0, 5, 1, "t: 0 x 5 has an empty side", FailureKind::BadData},
                        Case{70000, 1, 1, "t: 70000 x 1 exceeds the largest side 65536", FailureKind::OverLimit},
                        Case{65536, 65536, 1, "t: 65536 x 65536 exceeds 268435456 pixels", FailureKind::OverLimit},
                        Case{4, 4, 0, "t: 4 x 4 x 0 has no slices", FailureKind::BadData},
                        Case{1, 1, 200000, "t: 1 x 1 x 200000 exceeds the largest depth 65536", FailureKind::OverLimit},
                        Case{4096, 4096, 4096, "t: 4096 x 4096 x 4096 exceeds 268435456 pixels",
                             FailureKind::OverLimit}}) {
    try {
      cook::CheckVolumeSize(c.width, c.height, c.depth, "t");
      // ADD_FAILURE rather than a fatal assertion lets the loop go on to the remaining cases.
      ADD_FAILURE() << c.message << ": not refused";
    } catch (const cook::CookError& error) {
      EXPECT_STREQ(error.what(), c.message);
      EXPECT_EQ(error.Kind(), c.kind) << c.message;
    }
  }
}

}  // namespace

namespace {

TEST(ImageValue, CopiesAreDeepAndMovesLeaveAnEmptyImage) {
  cook::Image a(2, 3);
  // A new image starts with every float zero.
  EXPECT_EQ(a.Pixel(1, 2)[3], 0.0f);  // zeroed by default
  a.Pixel(1, 2)[3] = 0.5f;
  cook::Image b = a;
  // Changing the copy leaves the original alone, so the copy owns its own floats.
  b.Pixel(1, 2)[3] = 0.25f;
  EXPECT_EQ(a.Pixel(1, 2)[3], 0.5f);
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  const cook::Image c = std::move(b);
  EXPECT_TRUE(c == a);
  // The moved-from image reports width 0 and no floats.
  EXPECT_EQ(b.Width(), 0u);
  EXPECT_EQ(b.FloatCount(), 0u);
  cook::Image d;
  d = std::move(a);
  EXPECT_EQ(a.FloatCount(), 0u);
  EXPECT_EQ(d.Height(), 3u);
  // Both images hold 24 floats, so == must also compare width and height.
  EXPECT_FALSE(d == cook::Image(3, 2));
}

}  // namespace
