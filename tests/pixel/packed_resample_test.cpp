// Point and linear resampling through packed pixels (gathered rows into the fused loops, the
// four-byte linear band) give the bytes of the plain routes through the codecs' rows.
#include <gtest/gtest.h>

#include <random>

#include "api/d3d8.h"
#include "pixel/linear_bgra.h"
#include "pixel/plain_codecs.h"
#include "tests/pixel/pixel_test_support.h"

namespace {

struct PackedCase {
  const char* name;
  std::uint32_t srcFormat, srcWidth, srcHeight, srcDepth;
  std::uint32_t dstFormat, dstWidth, dstHeight, dstDepth;
  pixel::FilterMode filter;
  std::uint32_t colorKey;  // 0 = none; a keyed source takes the rows route
  bool packed;             // whether the packed route serves the pair
};

void FillRandom(TestSurface& image, std::uint32_t seed) {
  std::mt19937 random(seed);
  for (auto& b : image.bytes) b = std::uint8_t(random());
}

class PackedResample : public testing::TestWithParam<PackedCase> {};

TEST_P(PackedResample, SameBytesAsTheRowsRoute) {
  const PackedCase& c = GetParam();
  // Padding at the end of the rows of both sides: the routes must keep to the work boxes.
  TestSurface src(c.srcFormat, c.srcWidth, c.srcHeight, c.srcDepth, 12);
  FillRandom(src, 7);
  if (c.colorKey != 0) src.Set(1, 0, c.colorKey);  // a source pixel the key turns transparent
  const std::uint32_t key = c.colorKey;
  TestSurface packed(c.dstFormat, c.dstWidth, c.dstHeight, c.dstDepth, 8), rows = packed;
  FillRandom(packed, 9);
  FillRandom(rows, 9);

  const bool linear = pixel::FilterSelector(c.filter) == pixel::FilterSelLinear;
  pixel::BoxConverter fast = MakeConverter(packed, src, c.filter, key);
  pixel::BoxConverter plain = MakeConverter(rows, src, c.filter, key);
  EXPECT_EQ(linear ? pixel::LinearBgraServes(*fast.srcCodec, *fast.dstCodec)
                   : key == 0 && pixel::FindFusedRowConvert(c.srcFormat, c.dstFormat) != nullptr,
            c.packed);
  ASSERT_EQ(linear ? fast.ResampleLinear2D() : fast.ResamplePoint(), S_OK);
  ASSERT_EQ(linear ? plain.ResampleLinear2DByRows() : plain.ResamplePointByRows(), S_OK);
  ASSERT_EQ(packed.bytes.size(), rows.bytes.size());
  for (std::size_t i = 0; i < rows.bytes.size(); ++i)
    ASSERT_EQ(int(packed.bytes[i]), int(rows.bytes[i])) << "byte " << i << " of row " << i / rows.pitch;
}

constexpr pixel::FilterMode kPoint = pixel::FilterSelPoint, kLinear = pixel::FilterSelLinear,
                            kDither = pixel::FilterDither, kClamp = pixel::FilterClampU | pixel::FilterClampV;

INSTANTIATE_TEST_SUITE_P(
    Pairs, PackedResample,
    testing::Values(
        PackedCase{"PointArgbDown", D3DFMT_A8R8G8B8, 37, 29, 1, D3DFMT_A8R8G8B8, 20, 13, 1, kPoint, 0, true},
        PackedCase{"PointXrgbUpIntoArgbDithered", D3DFMT_X8R8G8B8, 13, 9, 1, D3DFMT_A8R8G8B8, 40, 30, 1,
                   kPoint | kDither, 0, true},
        PackedCase{"PointArgbIntoXrgb", D3DFMT_A8R8G8B8, 30, 20, 1, D3DFMT_X8R8G8B8, 17, 41, 1, kPoint, 0, true},
        PackedCase{"PointThreeBytesIntoR5G6B5Dithered", D3DFMT_R8G8B8, 33, 21, 1, D3DFMT_R5G6B5, 50, 10, 1,
                   kPoint | kDither, 0, true},
        PackedCase{"PointArgbIntoL8", D3DFMT_A8R8G8B8, 25, 25, 1, D3DFMT_L8, 9, 31, 1, kPoint, 0, true},
        PackedCase{"PointXrgbIntoA4R4G4B4Dithered", D3DFMT_X8R8G8B8, 19, 7, 1, D3DFMT_A4R4G4B4, 23, 16, 1,
                   kPoint | kDither, 0, true},
        PackedCase{"PointArgbUpRowsRepeat", D3DFMT_A8R8G8B8, 13, 9, 1, D3DFMT_A8R8G8B8, 40, 30, 1, kPoint, 0, true},
        PackedCase{"PointXrgbUpVolumeRowsRepeat", D3DFMT_X8R8G8B8, 5, 4, 3, D3DFMT_X8R8G8B8, 11, 13, 5, kPoint, 0,
                   true},
        PackedCase{"PointVolume", D3DFMT_A8R8G8B8, 9, 7, 5, D3DFMT_A8R8G8B8, 14, 5, 3, kPoint | kDither, 0, true},
        PackedCase{"PointKeyedSource", D3DFMT_A8R8G8B8, 20, 20, 1, D3DFMT_A8R8G8B8, 31, 9, 1, kPoint, 0xFF102030u,
                   false},
        PackedCase{"PointWithoutAFusedLoop", D3DFMT_R5G6B5, 20, 20, 1, D3DFMT_A8R8G8B8, 31, 9, 1, kPoint, 0, false},
        PackedCase{"LinearArgbDown", D3DFMT_A8R8G8B8, 61, 47, 1, D3DFMT_A8R8G8B8, 29, 23, 1, kLinear, 0, true},
        PackedCase{"LinearXrgbUpClamped", D3DFMT_X8R8G8B8, 17, 11, 1, D3DFMT_X8R8G8B8, 50, 37, 1, kLinear | kClamp, 0,
                   true},
        PackedCase{"LinearXrgbIntoArgbDithered", D3DFMT_X8R8G8B8, 64, 40, 1, D3DFMT_A8R8G8B8, 30, 21, 1,
                   kLinear | kDither, 0, true},
        PackedCase{"LinearArgbIntoXrgbUpDithered", D3DFMT_A8R8G8B8, 10, 14, 1, D3DFMT_X8R8G8B8, 33, 35, 1,
                   kLinear | kDither, 0, true},
        PackedCase{"LinearFromOnePixel", D3DFMT_A8R8G8B8, 1, 1, 1, D3DFMT_A8R8G8B8, 5, 3, 1, kLinear, 0, true},
        PackedCase{"LinearKeyedSource", D3DFMT_A8R8G8B8, 20, 20, 1, D3DFMT_A8R8G8B8, 31, 9, 1, kLinear, 0xFF102030u,
                   false},
        PackedCase{"LinearIntoR5G6B5", D3DFMT_A8R8G8B8, 20, 20, 1, D3DFMT_R5G6B5, 31, 9, 1, kLinear, 0, false}),
    [](const testing::TestParamInfo<PackedCase>& info) { return std::string(info.param.name); });

// Point sampling within A8R8G8B8 or X8R8G8B8 copies the sampled pixels: every byte value in every
// channel, with and without dither, keeps the bits of the rows route.
TEST(PackedResample, PointCopiesKeepEveryByteValue) {
  for (const std::uint32_t format : {std::uint32_t{D3DFMT_A8R8G8B8}, std::uint32_t{D3DFMT_X8R8G8B8}}) {
    for (const pixel::FilterMode filter : {kPoint, kPoint | kDither}) {
      TestSurface src(format, 256, 3);
      for (std::uint32_t x = 0; x < 256; ++x) {
        src.Set(x, 0, x * 0x01010101u);
        src.Set(x, 1, (255 - x) * 0x01000001u + ((x * 7) & 255) * 0x00010100u);
        src.Set(x, 2, ((x * 13) & 255) * 0x01010101u ^ 0x5A00A5FFu);
      }
      TestSurface packed(format, 256, 5), rows(format, 256, 5);
      pixel::BoxConverter fast = MakeConverter(packed, src, filter);
      pixel::BoxConverter plain = MakeConverter(rows, src, filter);
      ASSERT_EQ(fast.ResamplePoint(), S_OK);
      ASSERT_EQ(plain.ResamplePointByRows(), S_OK);
      EXPECT_TRUE(packed.bytes == rows.bytes) << format << " " << filter;
    }
  }
}

// Every value of a channel through the linear band's arithmetic: a 2 x 1 source of all byte
// values in every channel, stretched so that every weight of the taps meets every value pair.
TEST(PackedResample, EveryByteValueAndWeightAgreeWithTheRowsRoute) {
  for (const pixel::FilterMode filter : {kLinear, kLinear | kDither}) {
    TestSurface src(D3DFMT_A8R8G8B8, 256, 2);
    for (std::uint32_t x = 0; x < 256; ++x) {
      src.Set(x, 0, x * 0x01010101u);
      src.Set(x, 1, (255 - x) * 0x01000001u + ((x * 7) & 255) * 0x00010100u);
    }
    TestSurface packed(D3DFMT_A8R8G8B8, 1021, 7), rows(D3DFMT_A8R8G8B8, 1021, 7);
    pixel::BoxConverter fast = MakeConverter(packed, src, filter);
    pixel::BoxConverter plain = MakeConverter(rows, src, filter);
    ASSERT_EQ(fast.ResampleLinear2D(), S_OK);
    ASSERT_EQ(plain.ResampleLinear2DByRows(), S_OK);
    EXPECT_TRUE(packed.bytes == rows.bytes) << filter;
  }
}

}  // namespace
