#include <cmath>

#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "imageio/readers.h"
#include "tests/support/image_bytes.h"

namespace {

HRESULT Read(imageio::LoadedImage& image, const Bytes& data) {
  return imageio::ReadPng(image, data.data(), static_cast<std::uint32_t>(data.size()));
}

Bytes Fixture(const char* name) { return ReadFileBytes(FixturePath(name)); }
Bytes Reference(const char* name) { return ReadFileBytes(FixturePath(std::string(name) + ".rgba")); }

TEST(PngReader, RgbaSixteenBitGivesA8R8G8B8InBlueGreenRedAlphaOrder) {
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, Fixture("png_rgba_16bit.png")), S_OK);
  EXPECT_EQ(image.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(image.pitch, 19u * 4);
  const Bytes ref = Reference("png_rgba_16bit.png");
  EXPECT_EQ(RowOf(image, 0, 4), (Bytes{ref[2], ref[1], ref[0], ref[3]}));
}

TEST(PngReader, RgbWithoutTransparencyGivesX8R8G8B8WithOpaqueFiller) {
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, Fixture("png_rgb_8bit.png")), S_OK);
  EXPECT_EQ(image.format, D3DFMT_X8R8G8B8);
  for (std::uint32_t i = 3; i < image.pitch * 11; i += 4) ASSERT_EQ(image.pixels[i], 0xFF) << i;
}

TEST(PngReader, RgbWithTransparentColourGivesA8R8G8B8WithAlphaZeroOnIt) {
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, Fixture("png_rgb_8bit_trns.png")), S_OK);
  EXPECT_EQ(image.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(image.pixels[4 * 19 * 4 + 4 * 5 + 3], 0);  // the transparent colour sits at (5, 4)
  EXPECT_EQ(image.pixels[3], 0xFF);
}

TEST(PngReader, OneBitGreyGivesL8OfZeroAnd255) {
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, Fixture("png_grey_1bit.png")), S_OK);
  EXPECT_EQ(image.format, D3DFMT_L8);
  bool sawBlack = false, sawWhite = false;
  for (int y = 0; y < 11; ++y)
    for (std::uint8_t v : RowOf(image, y, 19)) {
      ASSERT_TRUE(v == 0 || v == 255) << int(v);
      (v == 0 ? sawBlack : sawWhite) = true;
    }
  EXPECT_TRUE(sawBlack && sawWhite);
}

TEST(PngReader, GreyWithTransparencyGivesA8L8) {
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, Fixture("png_grey_8bit_trns.png")), S_OK);
  EXPECT_EQ(image.format, D3DFMT_A8L8);
  EXPECT_EQ(image.pitch, 38u);
}

TEST(PngReader, FourBitPaletteGivesOneIndexPerByteAndWhiteBeyondThePalette) {
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, Fixture("png_palette_4bit_trns.png")), S_OK);
  EXPECT_EQ(image.format, D3DFMT_P8);
  EXPECT_EQ(image.pitch, 19u);
  ASSERT_NE(image.palette, nullptr);
  EXPECT_EQ(image.palette[0].peFlags, 0);
  EXPECT_EQ(image.palette[1].peFlags, 128);
  EXPECT_EQ(image.palette[2].peFlags, 255);
  EXPECT_EQ(image.palette[3].peFlags, 255);
  for (int y = 0; y < 11; ++y)
    for (std::uint8_t v : RowOf(image, y, 19)) ASSERT_LT(v, 16);
  for (int i = 16; i < 256; ++i) {
    const PALETTEENTRY e = image.palette[i];
    ASSERT_EQ((Bytes{e.peRed, e.peGreen, e.peBlue, e.peFlags}), (Bytes{255, 255, 255, 255})) << i;
  }
}

std::uint8_t GammaEntry(std::uint8_t v, double exponent) {
  return static_cast<std::uint8_t>(std::pow(v * 0.00392156862745098, exponent) * 255 + 0.5);
}

// Palette images: every pixel's palette colour against the file's colour (Pillow ignores gamma)
// passed once through the table. An exponent of 0 means the identity.
struct GammaCase {
  const char* file;
  double exponent;
};

class PngPaletteGamma : public testing::TestWithParam<GammaCase> {};

TEST_P(PngPaletteGamma, TableIsAppliedExactlyOnce) {
  const GammaCase& c = GetParam();
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, Fixture(c.file)), S_OK);
  ASSERT_EQ(image.format, D3DFMT_P8);
  const Bytes ref = Reference(c.file);
  for (std::uint32_t i = 0; i < 19 * 11; ++i) {
    const PALETTEENTRY e = image.palette[image.pixels[(i / 19) * image.pitch + i % 19]];
    const Bytes expected = c.exponent == 0
                               ? Bytes{ref[4 * i], ref[4 * i + 1], ref[4 * i + 2]}
                               : Bytes{GammaEntry(ref[4 * i], c.exponent), GammaEntry(ref[4 * i + 1], c.exponent),
                                       GammaEntry(ref[4 * i + 2], c.exponent)};
    ASSERT_EQ((Bytes{e.peRed, e.peGreen, e.peBlue}), expected) << "pixel " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PngPaletteGamma,
                         testing::Values(GammaCase{"png_palette_gamma100.png", 1 / (double{1.0f} * double{2.2f})},
                                         GammaCase{"png_palette_gamma045.png", 0},  // 1 / (0.45455 * 2.2) ~ 1
                                         GammaCase{"png_palette_srgb.png", 0}));

TEST(PngReader, GammaTableForFileGammaOneMaps128To186) {
  EXPECT_EQ(GammaEntry(128, 1 / (double{1.0f} * double{2.2f})), 186);
}

TEST(PngReader, RgbWithFileGammaOneIsCorrectedBySamples) {
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, Fixture("png_rgb_gamma100.png")), S_OK);
  const Bytes ref = Reference("png_rgb_gamma100.png");
  for (std::uint32_t i = 0; i < 19 * 11; ++i)
    for (int c = 0; c < 3; ++c) {
      const int ours = image.pixels[(i / 19) * image.pitch + (i % 19) * 4 + (2 - c)];
      ASSERT_NEAR(ours, GammaEntry(ref[4 * i + c], 1 / 2.2), 1) << "pixel " << i << " channel " << c;
    }
}

TEST(PngReader, CutShortFailsWithEFail) {
  Bytes file = Fixture("png_rgb_8bit.png");
  file.resize(file.size() / 2);
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, file), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("PNG: file ends inside the IDAT data"));
}

TEST(PngReader, SignaturePrefixPassesTheTestAndFailsInTheLibrary) {
  const Bytes file = Fixture("png_rgb_8bit.png");
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, Bytes(file.begin(), file.begin() + 5)), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("PNG: file ends inside the signature"));
  base::ClearFailure();
  EXPECT_EQ(Read(image, Text("\x89PNX")), E_FAIL);
  EXPECT_EQ(LastReason(), kNoReason);  // not a PNG signature
}

TEST(PngReader, DamagedHeaderCrcFailsWithEFail) {
  Bytes file = Fixture("png_rgb_8bit.png");
  file[29] ^= 0xFF;  // inside the IHDR CRC
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, file), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("PNG: IHDR: CRC error"));
}

// The PNG chunk checksum (CRC-32 of the type and data), bit by bit.
std::uint32_t ChunkCrc(const Bytes& typeAndData) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : typeAndData) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The fixture with its IHDR width replaced and the chunk's checksum made to match.
Bytes WithWidth(std::uint32_t width) {
  Bytes file = Fixture("png_rgb_8bit.png");
  for (int i = 0; i < 4; ++i) file[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
  const std::uint32_t crc = ChunkCrc(Bytes(file.begin() + 12, file.begin() + 29));
  for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return file;
}

TEST(PngReader, LibraryLimitsAndDamageAreToldApart) {
  imageio::LoadedImage wide, zero;
  EXPECT_EQ(Read(wide, WithWidth(2000000)), E_FAIL);
  EXPECT_EQ(LastReason(), OverLimit("PNG: Invalid IHDR data (Image width exceeds user limit in IHDR)"));
  EXPECT_EQ(Read(zero, WithWidth(0)), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("PNG: Invalid IHDR data (Image width is zero in IHDR)"));
}

}  // namespace
