// The DDS translation of the pipeline rows: their pixel format blocks (the DXGI numbers of the DX10
// header are the format table's, tests/pixel/format_columns_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "api/d3d8.h"
#include "imageio/dds_pixel_format.h"
#include "pixel/format_table.h"

namespace {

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
