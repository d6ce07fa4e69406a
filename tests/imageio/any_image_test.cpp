// The front door: DDS files through the tool's DDS reader (the pipeline's formats, volumes with
// their slices, levels), every other file through the reader chain, and refusals with reasons.
#include "imageio/any_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "api/d3d8.h"
#include "imageio/dds_writer.h"
#include "imageio/png_writer.h"
#include "pixel/format_table.h"
#include "tests/support/image_bytes.h"
#include "tests/support/refusal_reason.h"

namespace {

// An 8 x 4 x 4 A8R8G8B8 volume with its full chain (levels of 4, 2 and 1 slices), the DX10 header
// when asked for; each slice's first byte is its level and slice.
Bytes Volume(imageio::DdsHeader header) {
  std::vector<Bytes> levels;
  std::vector<imageio::DdsLevel> views;
  for (std::uint32_t level = 0, w = 8, h = 4, d = 4; level < 4;
       ++level, w = std::max(w / 2, 1u), h = std::max(h / 2, 1u), d = std::max(d / 2, 1u)) {
    Bytes bytes(std::size_t{w} * h * d * 4, 0xAB);
    for (std::uint32_t z = 0; z < d; ++z) bytes[std::size_t{z} * w * h * 4] = static_cast<std::uint8_t>(level * 16 + z);
    levels.push_back(std::move(bytes));
  }
  for (std::uint32_t level = 0, w = 8, h = 4; level < 4; ++level, w = std::max(w / 2, 1u), h = std::max(h / 2, 1u))
    views.push_back({levels[level].data(), w * 4, std::uint64_t{w} * h * 4});
  imageio::DdsTexture texture{D3DFMT_A8R8G8B8, 8, 4, views};
  texture.depth = 4;
  texture.header = header;
  Bytes file;
  EXPECT_EQ(imageio::EncodeDds(texture, &file), "");
  return file;
}

class FrontDoorVolume : public testing::TestWithParam<imageio::DdsHeader> {};

// Every level's box covers all its slices, a slice's storage apart.
TEST_P(FrontDoorVolume, GivesEveryLevelWithItsSlices) {
  const Bytes file = Volume(GetParam());
  imageio::AnyImage image;
  ASSERT_EQ(imageio::ReadAnyImage(file, &image), S_OK);
  EXPECT_EQ(image.faces, 1u);
  EXPECT_EQ(image.info.depth, 4u);
  EXPECT_EQ(image.info.mipLevels, 4u);
  for (std::uint32_t level = 0, d = 4; level < 4; ++level, d = std::max(d / 2, 1u)) {
    const pixel::PixelBox box = image.Box(0, level);
    EXPECT_EQ(box.back - box.front, d) << level;
    for (std::uint32_t z = 0; z < d; ++z)
      EXPECT_EQ(static_cast<const std::uint8_t*>(box.bits)[std::size_t{z} * box.slicePitch], level * 16 + z)
          << level << "," << z;
  }
  EXPECT_EQ(image.Record(0, 4), nullptr);
  EXPECT_EQ(image.Record(1, 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Headers, FrontDoorVolume,
                         testing::Values(imageio::DdsHeader::kLegacy, imageio::DdsHeader::kDx10),
                         [](const testing::TestParamInfo<imageio::DdsHeader>& info) {
                           return info.param == imageio::DdsHeader::kDx10 ? "Dx10" : "Legacy";
                         });

// A pipeline format the loader's reader does not know comes through the tool's DDS reader.
TEST(FrontDoor, ReadsTheToolsDdsFormats) {
  const Bytes blocks(16, 0x5A);
  const imageio::DdsLevel level{blocks.data(), 16};
  Bytes file;
  ASSERT_EQ(imageio::EncodeDds({pixel::kFormatAti2, 4, 4, {&level, 1}}, &file), "");
  imageio::AnyImage image;
  ASSERT_EQ(imageio::ReadAnyImage(file, &image), S_OK);
  EXPECT_EQ(static_cast<std::uint32_t>(image.info.format), pixel::kFormatAti2);
  EXPECT_EQ(image.Box(0, 0).bits, image.records.pixels);
}

// Other files go through the reader chain, as the loader reads them.
TEST(FrontDoor, ReadsOtherFilesThroughTheChain) {
  const Bytes bgra(3 * 2 * 4, 0x80);
  Bytes png;
  ASSERT_EQ(imageio::EncodePng({3, 2, bgra.data(), 12}, imageio::PngChannels::kRgba, &png), "");
  imageio::AnyImage image;
  ASSERT_EQ(imageio::ReadAnyImage(png, &image), S_OK);
  EXPECT_EQ(image.info.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(image.info.depth, 1u);
  EXPECT_EQ(image.faces, 1u);
  const pixel::PixelBox box = image.Box(0, 0);
  EXPECT_EQ(box.right, 3u);
  EXPECT_EQ(box.bottom, 2u);
  EXPECT_EQ(box.back, 1u);
}

struct RefusalCase {
  const char* name;
  Bytes file;
  Reason reason;
};

class FrontDoorRefuses : public testing::TestWithParam<RefusalCase> {};

TEST_P(FrontDoorRefuses, WithTheReason) {
  imageio::AnyImage image;
  EXPECT_TRUE(FAILED(imageio::ReadAnyImage(GetParam().file, &image)));
  EXPECT_EQ(LastReason(), GetParam().reason);
}

Bytes DdsArray() {
  Bytes file = Volume(imageio::DdsHeader::kDx10);
  file[140] = 2;  // array size
  return file;
}

INSTANTIATE_TEST_SUITE_P(Cases, FrontDoorRefuses,
                         testing::Values(RefusalCase{"Empty", {}, BadData("the file is empty")},
                                         RefusalCase{"Text", Text("hello, not an image"),
                                                     BadData("not a recognised image format")},
                                         RefusalCase{"DdsArrayOfVolumesByTheToolsReader", DdsArray(),
                                                     Unsupported("DDS: arrays of volumes are not supported")}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
