// The KTX2 reader: every file the writer makes reads back as the levels it was given, raw or
// Zstandard; damaged files are refused with one reason, before reading past the data and without
// the memory they claim.
#include <zstd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "imageio/any_image.h"
#include "imageio/image_memory.h"
#include "imageio/ktx2_layout.h"
#include "imageio/ktx2_writer.h"
#include "imageio/texture_shape.h"
#include "pixel/format_table.h"
#include "tests/support/image_bytes.h"
#include "tests/support/peak_memory.h"
#include "tests/support/refusal_reason.h"

namespace {

using imageio::DdsLevel;

// Level 0's extent; a depth above 1 makes a volume, and cube makes six faces.
struct Shape {
  std::uint32_t width, height, depth;
  bool cube;
};

// A texture of the full chain whose bytes are numbered by face, level and position (tightly
// packed), and its KTX2 file.
struct WrittenKtx2 {
  // Indexed face * levelCount + level, the order the round-trip test reads them back in.
  std::vector<Bytes> memory;  // face by face, level 0 first
  Bytes file;
};

// Every level of every face holds byte (i * 13 + face * 5 + level) mod 256, so a position differs
// between faces and levels: byte 0 is 7 for face 1 level 2 but 2 for face 0 level 2.
WrittenKtx2 Write(std::uint32_t format, Shape shape, int zstdLevel, bool srgb = false, bool premultiplied = false) {
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(format);
  WrittenKtx2 written;
  std::vector<DdsLevel> levels;
  // 8 x 8 x 1 gives 4 levels (8, 4, 2, 1), the count the damaged-file reasons below quote.
  const std::uint32_t levelCount = imageio::FullChainLength(shape.width, shape.height, shape.depth);
  for (std::uint32_t face = 0; face < (shape.cube ? 6u : 1u); ++face)
    for (std::uint32_t level = 0; level < levelCount; ++level) {
      const auto rowBytes =
          static_cast<std::uint32_t>(pixel::StorageRowBytes(row, imageio::LevelExtent(shape.width, level)));
      // A level's buffer is row bytes times storage rows times the level's depth; these row bytes
      // are also the pitch the round-trip test expects of each read record.
      const std::uint32_t rows = pixel::StorageRows(row, imageio::LevelExtent(shape.height, level));
      Bytes bytes(std::size_t{rowBytes} * rows * imageio::LevelExtent(shape.depth, level));
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + face * 5 + level);
      written.memory.push_back(std::move(bytes));
      // levels keeps raw pointers into written.memory; push_back may reallocate that vector, but
      // moving a std::vector keeps its heap buffer, so the pointers stay valid. The third field is
      // one depth slice, rowBytes * rows.
      levels.push_back({written.memory.back().data(), rowBytes, std::uint64_t{rowBytes} * rows});
    }
  // zstdLevel 0 writes the levels raw and any other value Zstandard, as the scheme check in the
  // round-trip test expects.
  imageio::Ktx2Texture texture{format,       shape.width, shape.height, shape.depth, shape.cube, levels,
                               srgb,         premultiplied, zstdLevel,  "test"};
  // EncodeKtx2 reports an error as a non-empty string; the EXPECT records it, but Write still
  // returns whatever was written.
  EXPECT_EQ(imageio::EncodeKtx2(texture, &written.file), "");
  return written;
}

struct RoundTripCase {
  const char* name;
  std::uint32_t format;
  Shape shape;
};

// Every case runs twice, raw (0) and at Zstandard level 5, and its name gets "Raw" or "Zstd" to
// match.
class Ktx2RoundTrip : public testing::TestWithParam<std::tuple<RoundTripCase, int>> {};

TEST_P(Ktx2RoundTrip, ReadsBackEveryFaceSliceAndLevel) {
  const auto& [c, zstdLevel] = GetParam();
  const WrittenKtx2 written = Write(c.format, c.shape, zstdLevel);
  imageio::AnyImage image;
  ASSERT_EQ(imageio::ReadAnyImage(written.file, &image), S_OK) << base::LastFailure().reason;
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(c.format);
  const std::uint32_t levelCount = imageio::FullChainLength(c.shape.width, c.shape.height, c.shape.depth);
  EXPECT_EQ(image.info.width, c.shape.width);
  EXPECT_EQ(image.info.height, c.shape.height);
  EXPECT_EQ(image.info.depth, c.shape.depth);
  EXPECT_EQ(image.info.mipLevels, levelCount);
  EXPECT_EQ(image.info.format, static_cast<std::int32_t>(c.format));
  EXPECT_EQ(image.faces, c.shape.cube ? 6u : 1u);
  ASSERT_TRUE(image.ktx2.has_value());
  EXPECT_EQ(image.ktx2->scheme,
            zstdLevel != 0 ? imageio::Ktx2Supercompression::kZstd : imageio::Ktx2Supercompression::kNone);
  for (std::uint32_t face = 0; face < image.faces; ++face)
    for (std::uint32_t level = 0; level < levelCount; ++level) {
      // ASSERT ends this case before a missing record's pixels would be read.
      const imageio::LoadedImage* record = image.Record(face, level);
      ASSERT_NE(record, nullptr);
      const Bytes& expected = written.memory[face * levelCount + level];
      EXPECT_EQ(record->pitch, pixel::StorageRowBytes(row, imageio::LevelExtent(c.shape.width, level)));
      const Bytes got(record->pixels, record->pixels + expected.size());
      EXPECT_EQ(got, expected) << "face " << face << " level " << level;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FormatsAndLayouts, Ktx2RoundTrip,
    testing::Combine(testing::Values(RoundTripCase{"A8R8G8B8Mips", D3DFMT_A8R8G8B8, {7, 5, 1, false}},
                                     RoundTripCase{"R8G8B8Cube", D3DFMT_R8G8B8, {4, 4, 1, true}},
                                     RoundTripCase{"R5G6B5Volume", D3DFMT_R5G6B5, {4, 2, 5, false}},
                                     RoundTripCase{"A8L8Mips", D3DFMT_A8L8, {3, 9, 1, false}},
                                     RoundTripCase{"V8U8Mips", D3DFMT_V8U8, {8, 8, 1, false}},
                                     RoundTripCase{"Dxt1Mips", D3DFMT_DXT1, {10, 6, 1, false}},
                                     RoundTripCase{"Dxt5Cube", D3DFMT_DXT5, {8, 8, 1, true}},
                                     RoundTripCase{"Ati2Volume", pixel::kFormatAti2, {8, 8, 3, false}},
                                     RoundTripCase{"A8B8G8R8Mips", pixel::kFormatA8B8G8R8, {16, 1, 1, false}}),
                     testing::Values(0, 5)),
    [](const testing::TestParamInfo<std::tuple<RoundTripCase, int>>& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) != 0 ? "Zstd" : "Raw");
    });

// DXT2 and DXT4 share BC2's and BC3's VkFormats: the descriptor's premultiplied flag, which the
// writer always sets for them, brings them back.
TEST(Ktx2Reader, KeepsThePremultipliedRowsApart) {
  for (const std::uint32_t format : {D3DFMT_DXT2, D3DFMT_DXT4}) {
    const WrittenKtx2 written = Write(format, {4, 4, 1, false}, 0);
    imageio::AnyImage image;
    ASSERT_EQ(imageio::ReadAnyImage(written.file, &image), S_OK) << base::LastFailure().reason;
    EXPECT_EQ(image.info.format, static_cast<std::int32_t>(format));
  }
}

// The descriptor's premultiplied flag gives the premultiplied row; the _SRGB VkFormat says sRGB.
TEST(Ktx2Reader, ReadsPremultipliedAndSrgbFromTheFile) {
  // Written as DXT5 with sRGB and premultiplied set, it must come back as DXT4, the premultiplied
  // row sharing DXT5's VkFormat.
  const WrittenKtx2 written = Write(D3DFMT_DXT5, {4, 4, 1, false}, 0, true, true);
  imageio::AnyImage image;
  ASSERT_EQ(imageio::ReadAnyImage(written.file, &image), S_OK) << base::LastFailure().reason;
  EXPECT_EQ(image.info.format, static_cast<std::int32_t>(D3DFMT_DXT4));
  ASSERT_TRUE(image.ktx2.has_value());
  EXPECT_TRUE(image.ktx2->srgb);
  EXPECT_TRUE(image.ktx2->premultiplied);
  EXPECT_EQ(image.ktx2->vkFormat, 138u);
}

// ---- damaged files ----

void Set32(Bytes& bytes, std::size_t at, std::uint32_t value) { imageio::StoreLE32(&bytes[at], value); }
// Little-endian like the rest of the file: the low 32 bits at at, the high 32 bits four bytes
// later.
void Set64(Bytes& bytes, std::size_t at, std::uint64_t value) {
  Set32(bytes, at, static_cast<std::uint32_t>(value));
  Set32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}
// Each index entry is 24 bytes: byte offset at +0, byte length at +8, uncompressed length at +16,
// the KTX2 layout the edits below rely on.
constexpr std::size_t kLevel0 = imageio::kKtx2HeaderBytes;  // level 0's index entry

// An 8 x 8 A8R8G8B8 texture of 4 levels, raw or Zstandard.
Bytes Plain(int zstdLevel) { return Write(D3DFMT_A8R8G8B8, {8, 8, 1, false}, zstdLevel).file; }

// Level 3 (1 x 1, 4 bytes, first in the file) replaced by a whole frame of 8 bytes, the index
// following it.
Bytes WithLyingFrame(Bytes f) {
  // Level 3 of the 8 x 8 chain is 1 x 1, 4 bytes uncompressed; its entry is read before the file
  // changes.
  const imageio::Ktx2LevelEntry entry = imageio::ReadKtx2LevelEntry(f.data(), 3);
  const Bytes eight(8, 0x11);
  Bytes frame(ZSTD_compressBound(8));
  // A real frame of eight bytes, so its header says 8 while the entry's uncompressed length still
  // says 4; ZSTD_compressBound leaves room for the worst case and the resize trims to what was
  // written.
  frame.resize(ZSTD_compress(frame.data(), frame.size(), eight.data(), 8, 1));
  f.erase(f.begin() + entry.offset, f.begin() + entry.offset + entry.bytes);
  f.insert(f.begin() + entry.offset, frame.begin(), frame.end());
  Set64(f, kLevel0 + 3 * 24 + 8, frame.size());
  // Levels 0 to 2 lie after level 3, so each offset moves by frame.size() - entry.bytes; if that
  // is negative it wraps in unsigned arithmetic, and the sum still comes out right modulo 2^64.
  for (std::uint32_t level = 0; level < 3; ++level)
    Set64(f, kLevel0 + level * 24, imageio::ReadKtx2LevelEntry(f.data(), level).offset + frame.size() - entry.bytes);
  return f;
}

// One field of the file set to a value.
struct Edit {
  std::size_t at;
  std::uint64_t value;
  // Only 8 is written as 64 bits; any other width is written as 32.
  std::size_t bytes = 4;
};

struct DamagedCase {
  const char* name;
  int zstdLevel;  // of the 8 x 8 file damaged
  std::vector<Edit> edits;
  Reason reason;
  // SIZE_MAX leaves the file whole, since no file is that long.
  std::size_t keep = SIZE_MAX;       // bytes the file is cut to
  Bytes (*rework)(Bytes) = nullptr;  // a damage beyond fields
};

class DamagedKtx2 : public testing::TestWithParam<DamagedCase> {};

// Edits first, then the cut, then the rework; the read is the only step measured after
// peak.Start().
TEST_P(DamagedKtx2, IsRefusedWithItsReasonWithinBoundedMemory) {
  const DamagedCase& c = GetParam();
  Bytes file = Plain(c.zstdLevel);
  // Edit offsets follow the KTX2 header: 12 vkFormat, 20, 24 and 28 width, height and depth, 32
  // layers, 36 faces, 40 levels, 44 scheme, 52 descriptor length.
  for (const Edit& edit : c.edits) (edit.bytes == 8 ? Set64(file, edit.at, edit.value) : Set32(file, edit.at, edit.value));
  if (c.keep < file.size()) file.resize(c.keep);
  if (c.rework != nullptr) file = c.rework(file);
  PeakMemory peak;
  ASSERT_TRUE(peak.Start());
  imageio::AnyImage image;
  // Any failing HRESULT passes; the reason is what distinguishes the cases.
  EXPECT_TRUE(FAILED(imageio::ReadAnyImage(file, &image)));
  EXPECT_EQ(LastReason(), c.reason);
  EXPECT_LT(peak.Growth(), std::uint64_t{64} << 20);
}

// With 100 subtracted, a level length that wraps past 2^64 when added to level 0's offset.
constexpr std::uint64_t kAll64 = ~std::uint64_t{0};

// Worked sizes for the 8 x 8 A8R8G8B8 file: level 0 is 8 * 8 * 4 = 256 bytes, four layers would
// need 1024, and sides of 2^30 need 2^30 * 2^30 * 4 = 2^62. A 16384 x 16384 x 2 volume at 4 bytes
// is 2147483648, above the 1431655764 default. Cutting at kLevel0 + 40 leaves less than the 96
// bytes four entries take.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedKtx2,
    testing::Values(
        // "KTX 10": not read as KTX2 at all.
        DamagedCase{"BadIdentifier", 0, {{4, 0x31205854}}, BadData("not a recognised image format")},
        DamagedCase{"ShortHeader", 0, {}, BadData("KTX2: file ends inside the header (60 of 80 bytes)"), 60},
        DamagedCase{"UnknownVkFormat", 0, {{12, 147}}, Unsupported("KTX2: VkFormat 147 is not supported")},  // ETC2 RGB
        DamagedCase{"BasisLz", 0, {{44, 1}}, Unsupported("KTX2: supercompression scheme 1 is not supported")},
        DamagedCase{"LevelIndexPastTheEnd", 0, {},
                    BadData("KTX2: the level index of 4 level(s) lies past the end of the file"), kLevel0 + 40},
        DamagedCase{"DescriptorPastTheEnd", 0, {{52, 4000}},
                    BadData("KTX2: the data format descriptor lies past the end of the file")},
        DamagedCase{"DescriptorTooShort", 0, {{52, 12}},
                    BadData("KTX2: the data format descriptor (12 bytes) is too short or not a basic one")},
        DamagedCase{"LevelCountBeyondTheSize", 0, {{40, 0xFFFFFFFF}},
                    BadData("KTX2: level count 4294967295 exceeds the size (8 x 8 x 1 has 4 level(s))")},
        DamagedCase{"LevelOffsetPastTheEnd", 0, {{kLevel0, 4000, 8}},
                    BadData("KTX2: level 0 lies past the end of the file")},
        DamagedCase{"LevelLengthThatWraps", 0, {{kLevel0 + 8, kAll64 - 100, 8}},
                    BadData("KTX2: level 0 lies past the end of the file")},
        DamagedCase{"LevelShorterThanItsSize", 0, {{kLevel0 + 8, 200, 8}},
                    BadData("KTX2: level 0 holds 200 bytes, not the 256 its size gives")},
        DamagedCase{"LayersTheLevelsDoNotHold", 0, {{32, 4}},
                    BadData("KTX2: level 0 holds 256 bytes, not the 1024 its size gives")},
        DamagedCase{"TooManyLayers", 0, {{32, 5000}}, OverLimit("KTX2: 5000 array layers exceed the most, 2048")},
        DamagedCase{"ArrayOfVolumes", 0, {{28, 2}, {32, 2}}, Unsupported("KTX2: arrays of volumes are not supported")},
        DamagedCase{"CubeOfOblongFaces", 0, {{36, 6}, {24, 4}}, BadData("KTX2: a cube map's faces are square and flat")},
        DamagedCase{"HugeSizeWithNoData", 0, {{20, 0x40000000}, {24, 0x40000000}, {40, 1}},
                    BadData("KTX2: level 0 holds 256 bytes, not the 4611686018427387904 its size gives")},
        DamagedCase{"ZstdFrameThatLiesAboutItsSize", 3, {},
                    BadData("KTX2: the Zstandard frame of level 3 says 8 bytes, not 4"), SIZE_MAX, &WithLyingFrame},
        DamagedCase{"ZstdFrameCutShort", 3, {{kLevel0 + 8, 10, 8}},
                    BadData("KTX2: the Zstandard frame of level 0 does not inflate to its 256 bytes")},
        // A 16384 x 16384 x 2 volume: 2 GiB inflated, from a frame of 8 x 8 pixels.
        DamagedCase{"ZstdClaimingAHugeLevel", 3,
                    {{20, 16384}, {24, 16384}, {28, 2}, {40, 1}, {kLevel0 + 16, std::uint64_t{16384} * 16384 * 8, 8}},
                    OverLimit("KTX2: 16384 x 16384 pixels take 2147483648 bytes, above the memory limit of 1431655764")}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

}  // namespace
