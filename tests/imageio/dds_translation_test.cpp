// The DDS translation table: pixel format blocks of the pipeline rows and the DXGI numbers of the
// DX10 header, checked by properties a wrong row breaks (and, in the writer tests, by Pillow).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "api/d3d8.h"
#include "imageio/dds_pixel_format.h"
#include "pixel/block_encodings.h"
#include "pixel/format_table.h"

namespace {

std::vector<pixel::FormatDesc> AllRows() { return {pixel::AllFormatsBegin(), pixel::AllFormatsEnd()}; }

bool Premultiplied(std::uint32_t code) {
  const pixel::BlockEncoding* encoding = pixel::FindBlockEncoding(code);
  return encoding != nullptr && encoding->premultiplied;
}

class EveryFormat : public testing::TestWithParam<pixel::FormatDesc> {};

// A number names one format; only a premultiplied block format shares the numbers of its
// straight-alpha twin, which the lookup by number returns.
TEST_P(EveryFormat, DxgiNumbersLeadBackToTheFormat) {
  const pixel::FormatDesc& row = GetParam();
  const imageio::DxgiFormats dxgi = imageio::DxgiFormatsOf(row.code);
  if (dxgi.plain == 0) {
    EXPECT_EQ(dxgi.srgb, 0u) << "an sRGB twin without a plain number";
    return;
  }
  const std::optional<imageio::DxgiMatch> plain = imageio::FormatFromDxgi(dxgi.plain);
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->srgb);
  if (Premultiplied(row.code)) {
    EXPECT_NE(plain->code, row.code);
    EXPECT_FALSE(Premultiplied(plain->code));
    EXPECT_EQ(pixel::FindBlockEncoding(plain->code)->opaque, pixel::FindBlockEncoding(row.code)->opaque);
  } else {
    EXPECT_EQ(plain->code, row.code);
  }
  if (dxgi.srgb != 0) {
    const std::optional<imageio::DxgiMatch> srgb = imageio::FormatFromDxgi(dxgi.srgb);
    ASSERT_TRUE(srgb.has_value());
    EXPECT_TRUE(srgb->srgb);
    EXPECT_EQ(srgb->code, plain->code);
  }
}

// sRGB twins exist for 8-bit red, green and blue and for the colour blocks (BC1 to BC3), nothing else.
TEST_P(EveryFormat, SrgbTwinsExactlyForEightBitColourAndColourBlocks) {
  const pixel::FormatDesc& row = GetParam();
  const imageio::DxgiFormats dxgi = imageio::DxgiFormatsOf(row.code);
  if (dxgi.plain == 0) return;
  const bool eightBitColour = row.storage == pixel::FormatStorage::Packed && row.formatClass == pixel::kClassColor &&
                              row.redBits == 8 && row.greenBits == 8 && row.blueBits == 8;
  const bool colourBlocks = row.storage == pixel::FormatStorage::Block && row.blueBits != 0;
  EXPECT_EQ(dxgi.srgb != 0, eightBitColour || colourBlocks);
}

// DXGI numbers the block formats in triples from 70: BC1 typeless, UNORM, UNORM_SRGB; then BC2 ...
// BC5 (whose third is SNORM). The row's number must be the UNORM of its encoder's family.
TEST_P(EveryFormat, BlockNumbersAreTheirEncodersUnorm) {
  const pixel::FormatDesc& row = GetParam();
  const pixel::BlockEncoding* encoding = pixel::FindBlockEncoding(row.code);
  if (encoding == nullptr) return;
  const std::map<bcn::Format, std::uint32_t> family = {
      {bcn::Format::kBC1, 1}, {bcn::Format::kBC2, 2}, {bcn::Format::kBC3, 3},
      {bcn::Format::kBC4, 4}, {bcn::Format::kBC5, 5},
  };
  const imageio::DxgiFormats dxgi = imageio::DxgiFormatsOf(row.code);
  EXPECT_EQ(dxgi.plain, 70 + 3 * (family.at(encoding->opaque) - 1) + 1);
  if (dxgi.srgb != 0) {
    EXPECT_EQ(dxgi.srgb, dxgi.plain + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(AllRows, EveryFormat, testing::ValuesIn(AllRows()),
                         [](const testing::TestParamInfo<pixel::FormatDesc>& info) {
                           return std::string(info.param.name);
                         });

TEST(DxgiNumbers, NoNumberServesTwoUnrelatedFormats) {
  std::map<std::uint32_t, std::uint32_t> owner;
  for (const pixel::FormatDesc& row : AllRows()) {
    const imageio::DxgiFormats dxgi = imageio::DxgiFormatsOf(row.code);
    for (const std::uint32_t number : {dxgi.plain, dxgi.srgb}) {
      if (number == 0) continue;
      const auto [it, fresh] = owner.emplace(number, row.code);
      if (!fresh) {
        EXPECT_TRUE(Premultiplied(row.code) || Premultiplied(it->second))
            << number << " names " << pixel::FindAnyFormat(it->second)->name << " and " << row.name;
      }
    }
  }
  EXPECT_EQ(imageio::FormatFromDxgi(0), std::nullopt);
  EXPECT_EQ(imageio::FormatFromDxgi(98), std::nullopt);  // BC7: no format of the table
  EXPECT_EQ(imageio::DxgiFormatsOf(0x1234).plain, 0u);
  EXPECT_EQ(imageio::DxgiFormatsOf(D3DFMT_P8).plain, 0u) << "a DX10 header carries no palette";
}

// The pixel format blocks of the pipeline rows, worked out from the DDS descriptions.
struct PipelineDescription {
  const char* name;
  std::uint32_t code;
  imageio::DdsPixelFormat format;
};

class PipelineFormatBlock : public testing::TestWithParam<PipelineDescription> {};

TEST_P(PipelineFormatBlock, IsTheStandardDescription) {
  const PipelineDescription& c = GetParam();
  const std::optional<imageio::DdsPixelFormat> format = imageio::DescribeDdsFormat(c.code);
  ASSERT_TRUE(format.has_value());
  EXPECT_EQ(format->flags, c.format.flags);
  EXPECT_EQ(format->fourCc, c.format.fourCc);
  EXPECT_EQ(format->bitCount, c.format.bitCount);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(format->masks[i], c.format.masks[i]) << "mask " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineFormatBlock,
    testing::Values(
        PipelineDescription{
            "A8B8G8R8",
            pixel::kFormatA8B8G8R8,
            {imageio::kDdpfRgb | imageio::kDdpfAlphaPixels, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}}},
        PipelineDescription{"ATI1", pixel::kFormatAti1, {imageio::kDdpfFourCc, 0x31495441, 0, {}}},
        PipelineDescription{"ATI2", pixel::kFormatAti2, {imageio::kDdpfFourCc, 0x32495441, 0, {}}}),
    [](const testing::TestParamInfo<PipelineDescription>& info) { return std::string(info.param.name); });

}  // namespace
