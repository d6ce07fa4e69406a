// The KTX2 writer against the KTX2 reference: its worked file byte for byte, its worked data format
// descriptors word for word, the layout rules (smallest level first, each aligned to
// lcm(texel block bytes, 4), none with Zstandard) and the refusal of formats without a VkFormat.
#include <zstd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "imageio/image_memory.h"
#include "imageio/ktx2_layout.h"
#include "imageio/ktx2_writer.h"
#include "imageio/texture_shape.h"
#include "pixel/format_table.h"
#include "tests/support/image_bytes.h"

namespace {

using imageio::DdsLevel;
using imageio::Ktx2Texture;

// Keeps only the hex digit characters, so the spaces that group the digits are ignored. It then
// turns each following pair into one byte, in the order written, and drops a final unpaired digit.
// For example, "ab 4b" gives {0xAB, 0x4B}.
Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  std::string digits;
  // Casting to unsigned char before std::isxdigit avoids passing a negative char, which the
  // function does not accept.
  for (const char c : hex)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) bytes.push_back(std::stoul(digits.substr(i, 2), nullptr, 16));
  return bytes;
}

// The reference's worked file: 2 x 2 R8G8B8A8_UNORM, 2 levels, KTXwriter "t", 280 bytes.
TEST(Ktx2Writer, WritesTheReferenceWorkedFileByteForByte) {
  // Level 0 holds four texels of four bytes each; level 1 holds one texel, the only pixel of the 1
  // x 1 level.
  const Bytes level0 = {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80};
  const Bytes level1 = {0x80, 0x80, 0x80, 0xFF};
  // The second field is the row pitch: 2 texels × 4 bytes gives 8 for level 0, and 1 × 4 gives 4
  // for level 1. The layout test below fills the third field with pitch × rows; here it is 0.
  const DdsLevel levels[] = {{level0.data(), 8, 0}, {level1.data(), 4, 0}};
  Ktx2Texture texture;
  texture.format = pixel::kFormatA8B8G8R8;
  texture.width = texture.height = 2;
  texture.levels = levels;
  texture.writer = "t";
  Bytes file;
  // EncodeKtx2 returns an empty string on success and a reason otherwise, as the refusal tests
  // below show.
  ASSERT_EQ(imageio::EncodeKtx2(texture, &file), "");

  // The worked file's header and level index are spaced into words and 8-byte fields only for
  // reading; FromHex drops the spaces.
  const Bytes head = FromHex(
      "ab4b5458203230bb0d0a1a0a 25000000 01000000 02000000 02000000 00000000 00000000 01000000 02000000 00000000"
      "80000000 5c000000 dc000000 28000000 0000000000000000 0000000000000000"
      "0801000000000000 1000000000000000 1000000000000000   0401000000000000 0400000000000000 0400000000000000");
  Bytes expected = head;
  // The data format descriptor is written as 32-bit words, and the inner loop appends each one low
  // byte first to match the file's little-endian order. These words differ from the R8G8B8A8_SRGB
  // case below only in the fourth and eighth words.
  for (const std::uint32_t word :
       {0x5Cu, 0u, 0x580002u, 0x10101u,   0u, 4u, 0u,    0x70000u,   0u, 0u, 0xFFu, 0x1070008u,
        0u,    0u, 0xFFu,     0x2070010u, 0u, 0u, 0xFFu, 0xF070018u, 0u, 0u, 0xFFu})
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  // Each key/value entry is a 4-byte length, the key, a NUL and the value. The length does not
  // count the padding that brings the next entry to a 4-byte boundary.
  const Bytes kvd = FromHex(
      "12000000 4b54586f7269656e746174696f6e00 726400 0000"  // KTXorientation = rd, 2 bytes padding
      "0c000000 4b5458777269746572 00 7400");                // KTXwriter = t
  expected.insert(expected.end(), kvd.begin(), kvd.end());
  // Levels are appended smallest first, so the 1 x 1 level comes before the 2 x 2 level.
  expected.insert(expected.end(), level1.begin(), level1.end());
  expected.insert(expected.end(), level0.begin(), level0.end());
  // Checking the total first makes a wrong table in the test fail on its own, before the byte
  // comparison.
  ASSERT_EQ(expected.size(), 280u);
  EXPECT_EQ(file, expected);
}

// ---- data format descriptors: the reference's worked words ----

struct DescriptorCase {
  const char* name;
  std::uint32_t format;
  bool srgb;
  // The expected descriptor words, in the order Ktx2Descriptor returns them.
  std::vector<std::uint32_t> words;
};

class Descriptors : public testing::TestWithParam<DescriptorCase> {};

TEST_P(Descriptors, AreTheReferenceWords) {
  const DescriptorCase& c = GetParam();
  // The format lookup is dereferenced without a check, so every format code listed below must be
  // in the format table. The last argument is false, meaning straight alpha;
  // PremultipliedSetsOnlyTheFlag covers true.
  EXPECT_EQ(imageio::Ktx2Descriptor(*pixel::FindAnyFormat(c.format), c.srgb, false), c.words);
}

// The lambda turns each case's Vulkan format name into the test name suffix, so each name must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Reference, Descriptors,
    testing::Values(
        DescriptorCase{
            "R8G8B8A8_SRGB", pixel::kFormatA8B8G8R8, true, {0x5C, 0, 0x580002, 0x20101,    0, 4, 0,    0x70000,
                                                            0,    0, 0xFF,     0x1070008,  0, 0, 0xFF, 0x2070010,
                                                            0,    0, 0xFF,     0x1F070018, 0, 0, 0xFF}},
        DescriptorCase{"B8G8R8A8_UNORM", D3DFMT_A8R8G8B8, false, {0x5C, 0, 0x580002, 0x10101,   0, 4, 0,    0x2070000,
                                                                  0,    0, 0xFF,     0x1070008, 0, 0, 0xFF, 0x70010,
                                                                  0,    0, 0xFF,     0xF070018, 0, 0, 0xFF}},
        DescriptorCase{"R8_UNORM", D3DFMT_L8, false, {0x2C, 0, 0x280002, 0x10101, 0, 1, 0, 0x70000, 0, 0, 0xFF}},
        DescriptorCase{
            "R5G6B5_UNORM_PACK16",
            D3DFMT_R5G6B5,
            false,
            {0x4C, 0, 0x480002, 0x10101, 0, 2, 0, 0x2040000, 0, 0, 0x1F, 0x1050005, 0, 0, 0x3F, 0x4000B, 0, 0, 0x1F}},
        DescriptorCase{
            "A1R5G5B5_UNORM_PACK16", D3DFMT_A1R5G5B5, false, {0x5C, 0, 0x580002, 0x10101,   0, 2, 0,    0x2040000,
                                                              0,    0, 0x1F,     0x1040005, 0, 0, 0x1F, 0x4000A,
                                                              0,    0, 0x1F,     0xF00000F, 0, 0, 1}},
        DescriptorCase{
            "A4R4G4B4_UNORM_PACK16", D3DFMT_A4R4G4B4, false, {0x5C, 0, 0x580002, 0x10101,   0, 2, 0,   0x2030000,
                                                              0,    0, 0xF,      0x1030004, 0, 0, 0xF, 0x30008,
                                                              0,    0, 0xF,      0xF03000C, 0, 0, 0xF}},
        DescriptorCase{"BC1_RGBA_SRGB_BLOCK",
                       D3DFMT_DXT1,
                       true,
                       {0x2C, 0, 0x280002, 0x20180, 0x303, 8, 0, 0x13F0000, 0, 0, 0xFFFFFFFF}},
        DescriptorCase{
            "BC3_SRGB_BLOCK",
            D3DFMT_DXT5,
            true,
            {0x3C, 0, 0x380002, 0x20182, 0x303, 16, 0, 0x1F3F0000, 0, 0, 0xFFFFFFFF, 0x3F0040, 0, 0, 0xFFFFFFFF}},
        DescriptorCase{"BC4_UNORM_BLOCK",
                       pixel::kFormatAti1,
                       false,
                       {0x2C, 0, 0x280002, 0x10183, 0x303, 8, 0, 0x3F0000, 0, 0, 0xFFFFFFFF}},
        DescriptorCase{
            "BC5_UNORM_BLOCK",
            pixel::kFormatAti2,
            false,
            {0x3C, 0, 0x380002, 0x10184, 0x303, 16, 0, 0x3F0000, 0, 0, 0xFFFFFFFF, 0x13F0040, 0, 0, 0xFFFFFFFF}},
        DescriptorCase{"BC7_SRGB_BLOCK",
                       pixel::kFormatBc7,
                       true,
                       {0x2C, 0, 0x280002, 0x20186, 0x303, 16, 0, 0x7F0000, 0, 0, 0xFFFFFFFF}},
        // Signed rows: SIGNED samples from -(2^(n-1) - 1) to 2^(n-1) - 1 (R8G8_SNORM).
        DescriptorCase{
            "R8G8_SNORM",
            D3DFMT_V8U8,
            false,
            {0x3C, 0, 0x380002, 0x10101, 0, 2, 0, 0x40070000, 0, 0xFFFFFF81, 0x7F, 0x41070008, 0, 0xFFFFFF81, 0x7F}},
        // Float rows: FLOAT (and SIGNED) samples from -1.0f or 0 to 1.0f; the shared exponent as each
        // channel's EXPONENT sample.
        DescriptorCase{"R16G16B16A16_SFLOAT",
                       pixel::kFormatRgba16f,
                       false,
                       {0x5C, 0,          0x580002,   0x10101,    0, 8,          0,          0xC00F0000,
                        0,    0xBF800000, 0x3F800000, 0xC10F0010, 0, 0xBF800000, 0x3F800000, 0xC20F0020,
                        0,    0xBF800000, 0x3F800000, 0xCF0F0030, 0, 0xBF800000, 0x3F800000}},
        DescriptorCase{"R32G32B32A32_SFLOAT",
                       pixel::kFormatRgba32f,
                       false,
                       {0x5C, 0,          0x580002,   0x10101,    0, 16,         0,          0xC01F0000,
                        0,    0xBF800000, 0x3F800000, 0xC11F0020, 0, 0xBF800000, 0x3F800000, 0xC21F0040,
                        0,    0xBF800000, 0x3F800000, 0xCF1F0060, 0, 0xBF800000, 0x3F800000}},
        DescriptorCase{"B10G11R11_UFLOAT_PACK32",
                       pixel::kFormatR11G11B10f,
                       false,
                       {0x4C, 0, 0x480002, 0x10101, 0, 4, 0, 0x800A0000, 0, 0, 0x3F800000, 0x810A000B, 0, 0, 0x3F800000,
                        0x82090016, 0, 0, 0x3F800000}},
        DescriptorCase{
            "E5B9G9R9_UFLOAT_PACK32", pixel::kFormatRgb9e5, false, {0x7C, 0, 0x780002, 0x10101,    0, 4,  0,  0x80000,
                                                                    0,    0, 0x2100,   0x2004001B, 0, 15, 31, 0x1080009,
                                                                    0,    0, 0x2100,   0x2104001B, 0, 15, 31, 0x2080012,
                                                                    0,    0, 0x2100,   0x2204001B, 0, 15, 31}},
        DescriptorCase{"BC6H_UFLOAT_BLOCK",
                       pixel::kFormatBc6h,
                       false,
                       {0x2C, 0, 0x280002, 0x10185, 0x303, 16, 0, 0x807F0000, 0, 0, 0x3F800000}},
        DescriptorCase{"BC6H_SFLOAT_BLOCK",
                       pixel::kFormatBc6hSf,
                       false,
                       {0x2C, 0, 0x280002, 0x10185, 0x303, 16, 0, 0xC07F0000, 0, 0xBF800000, 0x3F800000}}),
    [](const testing::TestParamInfo<DescriptorCase>& info) { return std::string(info.param.name); });

// Premultiplied alpha must change nothing in the descriptor but bit 24 of its fourth word. The
// test ORs that bit into the straight descriptor and compares the two whole vectors.
TEST(Ktx2Descriptor, PremultipliedSetsOnlyTheFlag) {
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(D3DFMT_DXT5);
  std::vector<std::uint32_t> straight = imageio::Ktx2Descriptor(row, false, false);
  const std::vector<std::uint32_t> premultiplied = imageio::Ktx2Descriptor(row, false, true);
  straight[3] |= 1u << 24;
  EXPECT_EQ(premultiplied, straight);
}

// ---- layout: smallest level first, aligned, Zstandard levels alone ----

struct LayoutCase {
  const char* name;
  std::uint32_t format;
  std::uint32_t width, height, depth;
  bool cube;
  int zstdLevel;
  // For example, R8G8B8 has 3-byte texels, so lcm(3, 4) = 12. A DXT5 block is 16 bytes, so the
  // alignment is 16.
  std::uint32_t alignment;  // lcm(texel block bytes, 4); 1 with Zstandard
};

class Ktx2Layout : public testing::TestWithParam<LayoutCase> {};

// Levels in the file from the smallest up, each at a multiple of the alignment, ending the file;
// each holds (or inflates to) the level's bytes in face, slice, row order.
TEST_P(Ktx2Layout, PutsLevelsSmallestFirstAlignedAndWhole) {
  const LayoutCase& c = GetParam();
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(c.format);
  const std::uint32_t faces = c.cube ? 6 : 1;
  // Every face gets this many levels, and the header must report the same count.
  const std::uint32_t levelCount = imageio::FullChainLength(c.width, c.height, c.depth);
  // Every level of every face holds bytes numbered by face and level, with a pitch 3 bytes wider
  // than its rows so that the writer must drop the padding.
  std::vector<Bytes> memory;
  std::vector<DdsLevel> levels;
  // Each entry collects one level's expected bytes for all faces, face 0 first, since the loops
  // run face by face.
  std::vector<Bytes> expectedLevel(levelCount);
  for (std::uint32_t face = 0; face < faces; ++face)
    for (std::uint32_t level = 0; level < levelCount; ++level) {
      const std::uint64_t rowBytes = pixel::StorageRowBytes(row, imageio::LevelExtent(c.width, level));
      const std::uint32_t rows = pixel::StorageRows(row, imageio::LevelExtent(c.height, level));
      const std::uint32_t slices = imageio::LevelExtent(c.depth, level);
      // Making the pitch 3 bytes wider than a row means rows are not contiguous. The writer must
      // copy only rowBytes from each row and skip the gap.
      const auto pitch = static_cast<std::uint32_t>(rowBytes + 3);
      Bytes bytes(std::size_t{pitch} * rows * slices);
      // The fill pattern wraps modulo 256. Mixing face and level into it gives each face and level
      // different bytes, so a level or face written in the wrong place shows up.
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + face * 31 + level);
      // Only the first rowBytes of each of the rows × slices rows are expected, which gives slice
      // order, then row order within each slice.
      for (std::size_t r = 0; r < std::size_t{rows} * slices; ++r)
        expectedLevel[level].insert(expectedLevel[level].end(), bytes.begin() + r * pitch,
                                    bytes.begin() + r * pitch + rowBytes);
      // Moving a vector keeps its heap buffer. The data pointer stored in levels therefore stays
      // valid even when memory itself reallocates.
      memory.push_back(std::move(bytes));
      // Levels are listed face by face: every level of face 0, then every level of face 1, and so
      // on.
      levels.push_back({memory.back().data(), pitch, std::uint64_t{pitch} * rows});
    }
  // The fields are, in order: format, width, height, depth, cube flag, levels, then two flags, the
  // Zstandard level and the writer name. The seventh field is sRGB, as the sRGB refusal test below
  // shows.
  Ktx2Texture texture{c.format, c.width, c.height, c.depth, c.cube, levels, false, false, c.zstdLevel, "test"};
  Bytes file;
  ASSERT_EQ(imageio::EncodeKtx2(texture, &file), "");
  const imageio::Ktx2Header header = imageio::ReadKtx2Header(file.data());
  EXPECT_EQ(header.vkFormat, row.vk.plain);
  EXPECT_EQ(header.faces, faces);
  // Any texture that is not a volume stores depth 0, so a depth of 1 is expected as 0.
  EXPECT_EQ(header.depth, c.depth > 1 ? c.depth : 0);
  EXPECT_EQ(header.levels, levelCount);
  EXPECT_EQ(header.scheme,
            c.zstdLevel != 0 ? imageio::Ktx2Supercompression::kZstd : imageio::Ktx2Supercompression::kNone);
  // The smallest level may start only after the key/value data. From then on, end tracks the end
  // of the last level checked.
  std::uint64_t end = header.kvdOffset + header.kvdBytes;
  // The condition tests and then decrements, so the body sees levelCount - 1 down to 0, and the
  // unsigned counter never enters the body after wrapping.
  for (std::uint32_t level = levelCount; level-- > 0;) {
    const imageio::Ktx2LevelEntry entry = imageio::ReadKtx2LevelEntry(file.data(), level);
    EXPECT_EQ(entry.offset % c.alignment, 0u) << "level " << level;
    EXPECT_GE(entry.offset, end) << "level " << level;
    // Together with the two checks above, this means each level starts at the first multiple of
    // the alignment at or after the previous data.
    EXPECT_LT(entry.offset - end, c.alignment) << "level " << level << ": padding beyond the alignment";
    // The uncompressed size counts the rows without their pitch padding, summed over every face.
    EXPECT_EQ(entry.uncompressedBytes, expectedLevel[level].size());
    // This is an ASSERT rather than an EXPECT, so that a bad entry stops the test before the byte
    // range below runs past the file.
    ASSERT_LE(entry.offset + entry.bytes, file.size());
    Bytes stored(file.begin() + entry.offset, file.begin() + entry.offset + entry.bytes);
    if (c.zstdLevel != 0) {
      Bytes inflated(entry.uncompressedBytes);
      // ZSTD_decompress returns the number of bytes it wrote, or an error code, which fails this
      // comparison.
      EXPECT_EQ(ZSTD_decompress(inflated.data(), inflated.size(), stored.data(), stored.size()), inflated.size());
      stored = inflated;
    }
    EXPECT_EQ(stored, expectedLevel[level]) << "level " << level;
    end = entry.offset + entry.bytes;
  }
  // The largest level, level 0, must end exactly at the end of the file.
  EXPECT_EQ(end, file.size());
}

// The alignments follow lcm(block bytes, 4): 1-byte L8 and 2-byte A1R5G5B5 give 4, 8-byte ATI1
// blocks give 8, and 16-byte DXT5 blocks give 16. Every Zstandard case expects 1.
INSTANTIATE_TEST_SUITE_P(Layouts, Ktx2Layout,
                         testing::Values(LayoutCase{"R8G8B8OddSize", D3DFMT_R8G8B8, 5, 3, 1, false, 0, 12},
                                         LayoutCase{"R8G8B8Zstd", D3DFMT_R8G8B8, 5, 3, 1, false, 3, 1},
                                         LayoutCase{"L8Volume", D3DFMT_L8, 4, 2, 3, false, 0, 4},
                                         LayoutCase{"A1R5G5B5Cube", D3DFMT_A1R5G5B5, 4, 4, 1, true, 0, 4},
                                         LayoutCase{"Dxt1CubeZstd", D3DFMT_DXT1, 8, 8, 1, true, 19, 1},
                                         LayoutCase{"Dxt5NotMultipleOfFour", D3DFMT_DXT5, 10, 6, 1, false, 0, 16},
                                         LayoutCase{"Ati1Volume", pixel::kFormatAti1, 8, 4, 4, false, 0, 8},
                                         LayoutCase{"A8R8G8B8VolumeZstd", D3DFMT_A8R8G8B8, 3, 5, 2, false, 1, 1}),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// ---- refusals ----

struct RefusedCase {
  const char* name;
  std::uint32_t format;
  // The reason has no final period; EncodeKtx2 returns it with "." appended.
  const char* reason;
};

class FormatsWithoutVkFormat : public testing::TestWithParam<RefusedCase> {};

TEST_P(FormatsWithoutVkFormat, AreRefusedNamingTheNearestWithOne) {
  const RefusedCase& c = GetParam();
  EXPECT_EQ(imageio::WhyNotKtx2(c.format), c.reason);
  // The 64 zero bytes and the strides are never read as pixels, because the format is refused
  // first.
  const Bytes pixels(64, 0);
  const DdsLevel level{pixels.data(), 16, 64};
  Bytes file;
  // {&level, 1} makes a one-element list of levels, from a pointer and a count.
  EXPECT_EQ(imageio::EncodeKtx2({c.format, 2, 2, 1, false, {&level, 1}, false, false, 0, "test"}, &file),
            std::string(c.reason) + ".");
  // A refused encode must leave the output empty rather than write part of a file.
  EXPECT_TRUE(file.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Legacy, FormatsWithoutVkFormat,
    testing::Values(
        RefusedCase{"P8", D3DFMT_P8,
                    "P8 has no VkFormat, so KTX2 cannot hold it; the nearest format with one is A8R8G8B8"},
        RefusedCase{"A8P8", D3DFMT_A8P8,
                    "A8P8 has no VkFormat, so KTX2 cannot hold it; the nearest format with one is A8R8G8B8"},
        RefusedCase{"X8R8G8B8", D3DFMT_X8R8G8B8,
                    "X8R8G8B8 has no VkFormat, so KTX2 cannot hold it; the nearest format with one is R8G8B8"},
        RefusedCase{"YUY2", D3DFMT_YUY2,
                    "YUY2 has no VkFormat, so KTX2 cannot hold it; the nearest format with one is R8G8B8"},
        RefusedCase{"UYVY", D3DFMT_UYVY,
                    "UYVY has no VkFormat, so KTX2 cannot hold it; the nearest format with one is R8G8B8"},
        RefusedCase{"X1R5G5B5", D3DFMT_X1R5G5B5,
                    "X1R5G5B5 has no VkFormat, so KTX2 cannot hold it; the nearest format with one is R5G6B5"},
        RefusedCase{"A4L4", D3DFMT_A4L4,
                    "A4L4 has no VkFormat, so KTX2 cannot hold it; the nearest format with one is A4R4G4B4"},
        RefusedCase{"L6V5U5", D3DFMT_L6V5U5,
                    "L6V5U5 has no VkFormat, so KTX2 cannot hold it; the nearest format with one is V8U8"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(Ktx2Writer, RefusesAnSrgbTextureInAFormatWithoutAnSrgbVkFormat) {
  const Bytes pixels(8, 0);
  // 2 x 2 texels at 2 bytes each give the 8 bytes and the row pitch of 4.
  const DdsLevel level{pixels.data(), 4, 0};
  const Ktx2Texture texture{D3DFMT_R5G6B5, 2, 2, 1, false, {&level, 1}, true, false, 0, "test"};
  Bytes file;
  // R5G6B5 has a VkFormat, so the refusal here comes only from the sRGB flag being true.
  EXPECT_EQ(imageio::EncodeKtx2(texture, &file), "R5G6B5 has no sRGB VkFormat.");
}

}  // namespace
