// Every fixture written by Pillow or ImageMagick decodes to the RGBA bytes Pillow decodes from
// the same file (NAME.rgba beside it; see make_fixtures.py).
#include <functional>

#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "imageio/loaded_image.h"
#include "tests/support/image_bytes.h"

namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Scales a `bits`-wide value to 0 to 255, rounding down: 5-bit 31 gives 255, 16 gives 16 * 255 /
// 31 = 131.
std::uint8_t Widen(std::uint32_t v, std::uint32_t bits) {
  return static_cast<std::uint8_t>(v * 255 / ((1u << bits) - 1));
}

// Pixel x of a row in the record's format as red, green, blue, alpha.
using PixelToRgba = std::function<Rgba(const imageio::LoadedImage&, const std::uint8_t* row, std::uint32_t x)>;

// Pairs a D3DFMT value with the function that turns one of its pixels into RGBA.
struct FormatExpander {
  std::int32_t format;
  PixelToRgba expand;
};

// Lookup in SameRgba scans the whole table, so a format listed twice would use its last entry, and
// an unlisted one fails the test.
const FormatExpander kExpanders[] = {
    {D3DFMT_P8,
     [](const imageio::LoadedImage& im, const std::uint8_t* row, std::uint32_t x) {
       // The byte is the palette index; alpha comes from the entry's peFlags.
       const PALETTEENTRY e = im.palette[row[x]];
       return Rgba{e.peRed, e.peGreen, e.peBlue, e.peFlags};
     }},
    {D3DFMT_L8,
     [](const imageio::LoadedImage&, const std::uint8_t* row, std::uint32_t x) {
       return Rgba{row[x], row[x], row[x], 255};
     }},
    {D3DFMT_A8L8,
     [](const imageio::LoadedImage&, const std::uint8_t* p, std::uint32_t x) {
       // Two bytes a pixel: luminance first, alpha second.
       return Rgba{p[2 * x], p[2 * x], p[2 * x], p[2 * x + 1]};
     }},
    {D3DFMT_R8G8B8,
     [](const imageio::LoadedImage&, const std::uint8_t* p, std::uint32_t x) {
       // Three bytes a pixel in blue, green, red order.
       return Rgba{p[3 * x + 2], p[3 * x + 1], p[3 * x], 255};
     }},
    {D3DFMT_X8R8G8B8,
     [](const imageio::LoadedImage&, const std::uint8_t* p, std::uint32_t x) {
       // The fourth byte is ignored and alpha is always 255.
       return Rgba{p[4 * x + 2], p[4 * x + 1], p[4 * x], 255};
     }},
    {D3DFMT_A8R8G8B8,
     [](const imageio::LoadedImage&, const std::uint8_t* p, std::uint32_t x) {
       return Rgba{p[4 * x + 2], p[4 * x + 1], p[4 * x], p[4 * x + 3]};
     }},
    {D3DFMT_R5G6B5,
     [](const imageio::LoadedImage&, const std::uint8_t* p, std::uint32_t x) {
       // Two bytes make a little-endian 16-bit pixel.
       const std::uint32_t v = p[2 * x] | (p[2 * x + 1] << 8);
       // Red in the top 5 bits, green in the middle 6, blue in the low 5: 0xF800 gives 255, 0, 0.
       return Rgba{Widen(v >> 11, 5), Widen((v >> 5) & 63, 6), Widen(v & 31, 5), 255};
     }},
    {D3DFMT_A1R5G5B5,
     [](const imageio::LoadedImage&, const std::uint8_t* p, std::uint32_t x) {
       const std::uint32_t v = p[2 * x] | (p[2 * x + 1] << 8);
       // Bit 15 makes alpha fully opaque or fully transparent.
       return Rgba{Widen((v >> 10) & 31, 5), Widen((v >> 5) & 31, 5), Widen(v & 31, 5),
                   (v & 0x8000) ? std::uint8_t{255} : std::uint8_t{0}};
     }},
};

struct PillowCase {
  // Fixture file name; its reference is the same name with ".rgba" appended.
  const char* file;
  std::int32_t format;
  // When false only red, green and blue are compared.
  bool compareAlpha = true;  // false where Pillow drops the file's alpha
};

class DecodeAgainstPillow : public testing::TestWithParam<PillowCase> {};

// Decodes one fixture and compares each pixel, expanded to RGBA, with the reference bytes.
TEST_P(DecodeAgainstPillow, SameRgba) {
  const PillowCase& c = GetParam();
  const Bytes file = ReadFileBytes(FixturePath(c.file));
  const Bytes reference = ReadFileBytes(FixturePath(std::string(c.file) + ".rgba"));
  // An empty read means the fixture is missing.
  ASSERT_FALSE(file.empty());
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  ASSERT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), &info), S_OK);
  // The decoder must pick exactly the case's format, not just any format that expands to the same
  // colours.
  ASSERT_EQ(image.format, c.format);
  // The reference holds four bytes per pixel, row after row, with no padding.
  ASSERT_EQ(reference.size(), std::size_t{info.width} * info.height * 4);
  const FormatExpander* expander = nullptr;
  for (const FormatExpander& e : kExpanders)
    if (e.format == image.format) expander = &e;
  ASSERT_NE(expander, nullptr);
  for (std::uint32_t y = 0; y < info.height; ++y)
    for (std::uint32_t x = 0; x < info.width; ++x) {
      // Rows are found through the image's pitch; `x` picks the pixel within the row.
      const Rgba ours = expander->expand(image, image.pixels + std::size_t{y} * image.pitch, x);
      const std::uint8_t* theirs = reference.data() + (std::size_t{y} * info.width + x) * 4;
      // ASSERT stops at the first differing channel, so one bad pixel is reported, not thousands.
      for (int ch = 0; ch < (c.compareAlpha ? 4 : 3); ++ch)
        ASSERT_EQ(ours[ch], theirs[ch]) << "at (" << x << ", " << y << ") channel " << ch;
    }
}

// Test names allow only letters, digits and underscores, so "bmp_1bit.bmp" becomes "bmp_1bit_bmp".
std::string CaseName(const testing::TestParamInfo<PillowCase>& info) {
  std::string name = info.param.file;
  for (char& ch : name)
    if (ch == '.') ch = '_';
  return name;
}

// Palette BMPs of every depth, RLE included, decode to P8; the A1R5G5B5 case skips alpha.
INSTANTIATE_TEST_SUITE_P(Bmp, DecodeAgainstPillow,
                         testing::Values(PillowCase{"bmp_1bit.bmp", D3DFMT_P8}, PillowCase{"bmp_4bit.bmp", D3DFMT_P8},
                                         PillowCase{"bmp_8bit.bmp", D3DFMT_P8},
                                         PillowCase{"bmp_8bit_rle.bmp", D3DFMT_P8},
                                         PillowCase{"bmp_16bit_r5g6b5.bmp", D3DFMT_R5G6B5},
                                         PillowCase{"bmp_16bit_a1r5g5b5.bmp", D3DFMT_A1R5G5B5, false},
                                         PillowCase{"bmp_24bit.bmp", D3DFMT_R8G8B8},
                                         PillowCase{"bmp_32bit_bitfields_alpha.bmp", D3DFMT_A8R8G8B8}),
                         CaseName);

// PNG samples of 1 to 16 bits all decode to 8-bit formats, so the reader's scaling must give
// exactly the reference bytes.
INSTANTIATE_TEST_SUITE_P(
    Png, DecodeAgainstPillow,
    testing::Values(PillowCase{"png_grey_1bit.png", D3DFMT_L8}, PillowCase{"png_grey_2bit.png", D3DFMT_L8},
                    PillowCase{"png_grey_4bit.png", D3DFMT_L8}, PillowCase{"png_grey_8bit.png", D3DFMT_L8},
                    PillowCase{"png_grey_8bit_trns.png", D3DFMT_A8L8}, PillowCase{"png_grey_16bit.png", D3DFMT_L8},
                    PillowCase{"png_rgb_8bit.png", D3DFMT_X8R8G8B8},
                    PillowCase{"png_rgb_8bit_trns.png", D3DFMT_A8R8G8B8},
                    PillowCase{"png_rgb_16bit.png", D3DFMT_X8R8G8B8}, PillowCase{"png_palette_1bit.png", D3DFMT_P8},
                    PillowCase{"png_palette_2bit.png", D3DFMT_P8}, PillowCase{"png_palette_4bit_trns.png", D3DFMT_P8},
                    PillowCase{"png_palette_8bit.png", D3DFMT_P8}, PillowCase{"png_grey_alpha_8bit.png", D3DFMT_A8L8},
                    PillowCase{"png_grey_alpha_16bit.png", D3DFMT_A8L8},
                    PillowCase{"png_rgba_8bit.png", D3DFMT_A8R8G8B8}, PillowCase{"png_rgba_16bit.png", D3DFMT_A8R8G8B8},
                    PillowCase{"png_rgba_interlaced.png", D3DFMT_A8R8G8B8}),
    CaseName);

// Grey JPEG decodes to L8, colour JPEG to X8R8G8B8, whatever the subsampling or progressive
// coding.
INSTANTIATE_TEST_SUITE_P(Jpeg, DecodeAgainstPillow,
                         testing::Values(PillowCase{"jpeg_grey.jpg", D3DFMT_L8},
                                         PillowCase{"jpeg_colour_420.jpg", D3DFMT_X8R8G8B8},
                                         PillowCase{"jpeg_colour_444_progressive.jpg", D3DFMT_X8R8G8B8}),
                         CaseName);

// Each TGA kind appears stored bottom-up and top-down, raw and run-length coded, and must decode
// to the same formats.
INSTANTIATE_TEST_SUITE_P(
    Tga, DecodeAgainstPillow,
    testing::Values(PillowCase{"tga_grey_bottom.tga", D3DFMT_L8}, PillowCase{"tga_grey_top.tga", D3DFMT_L8},
                    PillowCase{"tga_grey_bottom_rle.tga", D3DFMT_L8}, PillowCase{"tga_grey_top_rle.tga", D3DFMT_L8},
                    PillowCase{"tga_mapped_bottom.tga", D3DFMT_P8}, PillowCase{"tga_mapped_top.tga", D3DFMT_P8},
                    PillowCase{"tga_mapped_bottom_rle.tga", D3DFMT_P8}, PillowCase{"tga_mapped_top_rle.tga", D3DFMT_P8},
                    PillowCase{"tga_rgb_bottom.tga", D3DFMT_R8G8B8}, PillowCase{"tga_rgb_top.tga", D3DFMT_R8G8B8},
                    PillowCase{"tga_rgb_bottom_rle.tga", D3DFMT_R8G8B8},
                    PillowCase{"tga_rgb_top_rle.tga", D3DFMT_R8G8B8},
                    PillowCase{"tga_rgba_bottom.tga", D3DFMT_A8R8G8B8}, PillowCase{"tga_rgba_top.tga", D3DFMT_A8R8G8B8},
                    PillowCase{"tga_rgba_bottom_rle.tga", D3DFMT_A8R8G8B8},
                    PillowCase{"tga_rgba_top_rle.tga", D3DFMT_A8R8G8B8}),
    CaseName);

// Both PPMs decode to X8R8G8B8.
INSTANTIATE_TEST_SUITE_P(Ppm, DecodeAgainstPillow,
                         testing::Values(PillowCase{"ppm_raw.ppm", D3DFMT_X8R8G8B8},
                                         PillowCase{"ppm_text_max1000.ppm", D3DFMT_X8R8G8B8}),
                         CaseName);

// A DDS fixture decoded to A8R8G8B8 with alpha compared.
INSTANTIATE_TEST_SUITE_P(Dds, DecodeAgainstPillow, testing::Values(PillowCase{"dds_a8r8g8b8.dds", D3DFMT_A8R8G8B8}),
                         CaseName);

}  // namespace
