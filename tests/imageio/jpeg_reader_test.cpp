#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "api/d3d8.h"
#include "imageio/readers.h"
#include "tests/support/image_bytes.h"
#include "tests/support/test_paths.h"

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
  // the remaining rows decode from the restarted bytes, and after the scan libjpeg warns about
  // the bytes it skips to find the next marker; the warning ends the read. The pixel buffer
  // stays with the record for the chain to free.
  Bytes file = ReadFileBytes(FixturePath("jpeg_colour_420.jpg"));
  file.resize(file.size() * 2 / 3);
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, file), E_FAIL);
  EXPECT_EQ(LastReason(),
            BadData("JPEG: file ends early (Corrupt JPEG data: 19 extraneous bytes before marker 0xc0)"));
  imageio::LoadedImage chained;
  EXPECT_EQ(chained.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr),
            imageio::LOADERR_INVALIDDATA);
  EXPECT_TRUE(OwnsNothing(chained));
}

TEST(JpegReader, MarkerSegmentsCyclingThroughTheRestartedBlockEnd) {
  // Found by fuzzing: a quantisation table running past the end swallows the restarted block's
  // start-of-image marker, so the header reader met the same segments again and again.
  const Bytes file = ReadFileBytes(SourceFolder() +
                                   "/fuzz/regressions/read_image/jpeg_tables_looping_through_the_restarted_block");
  ASSERT_FALSE(file.empty());
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, file), E_FAIL);
}

// A progressive grey JPEG of 64 x 64 pixels and `scans` scans (64 to 694), written by libjpeg
// itself, so its progression is valid: the DC band in one scan, then each AC coefficient alone,
// first at some successive-approximation bit and refined down to bit 0.
Bytes ProgressiveGreyJpeg(int scans) {
  std::vector<jpeg_scan_info> script;
  script.push_back(jpeg_scan_info{1, {0}, 0, 0, 0, 0});
  int refinements = scans - 64;
  for (int k = 1; k <= 63; ++k) {
    const int low = std::min(refinements, 10);  // libjpeg takes bits up to 10
    refinements -= low;
    script.push_back(jpeg_scan_info{1, {0}, k, k, 0, low});
    for (int bit = low; bit > 0; --bit) script.push_back(jpeg_scan_info{1, {0}, k, k, bit, bit - 1});
  }
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = cinfo.image_height = 64;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  cinfo.scan_info = script.data();
  cinfo.num_scans = static_cast<int>(script.size());
  jpeg_start_compress(&cinfo, TRUE);
  std::uint8_t row[64];
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < 64; ++x) row[x] = static_cast<std::uint8_t>(x * 4 ^ cinfo.next_scanline * 3);
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes file(out, out + outSize);
  std::free(out);
  return file;
}

// The progressive fixture with its ten scans and their Huffman tables played `times` times. From
// the second round on, the refinement scans meet coefficients the first round already refined,
// so the decoder falls out of step with the data and warns; a decoder that reads on through
// the warnings decodes all the rounds.
Bytes RepeatedScans(int times) {
  const Bytes file = ReadFileBytes(FixturePath("jpeg_colour_444_progressive.jpg"));
  std::size_t firstTable = 2;  // the first table definition or scan
  while (!(file[firstTable] == 0xFF && (file[firstTable + 1] == 0xC4 || file[firstTable + 1] == 0xDA))) ++firstTable;
  const Bytes scans(file.begin() + static_cast<std::ptrdiff_t>(firstTable), file.end() - 2);  // up to the EOI
  Bytes bomb(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(firstTable));
  for (int i = 0; i < times; ++i) Append(bomb, scans);
  Append(bomb, {0xFF, 0xD9});
  return bomb;
}

TEST(JpegReader, ScansAreCountedUpToTheLimit) {
  imageio::LoadedImage atTheLimit, oneMore;
  ASSERT_EQ(Read(atTheLimit, ProgressiveGreyJpeg(100)), S_OK);
  EXPECT_EQ(atTheLimit.right, 64);
  EXPECT_EQ(Read(oneMore, ProgressiveGreyJpeg(101)), E_FAIL);
  EXPECT_EQ(LastReason(), OverLimit("JPEG: more than 100 scans"));
}

struct ScanBomb {
  const char* name;
  Bytes file;
  Reason reason;
};

class JpegScanBombs : public testing::TestWithParam<ScanBomb> {};

// Files whose scans go on and on end at the scan limit, or at the first warning.
TEST_P(JpegScanBombs, AreRefusedLongBeforeTheirLastScan) {
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, GetParam().file), E_FAIL);
  EXPECT_EQ(LastReason(), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegScanBombs,
    testing::Values(ScanBomb{"ValidProgressionOf694Scans", ProgressiveGreyJpeg(694),
                             OverLimit("JPEG: more than 100 scans")},
                    ScanBomb{"TenScansPlayed1000Times", RepeatedScans(1000),
                             BadData("JPEG: Corrupt JPEG data: premature end of data segment")}),
    [](const testing::TestParamInfo<ScanBomb>& info) { return std::string(info.param.name); });

TEST(JpegReader, WarningsAboutTheDataEndTheReadButNotesAboutTheHeaderDoNot) {
  const Bytes file = ReadFileBytes(FixturePath("jpeg_grey.jpg"));
  imageio::LoadedImage original;
  ASSERT_EQ(Read(original, file), S_OK);

  Bytes junkBetweenMarkers = file;  // one stray byte after the JFIF segment, before the tables
  junkBetweenMarkers.insert(junkBetweenMarkers.begin() + 20, 0x5A);
  imageio::LoadedImage junk;
  EXPECT_EQ(Read(junk, junkBetweenMarkers), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("JPEG: Corrupt JPEG data: 1 extraneous bytes before marker 0xdb"));

  Bytes laterJfif = file;  // JFIF 3.01: libjpeg notes the unknown version and reads on
  ASSERT_EQ(Bytes(laterJfif.begin() + 6, laterJfif.begin() + 11), Text(std::string("JFIF\0", 5)));
  laterJfif[11] = 3;
  imageio::LoadedImage later;
  ASSERT_EQ(Read(later, laterJfif), S_OK);
  EXPECT_EQ(RowOf(later, 5, 19), RowOf(original, 5, 19));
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
