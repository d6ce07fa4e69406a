// The tool's DDS reader refuses what it cannot read with one reason and its kind, before reading
// past the data: each case is a file the DDS writer made, then damaged in one field.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "base/failure.h"
#include "imageio/dds_file_reader.h"
#include "imageio/dds_writer.h"
#include "tests/support/image_bytes.h"
#include "tests/support/refusal_reason.h"

namespace {

// A 4 x 4 texture of two levels in the format, through the DDS writer.
Bytes WrittenDds(std::uint32_t format, imageio::DdsHeader header = imageio::DdsHeader::kLegacy, bool cube = false) {
  const Bytes pixels(64, 0x5A);
  std::vector<imageio::DdsLevel> levels;
  for (int face = 0; face < (cube ? 6 : 1); ++face)
    for (std::uint32_t level = 0; level < 2; ++level) levels.push_back({pixels.data(), 16, 64});
  imageio::DdsTexture texture{format, 4, 4, levels};
  texture.header = header;
  texture.cube = cube;
  std::vector<std::uint8_t> file;
  EXPECT_EQ(imageio::EncodeDds(texture, &file), "");
  return file;
}

void Set32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct RefusalCase {
  const char* name;
  Bytes (*file)();
  Reason reason;
};

Bytes ShortHeader() {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8);
  dds.resize(100);
  return dds;
}
Bytes NoPixels() {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8);
  Set32(dds, 16, 0);
  return dds;
}
Bytes TooWide() {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8);
  Set32(dds, 16, 0x80000000u);
  return dds;
}
Bytes UnknownMasks() {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8);
  Set32(dds, 92, 0xFF);  // red mask where blue belongs
  return dds;
}
Bytes UnknownFourCc() {
  Bytes dds = WrittenDds(D3DFMT_DXT1);
  Set32(dds, 84, MakeFourCC('B', 'C', '7', 'X'));
  return dds;
}
Bytes UnknownDxgi() {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8, imageio::DdsHeader::kDx10);
  Set32(dds, 128, 94);  // BC6H_TYPELESS
  return dds;
}
// An array of three layers whose file holds the data of one.
Bytes ArrayLongerThanItsData() {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8, imageio::DdsHeader::kDx10);
  Set32(dds, 140, 3);
  return dds;
}
Bytes WithArraySize(std::uint32_t layers) {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8, imageio::DdsHeader::kDx10);
  Set32(dds, 140, layers);
  return dds;
}
Bytes TooManyLayers() { return WithArraySize(5000); }
Bytes LayersTheFileCannotHold() { return WithArraySize(2048); }
Bytes ArrayOfVolumes() {
  Bytes dds = WithArraySize(2);
  Set32(dds, 132, 4);  // resource dimension: 3D
  Set32(dds, 24, 2);   // depth
  return dds;
}
Bytes CutDx10Header() {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8, imageio::DdsHeader::kDx10);
  dds.resize(140);
  return dds;
}
Bytes PartialCube() {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8, imageio::DdsHeader::kLegacy, true);
  Set32(dds, 112, 0x200 | 0x400 | 0x800);
  return dds;
}
Bytes TooManyLevels() {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8);
  Set32(dds, 28, 4);
  return dds;
}
Bytes CutLevel() {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8);
  dds.pop_back();
  return dds;
}
// A volume claiming 2^31 - 1 slices: the level's size is checked without multiplying past 64 bits.
Bytes HugeVolume() {
  Bytes dds = WrittenDds(D3DFMT_A8R8G8B8);
  Set32(dds, 24, 0x7FFFFFFF);
  Set32(dds, 28, 1);
  Set32(dds, 112, 0x200000);
  return dds;
}
Bytes CutPalette() {
  Bytes dds = WrittenDds(D3DFMT_P8);
  dds.resize(128 + 1000);
  return dds;
}

class DdsFileReaderRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(DdsFileReaderRefusal, OneReasonAndItsKind) {
  const Bytes file = GetParam().file();
  imageio::LoadedImage image;
  base::ClearFailure();
  EXPECT_EQ(imageio::ReadDdsFile(file.data(), static_cast<std::uint32_t>(file.size()), image, nullptr), E_FAIL);
  EXPECT_EQ(LastReason(), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DdsFileReaderRefusal,
    testing::Values(
        RefusalCase{"ShortHeader", ShortHeader, BadData("DDS: file ends inside the header (100 of 128 bytes)")},
        RefusalCase{"NoPixels", NoPixels, BadData("DDS: size 0 x 4 has no pixels")},
        RefusalCase{"TooWide", TooWide, OverLimit("DDS: 2147483648 x 4 pixels exceed the largest side, 2147483647")},
        RefusalCase{"UnknownMasks", UnknownMasks,
                    Unsupported("DDS: pixel format with flags 0x41, 32 bits and masks 000000FF 0000FF00 000000FF "
                                "FF000000 is not supported")},
        RefusalCase{"UnknownFourCc", UnknownFourCc, Unsupported("DDS: FourCC 'BC7X' is not supported")},
        RefusalCase{"UnknownDxgi", UnknownDxgi, Unsupported("DDS: DXGI format 94 is not supported")},
        RefusalCase{"ArrayLongerThanItsData", ArrayLongerThanItsData, BadData("DDS: file ends inside level 0 of face 1")},
        RefusalCase{"TooManyLayers", TooManyLayers, OverLimit("DDS: 5000 array layers exceed the most, 2048")},
        RefusalCase{"LayersTheFileCannotHold", LayersTheFileCannotHold,
                    BadData("DDS: file ends before its 2048 face(s) and layer(s)")},
        RefusalCase{"ArrayOfVolumes", ArrayOfVolumes, Unsupported("DDS: arrays of volumes are not supported")},
        RefusalCase{"CutDx10Header", CutDx10Header,
                    BadData("DDS: file ends inside the DX10 header (140 of 148 bytes)")},
        RefusalCase{"PartialCube", PartialCube,
                    Unsupported("DDS: cube map with only 2 of its 6 faces is not supported")},
        RefusalCase{"TooManyLevels", TooManyLevels,
                    BadData("DDS: mip count 4 exceeds the size (4 x 4 x 1 has 3 level(s))")},
        RefusalCase{"CutLevel", CutLevel, BadData("DDS: file ends inside level 1 of face 0")},
        RefusalCase{"HugeVolume", HugeVolume, BadData("DDS: file ends inside level 0 of face 0")},
        RefusalCase{"CutPalette", CutPalette, BadData("DDS: file ends inside the palette")}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Not a DDS file: E_FAIL without a reason, so the caller may try other readers.
TEST(DdsFileReader, OtherFilesAreLeftAlone) {
  const Bytes png = ReadFileBytes(FixturePath("png_rgb_8bit.png"));
  imageio::LoadedImage image;
  base::ClearFailure();
  EXPECT_EQ(imageio::ReadDdsFile(png.data(), static_cast<std::uint32_t>(png.size()), image, nullptr), E_FAIL);
  EXPECT_EQ(LastReason(), kNoReason);
}

}  // namespace
