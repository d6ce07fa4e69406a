#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "imageio/readers.h"
#include "tests/support/image_bytes.h"

namespace {

HRESULT Read(imageio::LoadedImage& image, const Bytes& data) {
  return imageio::ReadJpeg(image, data.data(), static_cast<std::uint32_t>(data.size()));
}

TEST(JpegReader, GreyGivesL8WithPitchEqualToWidth) {
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, ReadFileBytes(FixturePath("jpeg_grey.jpg"))), S_OK);
  EXPECT_EQ(image.format, D3DFMT_L8);
  EXPECT_EQ(image.right, 19);
  EXPECT_EQ(image.bottom, 11);
  EXPECT_EQ(image.pitch, 19u);
  EXPECT_EQ(image.ownsPixels, 1u);
  EXPECT_EQ(image.palette, nullptr);
}

TEST(JpegReader, ColourGivesX8R8G8B8WithZeroInEveryFourthByte) {
  for (const char* name : {"jpeg_colour_420.jpg", "jpeg_colour_444_progressive.jpg"}) {
    imageio::LoadedImage image;
    ASSERT_EQ(Read(image, ReadFileBytes(FixturePath(name))), S_OK) << name;
    EXPECT_EQ(image.format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(image.pitch, 19u * 4);
    for (std::uint32_t i = 3; i < image.pitch * 11; i += 4) ASSERT_EQ(image.pixels[i], 0) << name << " byte " << i;
  }
}

TEST(JpegReader, CmykIsRefusedAndTheChainGoesOn) {
  const Bytes file = ReadFileBytes(FixturePath("jpeg_cmyk.jpg"));
  imageio::LoadedImage direct, chained;
  EXPECT_EQ(Read(direct, file), E_FAIL);
  EXPECT_EQ(LastReason(), Unsupported("JPEG: CMYK images of 4 components are not supported"));
  EXPECT_EQ(direct.pixels, nullptr);
  EXPECT_EQ(chained.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr),
            imageio::LOADERR_INVALIDDATA);
  EXPECT_TRUE(OwnsNothing(chained));
}

TEST(JpegReader, DataWithoutStartOfImageIsRefusedWithoutAReason) {
  imageio::LoadedImage image;
  base::ClearFailure();
  EXPECT_EQ(Read(image, Text("not a jpeg at all")), E_FAIL);
  EXPECT_TRUE(OwnsNothing(image));
  EXPECT_EQ(LastReason(), kNoReason);
}

TEST(JpegReader, MarkerLengthPastTheEndStopsAtTheEndOfTheBlock) {
  // An APP1 segment claiming 65520 bytes in a 16-byte block: the skip stops at the end, the block
  // starts over with a second start-of-image marker, and libjpeg refuses that.
  Bytes file = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0};
  Append(file, Repeat(0x41, 10));
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, file), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("JPEG: file ends early (Invalid JPEG file structure: two SOI markers)"));
}

TEST(JpegReader, CutInsideTheScanReadsTheBlockAgainFromItsStart) {
  // The decoder reaches the end inside the scan and is handed the block from its first byte:
  // the remaining rows decode from the restarted bytes and finishing meets a second start-of-image
  // marker, which libjpeg refuses. The pixel buffer stays with the record for the chain to free.
  Bytes file = ReadFileBytes(FixturePath("jpeg_colour_420.jpg"));
  file.resize(file.size() * 2 / 3);
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, file), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("JPEG: file ends early (Invalid JPEG file structure: two SOF markers)"));
  imageio::LoadedImage chained;
  EXPECT_EQ(chained.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr),
            imageio::LOADERR_INVALIDDATA);
  EXPECT_TRUE(OwnsNothing(chained));
}

TEST(JpegReader, MarkerSegmentsCyclingThroughTheRestartedBlockEnd) {
  // Found by fuzzing: a quantisation table running past the end swallows the restarted block's
  // start-of-image marker, so the header reader met the same segments again and again.
  const Bytes file = ReadFileBytes(std::string(PLENVORA_SOURCE_DIR) +
                                   "/fuzz/regressions/jpeg_tables_looping_through_the_restarted_block");
  ASSERT_FALSE(file.empty());
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, file), E_FAIL);
}

// A frame header and a scan header and nothing else: enough for libjpeg to check the frame.
Bytes FrameAndScan(std::uint8_t sofMarker, std::uint8_t precision, std::uint16_t width) {
  Bytes file = {0xFF,
                0xD8,
                0xFF,
                sofMarker,
                0,
                11,
                precision,
                0,
                1,
                static_cast<std::uint8_t>(width >> 8),
                static_cast<std::uint8_t>(width),
                1,
                1,
                0x11,
                0};
  Append(file, {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0});
  return file;
}

struct LibraryErrorCase {
  const char* name;
  Bytes file;
  Reason reason;
};

class JpegLibraryErrors : public testing::TestWithParam<LibraryErrorCase> {};

TEST_P(JpegLibraryErrors, BecomeTheReasonWithTheirKind) {
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, GetParam().file), E_FAIL);
  EXPECT_EQ(LastReason(), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, JpegLibraryErrors,
    testing::Values(LibraryErrorCase{"WiderThanTheLibraryDecodes", FrameAndScan(0xC0, 8, 65535),
                                     OverLimit("JPEG: Maximum supported image dimension is 65500 pixels")},
                    LibraryErrorCase{"TwelveBitSamples", FrameAndScan(0xC1, 12, 16),
                                     Unsupported("JPEG: Unsupported JPEG data precision 12")},
                    LibraryErrorCase{"LosslessProcess", FrameAndScan(0xC3, 8, 16),
                                     Unsupported("JPEG: Unsupported JPEG process: SOF type 0xc3")},
                    LibraryErrorCase{"UnknownMarker",
                                     {0xFF, 0xD8, 0xFF, 0x02, 0, 0},
                                     BadData("JPEG: Unsupported marker type 0x02")}),
    [](const testing::TestParamInfo<LibraryErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
