// 16-bit PNGs through the front door: the records as the loader reads them (8 bits) and beside them
// the samples at 16 bits, for every colour type, a tRNS colour and interlacing; damaged files refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imageio/any_image.h"
#include "imageio/png16_reader.h"
#include "imageio/png_writer.h"
#include "tests/support/png16_file.h"

namespace {

struct Png16Case {
  const char* name;
  int channels;
  std::vector<std::uint16_t> samples;  // 3 x 2 pixels as the file holds them
  std::vector<std::uint16_t> rgba;     // what the reader gives
  Png16Options options = {};
};

class Png16Reader : public testing::TestWithParam<Png16Case> {};

TEST_P(Png16Reader, KeepsEverySampleBesideTheEightBitRecords) {
  const Png16Case& c = GetParam();
  const Bytes file = Png16File(3, 2, c.channels, c.samples, c.options);
  imageio::AnyImage image;
  ASSERT_EQ(imageio::ReadAnyImage(file, &image), S_OK) << base::LastFailure().reason;
  ASSERT_TRUE(image.deep.has_value());
  EXPECT_EQ(image.deep->width, 3u);
  EXPECT_EQ(image.deep->height, 2u);
  EXPECT_EQ(image.deep->rgba, c.rgba);
  imageio::LoadedImage chain;  // the loader's reading of the same file, which the records are
  ASSERT_EQ(chain.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr), S_OK);
  EXPECT_EQ(image.records.format, chain.format);
  for (std::uint32_t y = 0; y < 2; ++y)
    EXPECT_EQ(RowOf(image.records, y, chain.pitch), RowOf(chain, y, chain.pitch)) << y;
}

const png_color_16 kTransparentGrey = {0, 0, 0, 0, 0x1234};
const png_color_16 kTransparentRgb = {0, 0x0102, 0x0304, 0x0506, 0};

INSTANTIATE_TEST_SUITE_P(
    ColourTypes, Png16Reader,
    testing::Values(
        Png16Case{"Grey", 1, {0, 1, 0x8000, 0xFFFF, 0x1234, 0xABCD}, {0,      0,      0,      0xFFFF, 1,      1,
                                                                      1,      0xFFFF, 0x8000, 0x8000, 0x8000, 0xFFFF,
                                                                      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x1234, 0x1234,
                                                                      0x1234, 0xFFFF, 0xABCD, 0xABCD, 0xABCD, 0xFFFF}},
        Png16Case{
            "GreyAlpha", 2, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}, {10, 10, 10, 20,  30,  30,  30,  40,
                                                                                  50, 50, 50, 60,  70,  70,  70,  80,
                                                                                  90, 90, 90, 100, 110, 110, 110, 120}},
        Png16Case{"Rgb",
                  3,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0xFFFE},
                  {1,  2,  3,  0xFFFF, 4,  5,  6,  0xFFFF, 7,  8,  9,      0xFFFF,
                   10, 11, 12, 0xFFFF, 13, 14, 15, 0xFFFF, 16, 17, 0xFFFE, 0xFFFF}},
        Png16Case{"RgbaInterlaced",
                  4,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 0xFEDC},
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 0xFEDC},
                  {.interlaced = true}},
        Png16Case{"GreyWithATransparentColour",
                  1,
                  {0x1234, 5, 0x1234, 6, 7, 8},
                  {0x1234, 0x1234, 0x1234, 0,      5, 5, 5, 0xFFFF, 0x1234, 0x1234, 0x1234, 0,
                   6,      6,      6,      0xFFFF, 7, 7, 7, 0xFFFF, 8,      8,      8,      0xFFFF},
                  {.transparent = &kTransparentGrey}},
        Png16Case{"RgbWithATransparentColour",
                  3,
                  {0x0102, 0x0304, 0x0506, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0102, 0x0304, 0x0506, 10, 11, 12},
                  {0x0102, 0x0304, 0x0506, 0,      1,      2,      3,      0xFFFF, 4,  5,  6,  0xFFFF,
                   7,      8,      9,      0xFFFF, 0x0102, 0x0304, 0x0506, 0,      10, 11, 12, 0xFFFF},
                  {.transparent = &kTransparentRgb}}),
    [](const testing::TestParamInfo<Png16Case>& info) { return std::string(info.param.name); });

// The header's bit depth alone decides: an 8-bit PNG gets no deep samples.
TEST(Png16Reader, OnlyTheHeadersBitDepthMakesASixteenBitFile) {
  Bytes png = Png16File(2, 2, 4, std::vector<std::uint16_t>(16, 0x4040));
  EXPECT_TRUE(imageio::IsSixteenBitPng(png));
  png[24] = 8;
  EXPECT_FALSE(imageio::IsSixteenBitPng(png));
  const std::vector<std::uint8_t> bgra(2 * 2 * 4, 0x40);
  Bytes eightBit;
  ASSERT_EQ(imageio::EncodePng({2, 2, bgra.data(), 8}, imageio::PngChannels::kRgba, &eightBit), "");
  imageio::AnyImage image;
  ASSERT_EQ(imageio::ReadAnyImage(eightBit, &image), S_OK);
  EXPECT_FALSE(image.deep.has_value());
}

TEST(Png16Reader, RefusesDamagedFiles) {
  const Bytes whole = Png16File(3, 2, 4, std::vector<std::uint16_t>(24, 7));
  imageio::Rgba16Image image;
  EXPECT_EQ(imageio::ReadPng16(Bytes(whole.begin(), whole.end() - 20), &image), E_FAIL);
  EXPECT_EQ(std::string(base::LastFailure().reason).rfind("PNG: ", 0), 0u) << base::LastFailure().reason;
  EXPECT_EQ(imageio::ReadPng16(Bytes(whole.begin(), whole.begin() + 20), &image), E_FAIL);
  EXPECT_STREQ(base::LastFailure().reason, "PNG: not a PNG file of 16-bit samples");
}

}  // namespace
