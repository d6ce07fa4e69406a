/*
 * Checks the order and conduct of the image reader chain. Each fixture is accepted first by its
 * own format's reader, and a headerless DIB falls through to the last one. LoadedImage::ReadImage
 * must report LOADERR_INVALIDDATA on refusal, fill the optional ImageInfo from the top record,
 * free everything a failed reader allocated and respect the byte limit set through SetImageLimits.
 * LoadedImage's freeing is also checked on a very long level chain and through Reset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "api/d3d8.h"
#include "imageio/image_limits.h"
#include "imageio/readers.h"
#include "tests/support/image_bytes.h"

namespace {

using Reader = HRESULT (*)(imageio::LoadedImage&, const std::uint8_t*, std::uint32_t);
// Order matters: FirstAccepting returns the first success, so a reader listed earlier wins over a
// later one that would also accept the same bytes.
constexpr Reader kChain[] = {imageio::ReadBmpFile, imageio::ReadPpm, imageio::ReadDds, imageio::ReadJpeg,
                             imageio::ReadPng,     imageio::ReadTga, imageio::ReadDib};

// Index in the chain of the first reader that accepts the bytes, or -1.
int FirstAccepting(const Bytes& file) {
  // 7 is the number of readers in kChain.
  for (int i = 0; i < 7; ++i) {
    imageio::LoadedImage image;
    // Any non-negative HRESULT counts as acceptance. Each reader gets a fresh image, so one
    // reader's partial output cannot affect the next.
    if (kChain[i](image, file.data(), static_cast<std::uint32_t>(file.size())) >= 0) return i;
  }
  return -1;
}

struct ChainCase {
  const char* file;
  int reader;  // position in the chain, from 0
};

class ReaderChain : public testing::TestWithParam<ChainCase> {};

TEST_P(ReaderChain, FirstAcceptingReaderIsTheFormatsOwn) {
  EXPECT_EQ(FirstAccepting(ReadFileBytes(FixturePath(GetParam().file))), GetParam().reader);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReaderChain,
                         testing::Values(ChainCase{"bmp_24bit.bmp", 0}, ChainCase{"ppm_raw.ppm", 1},
                                         ChainCase{"dds_dxt1_mips.dds", 2}, ChainCase{"jpeg_grey.jpg", 3},
                                         ChainCase{"png_rgb_8bit.png", 4}, ChainCase{"tga_rgb_bottom.tga", 5}));

TEST(ReadImage, HeaderlessDibIsAcceptedByTheLastReader) {
  const Bytes file = ReadFileBytes(FixturePath("bmp_24bit.bmp"));
  // Drops the 14-byte BMP file header so the bytes start at the info header, which only the last
  // reader (index 6) accepts.
  const Bytes dib(file.begin() + 14, file.end());
  EXPECT_EQ(FirstAccepting(dib), 6);
}

TEST(ReadImage, TextIsInvalidDataAndLeavesInfoUntouched) {
  const Bytes text = Text("Just some words, not a picture.\n");
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  // The width is preset so the test can see that a refused read leaves the caller's info
  // unwritten.
  info.width = 1234;
  EXPECT_EQ(image.ReadImage(text.data(), static_cast<std::uint32_t>(text.size()), &info), imageio::LOADERR_INVALIDDATA);
  EXPECT_EQ(info.width, 1234u);
  EXPECT_TRUE(OwnsNothing(image));
}

TEST(ReadImage, FillsInfoFromTheTopRecord) {
  const Bytes file = ReadFileBytes(FixturePath("dds_dxt5_mips.dds"));
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  // Preset to 99 so the test can see that the reader overwrites depth with 1 for this 32 x 16 DXT5
  // file of 4 levels.
  info.depth = 99;
  ASSERT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), &info), S_OK);
  EXPECT_EQ(info.width, 32u);
  EXPECT_EQ(info.height, 16u);
  EXPECT_EQ(info.depth, 1u);
  EXPECT_EQ(info.mipLevels, 4u);
  EXPECT_EQ(info.format, static_cast<std::int32_t>(D3DFMT_DXT5));
}

TEST(ReadImage, WorksWithoutInfo) {
  const Bytes file = ReadFileBytes(FixturePath("jpeg_grey.jpg"));
  imageio::LoadedImage image;
  EXPECT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr), S_OK);
  EXPECT_EQ(image.format, D3DFMT_L8);
  EXPECT_EQ(image.nextLevel, nullptr);
}

// One byte short, the file is refused by the whole chain, not only by the BMP file reader.
TEST(ReadImage, TruncatedBmpFileIsNotLoadedThroughItsFileHeader) {
  Bytes file = ReadFileBytes(FixturePath("bmp_24bit.bmp"));
  file.pop_back();
  imageio::LoadedImage image;
  EXPECT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr),
            imageio::LOADERR_INVALIDDATA);
}

TEST(ReadImage, ReaderFailingAfterItsAllocationLeavesNothingBehind) {
  // The PPM reader allocates at the height and then runs out of samples; a DDS reader failing on
  // its last level has linked records; the PNG reader fails after allocating rows.
  Bytes dds = ReadFileBytes(FixturePath("dds_dxt1_mips.dds"));
  dds.pop_back();
  Bytes png = ReadFileBytes(FixturePath("png_rgba_8bit.png"));
  png.resize(png.size() - 20);
  // The text PPM declares 4 x 4 pixels, which need 48 samples, but gives only 12.
  for (const Bytes& file : {Text("P3 4 4 255 1 2 3 4 5 6 7 8 9 10 11 12"), dds, png}) {
    imageio::LoadedImage image;
    EXPECT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr),
              imageio::LOADERR_INVALIDDATA);
    EXPECT_TRUE(OwnsNothing(image));
  }
}

TEST(ReadImage, ImagesAboveTheByteLimitAreRefused) {
  // 19 x 11 pixels of four bytes: 836 bytes of pixel memory.
  const Bytes file = ReadFileBytes(FixturePath("png_rgb_8bit.png"));
  Bytes ppm = Text("P6 19 11 255\n");
  Append(ppm, Bytes(19 * 11 * 3, 7));
  // Both files are 19 x 11 pixels, so both count the same 836 bytes against the limit.
  for (const Bytes* data : {&file, static_cast<const Bytes*>(&ppm)}) {
    imageio::LoadedImage fits, tooLarge;
    imageio::ImageLimits limits = imageio::kDefaultImageLimits;
    // A limit equal to the need passes; at one byte less (835) the same file is refused.
    limits.maxMemory = 836;
    imageio::SetImageLimits(limits);
    EXPECT_EQ(fits.ReadImage(data->data(), static_cast<std::uint32_t>(data->size()), nullptr), S_OK);
    limits.maxMemory = 835;
    imageio::SetImageLimits(limits);
    EXPECT_EQ(tooLarge.ReadImage(data->data(), static_cast<std::uint32_t>(data->size()), nullptr),
              imageio::LOADERR_INVALIDDATA);
    EXPECT_EQ(LastReason(), OverLimit(std::string(data == &file ? "PNG" : "PPM") +
                                      ": 19 x 11 pixels take 836 bytes, above the memory limit of 835"));
    // Restores the defaults, since the limits set here would otherwise carry into later tests.
    imageio::SetImageLimits(imageio::kDefaultImageLimits);
  }
}

TEST(LoadedImage, ThousandsOfLevelsAreFreedWithoutDeepRecursion) {
  // A chain far longer than any reader makes; freeing it must not recurse once per level.
  auto image = std::make_unique<imageio::LoadedImage>();
  imageio::LoadedImage* last = image.get();
  // Appends each new level to the last one, building a chain 200000 records long.
  for (int i = 0; i < 200000; ++i) last = last->nextLevel = new imageio::LoadedImage;
  // Destroying the head frees the whole chain; the test passes if this finishes without exhausting
  // the stack.
  image.reset();
}

// The pixels come from malloc and the palette from new[], each flagged as owned, and the face
// carries its own level. Reset must free all of them, each in the way it was allocated.
TEST(LoadedImage, ResetFreesOwnedMemoryAndUnlinksChains) {
  imageio::LoadedImage image;
  image.pixels = static_cast<std::uint8_t*>(std::malloc(16));
  image.ownsPixels = 1;
  image.palette = new PALETTEENTRY[256];
  image.ownsPalette = 1;
  image.nextLevel = new imageio::LoadedImage;
  image.nextFace = new imageio::LoadedImage;
  image.nextFace->nextLevel = new imageio::LoadedImage;
  image.format = 22;
  // After Reset the image owns nothing, but non-owning fields such as format keep their values.
  image.Reset();
  EXPECT_TRUE(OwnsNothing(image));
  EXPECT_EQ(image.format, 22);  // kept for the next reader to overwrite
}

}  // namespace
