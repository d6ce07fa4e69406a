#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "imageio/readers.h"
#include "tests/support/dds_header.h"
#include "tests/support/image_bytes.h"

namespace {

struct DdsLayout {
  std::uint32_t width, height, mipCount;
  std::uint32_t fourCc = 0;
  std::uint32_t flags = 0x4;
  std::uint32_t bitCount = 0;
  std::uint32_t greenMask = 0;
  std::uint32_t alphaMask = 0;
  std::uint32_t caps2 = 0;
};

// The header, followed by `dataBytes` bytes that count up (so every level's first byte differs).
Bytes MakeDds(const DdsLayout& s, std::size_t dataBytes) {
  DdsTestHeader header;
  header.height = s.height, header.width = s.width, header.mipMapCount = s.mipCount;
  header.pixelFormatFlags = s.flags, header.fourCc = s.fourCc, header.bitCount = s.bitCount;
  header.masks[1] = s.greenMask, header.masks[3] = s.alphaMask;
  header.caps2 = s.caps2;
  Bytes b = DdsHeaderBytes(header);
  for (std::size_t i = 0; i < dataBytes; ++i) Put8(b, static_cast<std::uint32_t>(i * 7));
  return b;
}

HRESULT Read(imageio::LoadedImage& image, const Bytes& data) {
  return imageio::ReadDds(image, data.data(), static_cast<std::uint32_t>(data.size()));
}

TEST(DdsReader, Dxt1MipChainOf256PointsIntoTheData) {
  const std::uint32_t pitches[] = {512, 256, 128, 64, 32, 16, 8, 8, 8};
  const std::uint32_t blockRows[] = {64, 32, 16, 8, 4, 2, 1, 1, 1};
  std::size_t total = 0;
  for (int i = 0; i < 9; ++i) total += std::size_t{pitches[i]} * blockRows[i];
  const Bytes file = MakeDds({256, 256, 9, D3DFMT_DXT1}, total);
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, file), S_OK);
  std::size_t offset = 128;
  int level = 0;
  for (const imageio::LoadedImage* r = &image; r != nullptr; r = r->nextLevel, ++level) {
    ASSERT_LT(level, 9);
    EXPECT_EQ(r->format, static_cast<std::int32_t>(D3DFMT_DXT1));
    EXPECT_EQ(r->right, 256 >> level);
    EXPECT_EQ(r->pitch, pitches[level]);
    EXPECT_EQ(r->pixels, file.data() + offset);
    EXPECT_EQ(r->ownsPixels, 0u);
    EXPECT_EQ(r->nextFace, nullptr);
    offset += std::size_t{pitches[level]} * blockRows[level];
  }
  EXPECT_EQ(level, 9);
}

TEST(DdsReader, NonSquareChainHalvesEachSideDownToOne) {
  const std::pair<int, int> sizes[] = {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
  std::size_t total = 0;
  for (auto [w, h] : sizes) total += std::size_t(w) * h * 2;
  const Bytes file = MakeDds({64, 16, 7, 0, 0x40, 16, 0x7E0}, total);
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, file), S_OK);
  const imageio::LoadedImage* r = &image;
  for (auto [w, h] : sizes) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->format, static_cast<std::int32_t>(D3DFMT_R5G6B5));
    EXPECT_EQ(r->right, w);
    EXPECT_EQ(r->bottom, h);
    EXPECT_EQ(r->pitch, static_cast<std::uint32_t>(w * 2));
    r = r->nextLevel;
  }
  EXPECT_EQ(r, nullptr);
}

TEST(DdsReader, CubeMapChainsSixFacesOfThreeLevels) {
  const std::size_t faceBytes = (16 * 16 + 8 * 8 + 4 * 4) * 4;
  const Bytes file = MakeDds({16, 16, 3, 0, 0x41, 32, 0xFF00, 0xFF000000, 0xFE00}, 6 * faceBytes);
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  ASSERT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), &info), S_OK);
  EXPECT_EQ(info.mipLevels, 3u);
  EXPECT_EQ(info.depth, 1u);
  EXPECT_EQ(info.width, 16u);
  EXPECT_EQ(info.format, static_cast<std::int32_t>(D3DFMT_A8R8G8B8));
  int faces = 0, records = 0;
  for (const imageio::LoadedImage* face = &image; face != nullptr; face = face->nextFace, ++faces) {
    EXPECT_EQ(face->pixels, file.data() + 128 + faces * faceBytes);
    for (const imageio::LoadedImage* level = face; level != nullptr; level = level->nextLevel) ++records;
  }
  EXPECT_EQ(faces, 6);
  EXPECT_EQ(records, 18);
}

TEST(DdsReader, ThousandsOfLevelsGetTheRecordsOfTheFullChainOnly) {
  // 1 x 1 DXT1 levels of 8 bytes each, all in the file: one record, whatever the count says.
  const std::uint32_t levels = 200000;
  const Bytes file = MakeDds({1, 1, levels, D3DFMT_DXT1}, std::size_t{levels} * 8);
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  ASSERT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), &info), S_OK);
  EXPECT_EQ(info.mipLevels, 1u);
  EXPECT_EQ(image.nextLevel, nullptr);
}

struct FormatCase {
  const char* name;
  DdsLayout layout;
  std::int32_t format;  // 0: refused
  Reason reason = {};   // of a refusal
};

class DdsFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(DdsFormats, ChosenByFourCcFlagsAndMasks) {
  const FormatCase& c = GetParam();
  const Bytes file = MakeDds(c.layout, 64 * 4);
  imageio::LoadedImage image;
  base::ClearFailure();
  const HRESULT hr = Read(image, file);
  if (c.format == 0) {
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(LastReason(), c.reason);
    return;
  }
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(image.format, c.format);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DdsFormats,
    testing::Values(
        FormatCase{"Dxt3", {8, 8, 1, D3DFMT_DXT3}, static_cast<std::int32_t>(D3DFMT_DXT3)},
        FormatCase{"Dxt5WithRgbFlags", {8, 8, 1, D3DFMT_DXT5, 0x40, 32}, static_cast<std::int32_t>(D3DFMT_DXT5)},
        FormatCase{"A8R8G8B8", {8, 8, 1, 0, 0x41, 32, 0xFF00, 0xFF000000}, D3DFMT_A8R8G8B8},
        FormatCase{"AlphaMaskNotTopByte",
                   {8, 8, 1, 0, 0x41, 32, 0xFF00, 0xFF00},
                   0,
                   Unsupported("DDS: pixel format with flags 0x41 and 32 bits is not supported")},
        FormatCase{"X8R8G8B8", {8, 8, 1, 0, 0x40, 32}, D3DFMT_X8R8G8B8},
        FormatCase{"R5G6B5", {8, 8, 1, 0, 0x40, 16, 0x7E0}, D3DFMT_R5G6B5},
        FormatCase{"X1R5G5B5", {8, 8, 1, 0, 0x40, 16, 0x3E0}, D3DFMT_X1R5G5B5},
        FormatCase{"A1R5G5B5", {8, 8, 1, 0, 0x41, 16, 0x3E0, 0x8000}, D3DFMT_A1R5G5B5},
        FormatCase{"A4R4G4B4", {8, 8, 1, 0, 0x41, 16, 0xF0, 0xF000}, D3DFMT_A4R4G4B4},
        FormatCase{"Luminance",
                   {8, 8, 1, 0, 0x20000, 8},
                   0,
                   Unsupported("DDS: pixel format with flags 0x20000 and 8 bits is not supported")},
        FormatCase{
            "UnknownFourCc", {8, 8, 1, 0x31495441 /* ATI1 */}, 0, Unsupported("DDS: FourCC 'ATI1' is not supported")},
        FormatCase{"PartialCube",
                   {8, 8, 1, D3DFMT_DXT1, 4, 0, 0, 0, 0x0C00},
                   0,
                   Unsupported("DDS: cube map with only 2 of its 6 faces is not supported")},
        FormatCase{"ZeroWidth", {0, 8, 1, D3DFMT_DXT1}, 0, BadData("DDS: size 0 x 8 has no pixels")},
        FormatCase{
            "ZeroHeightWithEndlessMips", {8, 0, 0xFFFFFFFF, D3DFMT_DXT1}, 0, BadData("DDS: size 8 x 0 has no pixels")},
        FormatCase{"WidthAbove31Bits",
                   {0x80000000u, 1, 1, D3DFMT_DXT1},
                   0,
                   OverLimit("DDS: 2147483648 x 1 pixels exceed the largest side, 2147483647")},
        FormatCase{"PitchAbove32Bits",
                   {0x7FFFFFFF, 1, 1, 0, 0x40, 32},
                   0,
                   OverLimit("DDS: a row of level 0 takes more than 4 GiB")},
        FormatCase{"EndlessMipsRunOutOfData",
                   {1, 1, 0xFFFFFFFF, D3DFMT_DXT1},
                   0,
                   BadData("DDS: mip count 4294967295 exceeds the size (1 x 1 has 1 level(s))")}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(DdsReader, OneByteShortOfTheLastLevelIsRefused) {
  const std::size_t needed = 32 * 32 / 2 + 16 * 16 / 2 + 8 * 8 / 2;  // DXT1: half a byte per pixel
  imageio::LoadedImage exact, shortOne;
  EXPECT_EQ(Read(exact, MakeDds({32, 32, 3, D3DFMT_DXT1}, needed)), S_OK);
  EXPECT_EQ(Read(shortOne, MakeDds({32, 32, 3, D3DFMT_DXT1}, needed - 1)), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("DDS: file ends inside level 2 of face 0"));
}

TEST(DdsReader, MipCountBeyondTheSmallestLevelIsNamedWhenTheDataRunsOut) {
  // 4 x 4 DXT1 holds three levels (4, 2, 1 pixels wide) of 8 bytes each; a fourth is asked for.
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, MakeDds({4, 4, 40, D3DFMT_DXT1}, 3 * 8)), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("DDS: mip count 40 exceeds the size (4 x 4 has 3 level(s))"));
}

TEST(DdsReader, MipCountBeyondTheFullChainIsCappedWhenTheFileHoldsIt) {
  // 256 x 256 DXT1 claiming 255 levels, all in the file: levels 9 to 254 would be 1 x 1 again,
  // so the chain stops at its ninth level, 1 x 1.
  const std::size_t fullChain = 256 * 256 / 2 + 128 * 128 / 2 + 64 * 64 / 2 + 32 * 32 / 2 + 16 * 16 / 2 + 8 * 8 / 2 +
                                3 * 8;  // 4 x 4, 2 x 2 and 1 x 1 take a block each
  const Bytes file = MakeDds({256, 256, 255, D3DFMT_DXT1}, fullChain + (255 - 9) * 8);
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  ASSERT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), &info), S_OK);
  EXPECT_EQ(info.mipLevels, 9u);
  const imageio::LoadedImage* last = &image;
  while (last->nextLevel != nullptr) last = last->nextLevel;
  EXPECT_EQ(last->right, 1);
  EXPECT_EQ(last->pixels, file.data() + 128 + fullChain - 8);
}

TEST(DdsReader, EachCubeFaceStartsAfterTheSurplusLevelsOfTheFaceBefore) {
  // 4 x 4 DXT1 faces of mip count 5: levels of 4, 2 and 1 pixels, then two more 1 x 1 levels
  // that get no records; every level is one 8-byte block, so face k starts at 128 + 40 k.
  const Bytes file = MakeDds({4, 4, 5, D3DFMT_DXT1, 0x4, 0, 0, 0, 0xFE00}, 6 * 5 * 8);
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, file), S_OK);
  int face = 0;
  for (const imageio::LoadedImage* head = &image; head != nullptr; head = head->nextFace, ++face) {
    int levels = 0;
    for (const imageio::LoadedImage* level = head; level != nullptr; level = level->nextLevel, ++levels)
      EXPECT_EQ(level->pixels, file.data() + 128 + 40 * face + 8 * levels) << face << " " << levels;
    EXPECT_EQ(levels, 3) << face;
  }
  EXPECT_EQ(face, 6);
  imageio::LoadedImage shortOne;  // the last face's surplus levels are one byte short
  EXPECT_EQ(Read(shortOne, MakeDds({4, 4, 5, D3DFMT_DXT1, 0x4, 0, 0, 0, 0xFE00}, 6 * 5 * 8 - 1)), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("DDS: mip count 5 exceeds the size (4 x 4 has 3 level(s))"));
}

TEST(DdsReader, ShortHeaderIsRefused) {
  Bytes file = MakeDds({4, 4, 1, D3DFMT_DXT1}, 8);
  file.resize(127);
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, file), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("DDS: file ends inside the header (127 of 128 bytes)"));
}

}  // namespace
