// DDS writer: the reader gets back exactly what was written for its eleven formats; the other
// formats carry the standard DDS descriptions; headers, palettes and refusals.
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "api/d3d8.h"
#include "imageio/dds_pixel_format.h"
#include "imageio/dds_writer.h"
#include "imageio/image_memory.h"
#include "pixel/format_table.h"
#include "tests/support/image_bytes.h"
#include "tests/support/temp_files.h"

namespace {

// A level filled with bytes that differ from row to row and level to level, with `pitch`
// longer than the packed rows so padding must be left out.
struct SourceLevel {
  // Rows of the level, each starting `pitch` bytes after the previous one; the bytes between
  // `rowBytes` and `pitch` carry the fill pattern too, so a writer that copied them would shift
  // every later row and the comparison would fail.
  Bytes bytes;
  // Distance between row starts: MakeLevel makes it `rowBytes + 3`, and the stream tests may
  // shrink it to `rowBytes` to pack the rows.
  std::uint32_t pitch;
  // Bytes of one packed row, the only part of each row that the file should hold.
  std::uint32_t rowBytes;
  // Storage rows of the level; for a block format these are rows of blocks, not of pixels.
  std::uint32_t rows;
};

// Fills byte i with `i * 7 + seed * 31 + 1` cut to 8 bits, so seed 0 starts 1, 8, 15 and seed 1
// starts 32, 39; each level gets its own seed, so bytes from a wrong level or row show up as a
// mismatch.
SourceLevel MakeLevel(std::uint32_t rowBytes, std::uint32_t rows, std::uint32_t seed) {
  // The three spare bytes per row make the source pitch longer than the packed row: a 12-byte row
  // sits every 15 bytes.
  SourceLevel level{Bytes(std::size_t{rowBytes + 3} * rows), rowBytes + 3, rowBytes, rows};
  for (std::size_t i = 0; i < level.bytes.size(); ++i)
    level.bytes[i] = static_cast<std::uint8_t>(i * 7 + seed * 31 + 1);
  return level;
}

// Result of one EncodeDds call: the sentence it returned and the bytes it wrote.
struct Encoded {
  std::string error;
  Bytes file;
};

// Wraps each source level as a DdsLevel view of its bytes and pitch, in chain order, and encodes
// them; the views point into `levels`, which must outlive the call.
Encoded Encode(std::uint32_t format, std::uint32_t width, std::uint32_t height, const std::vector<SourceLevel>& levels,
               const PALETTEENTRY* palette = nullptr) {
  std::vector<imageio::DdsLevel> views;
  for (const SourceLevel& level : levels) views.push_back({level.bytes.data(), level.pitch});
  Encoded encoded;
  // The tests compare the returned sentence with the expected one before looking at `file`.
  encoded.error = imageio::EncodeDds({format, width, height, views, palette}, &encoded.file);
  return encoded;
}

// `name` becomes the test name's suffix through the instantiation lambdas; `format` is the D3DFMT
// value passed to the writer.
struct ReaderFormat {
  const char* name;
  std::uint32_t format;
};

class DdsWriterRoundTrip : public testing::TestWithParam<ReaderFormat> {};

// 13 x 6 with its full chain: 13x6, 6x3, 3x1, 1x1; DXT rows are rows of 4x4 blocks.
TEST_P(DdsWriterRoundTrip, ReaderGetsTheSameBytesBack) {
  const ReaderFormat& f = GetParam();
  // Each level halves the one above, rounding down and stopping at 1: width 13, 6, 3, 1 and height
  // 6, 3, 1, 1.
  const std::uint32_t sizes[4][2] = {{13, 6}, {6, 3}, {3, 1}, {1, 1}};
  std::vector<SourceLevel> levels;
  for (std::uint32_t i = 0; i < 4; ++i) {
    // Packed bytes of one storage row at this level's width; for DXT a row of 4x4 blocks, so width
    // 13 takes four blocks.
    const auto rowBytes = static_cast<std::uint32_t>(pixel::StorageRowBytes(f.format, sizes[i][0]));
    // Seed `i` gives each level its own bytes.
    levels.push_back(MakeLevel(rowBytes, pixel::StorageRows(f.format, sizes[i][1]), i));
  }
  // Only the top size is given; the four views must match the chain the writer derives from 13 x
  // 6.
  const Encoded encoded = Encode(f.format, 13, 6, levels);
  ASSERT_EQ(encoded.error, "");
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  // `info` receives the format and level count that the reader found in the file.
  ASSERT_EQ(image.ReadImage(encoded.file.data(), static_cast<std::uint32_t>(encoded.file.size()), &info), S_OK);
  EXPECT_EQ(info.format, static_cast<std::int32_t>(f.format));
  EXPECT_EQ(info.mipLevels, 4u);
  const imageio::LoadedImage* record = &image;
  // Each level is a record reached through `nextLevel` from the top one; the loop checks four
  // records and then that the chain stops.
  for (std::uint32_t i = 0; i < 4; ++i, record = record->nextLevel) {
    ASSERT_NE(record, nullptr);
    // `right` and `bottom` hold the level's width and height in pixels.
    EXPECT_EQ(record->right, static_cast<std::int32_t>(sizes[i][0]));
    EXPECT_EQ(record->bottom, static_cast<std::int32_t>(sizes[i][1]));
    // The reader's rows are packed, so its pitch must be the packed row length rather than the
    // source's padded one; the rows below are compared at that length.
    ASSERT_EQ(record->pitch, levels[i].rowBytes);
    for (std::uint32_t row = 0; row < levels[i].rows; ++row) {
      // Skip the source padding: row `row` starts `row * pitch` bytes in.
      const auto* source = levels[i].bytes.data() + std::size_t{row} * levels[i].pitch;
      EXPECT_EQ(RowOf(*record, row, levels[i].rowBytes), Bytes(source, source + levels[i].rowBytes))
          << "level " << i << " row " << row;
    }
  }
  // No fifth level: the writer must not add levels beyond the four given.
  EXPECT_EQ(record, nullptr);
}

// The lambda names each case after its `name`, giving test names such as
// ReaderGetsTheSameBytesBack/DXT1.
INSTANTIATE_TEST_SUITE_P(ElevenFormats, DdsWriterRoundTrip,
                         testing::Values(ReaderFormat{"DXT1", D3DFMT_DXT1}, ReaderFormat{"DXT2", D3DFMT_DXT2},
                                         ReaderFormat{"DXT3", D3DFMT_DXT3}, ReaderFormat{"DXT4", D3DFMT_DXT4},
                                         ReaderFormat{"DXT5", D3DFMT_DXT5}, ReaderFormat{"A8R8G8B8", D3DFMT_A8R8G8B8},
                                         ReaderFormat{"X8R8G8B8", D3DFMT_X8R8G8B8},
                                         ReaderFormat{"R5G6B5", D3DFMT_R5G6B5},
                                         ReaderFormat{"X1R5G5B5", D3DFMT_X1R5G5B5},
                                         ReaderFormat{"A1R5G5B5", D3DFMT_A1R5G5B5},
                                         ReaderFormat{"A4R4G4B4", D3DFMT_A4R4G4B4}),
                         [](const testing::TestParamInfo<ReaderFormat>& info) { return std::string(info.param.name); });

// The pixel format block (offsets 80 to 108 of the file) as the DDS descriptions lay it out.
struct DescribedFormat {
  // Test name suffix.
  const char* name;
  std::uint32_t format;
  // The seven words of the pixel format block after its size: flags, FourCC, bit count and the
  // red, green, blue and alpha masks.
  std::uint32_t flags, fourCc, bitCount, r, g, b, a;
  // Used both to size the source rows and to check the pitch the header records.
  std::uint32_t bytesPerPixel;
};

class DdsWriterDescription : public testing::TestWithParam<DescribedFormat> {};

// Encodes a single-level 6 x 2 texture and checks the header bytes the writer derives from the
// format.
TEST_P(DdsWriterDescription, StandardPixelFormatAndPitch) {
  const DescribedFormat& f = GetParam();
  // One level whose packed row is six pixels: for YUY2, 6 * 2 = 12 bytes.
  const Encoded encoded = Encode(f.format, 6, 2, {MakeLevel(6 * f.bytesPerPixel, 2, 0)});
  ASSERT_EQ(encoded.error, "");
  const std::uint8_t* header = encoded.file.data();
  EXPECT_EQ(imageio::ReadLE32(header + 76), 32u);  // pixel format size
  // The 28 bytes from offset 80 must match the seven expected words laid out in that order.
  EXPECT_EQ((Bytes{header + 80, header + 108}), ([&] {
              Bytes expected;
              for (std::uint32_t v : {f.flags, f.fourCc, f.bitCount, f.r, f.g, f.b, f.a}) Put32(expected, v);
              return expected;
            }()));
  // Unlike the chain test below, no 0x20000 mip-count bit: a single level has none.
  EXPECT_EQ(imageio::ReadLE32(header + 8), 0x100Fu);               // caps, height, width, pitch, pixel format
  EXPECT_EQ(imageio::ReadLE32(header + 20), 6 * f.bytesPerPixel);  // pitch of a row (a YUV row is three pairs)
  // With one level neither the 0x8 complex bit nor the 0x400000 mipmap bit is set.
  EXPECT_EQ(imageio::ReadLE32(header + 108), 0x1000u);             // texture, one level
  // The reader knows none of these layouts: it refuses them rather than misreading them.
  imageio::LoadedImage image;
  // No ImageInfo is needed here, so null is passed.
  EXPECT_EQ(image.ReadImage(encoded.file.data(), static_cast<std::uint32_t>(encoded.file.size()), nullptr),
            imageio::LOADERR_INVALIDDATA);
}

// Flag bits of the pixel format block at offset 80; the cases OR kAlphaPixels into the colour,
// luminance and palette flags.
constexpr std::uint32_t kRgb = 0x40, kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCc = 0x4, kPalette8 = 0x20,
                        kLuminance = 0x20000, kBumpLuminance = 0x40000, kBumpDuDv = 0x80000;

// The masks of each case fill its bit count: R3G3B2's 0xE0 | 0x1C | 0x3 is 0xFF, and W11V11U10's
// 0x3FF, 0x1FFC00 and 0xFFE00000 split 32 bits as 10, 11 and 11; the FourCC formats carry a bit
// count of zero.
INSTANTIATE_TEST_SUITE_P(
    OtherFormats, DdsWriterDescription,
    testing::Values(
        DescribedFormat{"R8G8B8", D3DFMT_R8G8B8, kRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 3},
        DescribedFormat{"R3G3B2", D3DFMT_R3G3B2, kRgb, 0, 8, 0xE0, 0x1C, 0x3, 0, 1},
        DescribedFormat{"A8", D3DFMT_A8, kAlphaOnly, 0, 8, 0, 0, 0, 0xFF, 1},
        DescribedFormat{"A8R3G3B2", D3DFMT_A8R3G3B2, kRgb | kAlphaPixels, 0, 16, 0xE0, 0x1C, 0x3, 0xFF00, 2},
        DescribedFormat{"X4R4G4B4", D3DFMT_X4R4G4B4, kRgb, 0, 16, 0xF00, 0xF0, 0xF, 0, 2},
        DescribedFormat{"L8", D3DFMT_L8, kLuminance, 0, 8, 0xFF, 0, 0, 0, 1},
        DescribedFormat{"A8L8", D3DFMT_A8L8, kLuminance | kAlphaPixels, 0, 16, 0xFF, 0, 0, 0xFF00, 2},
        DescribedFormat{"A4L4", D3DFMT_A4L4, kLuminance | kAlphaPixels, 0, 8, 0xF, 0, 0, 0xF0, 1},
        DescribedFormat{"V8U8", D3DFMT_V8U8, kBumpDuDv, 0, 16, 0xFF, 0xFF00, 0, 0, 2},
        DescribedFormat{"L6V5U5", D3DFMT_L6V5U5, kBumpLuminance, 0, 16, 0x1F, 0x3E0, 0xFC00, 0, 2},
        DescribedFormat{"X8L8V8U8", D3DFMT_X8L8V8U8, kBumpLuminance, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0, 4},
        DescribedFormat{"Q8W8V8U8", D3DFMT_Q8W8V8U8, kBumpDuDv, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 4},
        DescribedFormat{"V16U16", D3DFMT_V16U16, kBumpDuDv, 0, 32, 0xFFFF, 0xFFFF0000, 0, 0, 4},
        DescribedFormat{"W11V11U10", D3DFMT_W11V11U10, kBumpDuDv, 0, 32, 0x3FF, 0x1FFC00, 0xFFE00000, 0, 4},
        DescribedFormat{"UYVY", D3DFMT_UYVY, kFourCc, 0x59565955, 0, 0, 0, 0, 0, 2},
        DescribedFormat{"YUY2", D3DFMT_YUY2, kFourCc, 0x32595559, 0, 0, 0, 0, 0, 2},
        DescribedFormat{"P8", D3DFMT_P8, kPalette8, 0, 8, 0, 0, 0, 0, 1},
        DescribedFormat{"A8P8", D3DFMT_A8P8, kPalette8 | kAlphaPixels, 0, 16, 0, 0, 0, 0xFF00, 2}),
    [](const testing::TestParamInfo<DescribedFormat>& info) { return std::string(info.param.name); });

// Checks the header of a block-compressed chain, where a linear size replaces the row pitch.
TEST(DdsWriter, MipChainHeaderAndLinearSize) {
  // DXT1 8x8 with 4 levels: 2x2, 1x1, 1x1 and 1x1 blocks.
  const Encoded encoded =
      Encode(D3DFMT_DXT1, 8, 8, {MakeLevel(16, 2, 0), MakeLevel(8, 1, 1), MakeLevel(8, 1, 2), MakeLevel(8, 1, 3)});
  ASSERT_EQ(encoded.error, "");
  const std::uint8_t* h = encoded.file.data();
  // The file's magic number, before the 124-byte header.
  EXPECT_EQ(imageio::ReadLE32(h), 0x20534444u);
  // Header size without the magic, so the pixels start at 4 + 124 = 128.
  EXPECT_EQ(imageio::ReadLE32(h + 4), 124u);
  // Compared with the uncompressed 0x100F, the 0x8 pitch bit gives way to 0x80000 linear size, and
  // 0x20000 says the mip count is set.
  EXPECT_EQ(imageio::ReadLE32(h + 8), 0x1u | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);  // mip count, linear size
  EXPECT_EQ(imageio::ReadLE32(h + 12), 8u);
  EXPECT_EQ(imageio::ReadLE32(h + 16), 8u);
  // Two by two blocks of 8 bytes: 4 * 8 = 32.
  EXPECT_EQ(imageio::ReadLE32(h + 20), 32u);  // bytes of the top level
  EXPECT_EQ(imageio::ReadLE32(h + 28), 4u);
  // DXT1's D3DFMT value is its FourCC, so the FourCC word holds it unchanged.
  EXPECT_EQ(imageio::ReadLE32(h + 84), static_cast<std::uint32_t>(D3DFMT_DXT1));
  EXPECT_EQ(imageio::ReadLE32(h + 108), 0x1000u | 0x8 | 0x400000);  // texture, complex, mipmap
  // Header, then 32 bytes of the top level and one 8-byte block for each of the three smaller
  // levels: 184 bytes.
  EXPECT_EQ(encoded.file.size(), 128u + 32 + 8 + 8 + 8);
}

TEST(DdsWriter, PaletteFollowsTheHeader) {
  // Each entry gets different bytes, so a shifted or reordered copy would not match.
  PALETTEENTRY palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2),
                  static_cast<BYTE>(i ^ 0x5A)};
  // A 3 x 2 P8 level: three bytes per row, a pitch of six.
  const SourceLevel level = MakeLevel(3, 2, 0);
  const Encoded encoded = Encode(D3DFMT_P8, 3, 2, {level}, palette);
  ASSERT_EQ(encoded.error, "");
  // 256 entries of 4 bytes, then two packed rows of three bytes.
  ASSERT_EQ(encoded.file.size(), 128u + 1024 + 6);
  const auto* paletteBytes = reinterpret_cast<const std::uint8_t*>(palette);
  // The palette is expected byte for byte in PALETTEENTRY memory order, right after the header.
  EXPECT_EQ(Bytes(encoded.file.begin() + 128, encoded.file.begin() + 1152), Bytes(paletteBytes, paletteBytes + 1024));
  // The first packed row follows the palette.
  EXPECT_EQ(Bytes(encoded.file.begin() + 1152, encoded.file.begin() + 1155),
            Bytes(level.bytes.begin(), level.bytes.begin() + 3));
  const Encoded white = Encode(D3DFMT_P8, 3, 2, {level});  // no palette: opaque white
  // Without a palette all 1024 palette bytes are 0xFF.
  EXPECT_EQ(Bytes(white.file.begin() + 128, white.file.begin() + 1152), Repeat(0xFF, 1024));
}

// WriteDds streams the rows from the levels' memory; the file must be EncodeDds's bytes exactly,
// whether a level's rows are padded (one piece a row) or packed (one piece a level).
struct StreamCase {
  const char* name;
  // Size of the top level; the chain is derived from it.
  std::uint32_t format, width, height;
  // When true, pitch equals the packed row, so a level's rows lie end to end in memory.
  bool packedRows;
};

class DdsWriterStreams : public testing::TestWithParam<StreamCase> {};

// Builds a full chain, encodes it in memory, writes it to a file with WriteDds and compares the
// two byte for byte.
TEST_P(DdsWriterStreams, FileEqualsTheEncodedBytes) {
  const StreamCase& c = GetParam();
  std::vector<SourceLevel> levels;
  // Runs until both sides have shifted to zero, so the longer side sets the count: 37 x 21 gives
  // six levels, 3 x 3000 gives twelve.
  for (std::uint32_t i = 0; (c.width >> i) > 0 || (c.height >> i) > 0; ++i) {
    // The shorter side stops at 1 while the longer one keeps halving.
    const std::uint32_t w = std::max(c.width >> i, 1u), h = std::max(c.height >> i, 1u);
    const auto rowBytes = static_cast<std::uint32_t>(pixel::StorageRowBytes(c.format, w));
    SourceLevel level = MakeLevel(rowBytes, pixel::StorageRows(c.format, h), i);
    // Packed rows leave the three spare bytes at the end of the level's buffer unused.
    if (c.packedRows) level.pitch = rowBytes;
    levels.push_back(std::move(level));
  }
  // The same palette goes to both calls in every case, so the two outputs can be compared whatever
  // the format.
  PALETTEENTRY palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), BYTE(i ^ 0x5A)};
  const Encoded encoded = Encode(c.format, c.width, c.height, levels, palette);
  ASSERT_EQ(encoded.error, "");
  // Encode's views lived only inside that call, so WriteDds gets views of its own over the same
  // bytes.
  std::vector<imageio::DdsLevel> views;
  for (const SourceLevel& level : levels) views.push_back({level.bytes.data(), level.pitch});
  // The process id and case name keep runs of the suite from sharing a file.
  const std::string path = testing::TempDir() + "stream-" + std::to_string(getpid()) + c.name + ".dds";
  // WriteDds returns its sentence the way EncodeDds does.
  ASSERT_EQ(imageio::WriteDds(path, {c.format, c.width, c.height, views, palette}), "");
  EXPECT_EQ(ReadFileBytes(path), encoded.file);
  std::filesystem::remove(path);
}

// R8G8B8 at width 3 packs 9 bytes a row into a 12-byte pitch, 3000 rows in the top level alone.
INSTANTIATE_TEST_SUITE_P(Layouts, DdsWriterStreams,
                         testing::Values(StreamCase{"PaddedRows", D3DFMT_A8R8G8B8, 37, 21, false},
                                         StreamCase{"PackedRows", D3DFMT_X8R8G8B8, 64, 32, true},
                                         StreamCase{"PaletteThenPaddedRows", D3DFMT_P8, 9, 5, false},
                                         StreamCase{"PackedBlockRows", D3DFMT_DXT1, 32, 16, true},
                                         // Over IOV_MAX rows of pieces, so the rows need more than one write call.
                                         StreamCase{"ThousandsOfPaddedRows", D3DFMT_R8G8B8, 3, 3000, false}),
                         [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  // `levels` identical views are made, each with this `pitch`.
  std::uint32_t format, width, height, levels, pitch;
  const char* error;
};

class DdsWriterRefuses : public testing::TestWithParam<RefusedCase> {};

// Each bad texture must get the same sentence from EncodeDds and WriteDds, and WriteDds must leave
// no file behind.
TEST_P(DdsWriterRefuses, WithOneSentenceAndNoFile) {
  const RefusedCase& c = GetParam();
  // One zero-filled buffer serves every view of every case.
  const Bytes pixels(4096, 0);
  const std::vector<imageio::DdsLevel> levels(c.levels, imageio::DdsLevel{pixels.data(), c.pitch});
  const imageio::DdsTexture texture{c.format, c.width, c.height, levels, nullptr};
  Bytes file;
  EXPECT_EQ(imageio::EncodeDds(texture, &file), c.error);
  const std::string path = TempPath("refused.dds");
  EXPECT_EQ(imageio::WriteDds(path, texture), c.error);
  // A refused write must not leave even an empty file.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A 4 x 4 chain is 4, 2, 1, three levels, so four is too many; a 4-pixel A8R8G8B8 row is 16 bytes,
// so a pitch of 15 is short; in TooLarge one level alone is 262144 * 16384 = 2^32 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdsWriterRefuses,
    testing::Values(
        RefusedCase{"UnknownFormat", 0x12345678, 4, 4, 1, 16, "The format is not one of the format table's."},
        RefusedCase{"ZeroWidth", D3DFMT_A8R8G8B8, 0, 4, 1, 16, "The texture has no pixels."},
        RefusedCase{"NoLevels", D3DFMT_A8R8G8B8, 4, 4, 0, 16, "The level count does not fit the texture's size."},
        RefusedCase{"LevelsBeyondTheChain", D3DFMT_A8R8G8B8, 4, 4, 4, 16,
                    "The level count does not fit the texture's size."},
        RefusedCase{"ShortPitch", D3DFMT_A8R8G8B8, 4, 4, 1, 15, "A level's pitch is shorter than its rows."},
        RefusedCase{"TooLarge", D3DFMT_A8R8G8B8, 65536, 16384, 1, 262144, "The texture is too large for a DDS file."},
        // Header and two levels come to 2^64 + 2213234707 bytes: a plain 64-bit sum wraps below the limit.
        RefusedCase{"SizeSumBeyond64Bits", D3DFMT_L8, 3881533366, 3801949866, 2, 3881533366,
                    "The texture is too large for a DDS file."}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ---- cube maps, volumes and the DX10 header ----

// Six faces of an 8 x 8 texture with two levels each, every face's bytes its own.
class CubeFaces {
 public:
  // Makes twelve levels face by face, two per face, seeded with their index `face * 2 + level` so
  // every level's bytes differ.
  explicit CubeFaces(std::uint32_t format) {
    for (std::uint32_t face = 0; face < 6; ++face)
      for (std::uint32_t level = 0; level < 2; ++level) {
        // Level 0 is 8 x 8, level 1 is 4 x 4.
        const std::uint32_t side = 8 >> level;
        sources_.push_back(MakeLevel(static_cast<std::uint32_t>(pixel::StorageRowBytes(format, side)),
                                     pixel::StorageRows(format, side), face * 2 + level));
      }
    // Views follow the same face-major order as the sources and point into their byte buffers.
    for (const SourceLevel& level : sources_) views_.push_back({level.bytes.data(), level.pitch});
  }
  std::span<const imageio::DdsLevel> Views() const { return views_; }
  // Same index as the constructor: face-major, two levels per face.
  const SourceLevel& Source(std::uint32_t face, std::uint32_t level) const { return sources_[face * 2 + level]; }

 private:
  // Owns the bytes that the views point into.
  std::vector<SourceLevel> sources_;
  // The twelve views given to the writer, face by face.
  std::vector<imageio::DdsLevel> views_;
};

class DdsWriterCube : public testing::TestWithParam<ReaderFormat> {};

// The loader's reader takes the six faces back, each with its levels, in the order written.
TEST_P(DdsWriterCube, HeaderNamesAllSixFacesAndTheReaderGetsThemBack) {
  const std::uint32_t format = GetParam().format;
  const CubeFaces faces(format);
  // Twelve views and a cube flag: the writer must take them as six faces of two levels each.
  imageio::DdsTexture texture{format, 8, 8, faces.Views(), nullptr};
  texture.cube = true;
  Bytes file;
  ASSERT_EQ(imageio::EncodeDds(texture, &file), "");
  // A cube has no depth, so the depth word stays zero.
  EXPECT_EQ(imageio::ReadLE32(file.data() + 24), 0u) << "no depth";
  EXPECT_EQ(imageio::ReadLE32(file.data() + 28), 2u) << "levels per face";
  EXPECT_EQ(imageio::ReadLE32(file.data() + 108), 0x1000u | 0x8 | 0x400000);  // texture, complex, mipmap
  // The cube-map bit 0x200 plus the six face bits 0x400 to 0x8000.
  EXPECT_EQ(imageio::ReadLE32(file.data() + 112), 0xFE00u);                   // cube map, all six faces
  imageio::LoadedImage image;
  ASSERT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr), S_OK);
  const imageio::LoadedImage* face = &image;
  // Faces are linked through `nextFace` from the top record; each face's levels hang from it
  // through `nextLevel`.
  for (std::uint32_t f = 0; f < 6; ++f, face = face->nextFace) {
    ASSERT_NE(face, nullptr) << "face " << f;
    const imageio::LoadedImage* level = face;
    for (std::uint32_t l = 0; l < 2; ++l, level = level->nextLevel) {
      ASSERT_NE(level, nullptr);
      const SourceLevel& source = faces.Source(f, l);
      for (std::uint32_t row = 0; row < source.rows; ++row) {
        const std::uint8_t* expected = source.bytes.data() + std::size_t{row} * source.pitch;
        EXPECT_EQ(RowOf(*level, row, source.rowBytes), Bytes(expected, expected + source.rowBytes))
            << "face " << f << " level " << l << " row " << row;
      }
    }
    // Two levels per face and no more.
    EXPECT_EQ(level, nullptr);
  }
  // Six faces and no more.
  EXPECT_EQ(face, nullptr);
}

// One block format and one plain one, so both row kinds are checked in cube layout.
INSTANTIATE_TEST_SUITE_P(Formats, DdsWriterCube,
                         testing::Values(ReaderFormat{"DXT1", D3DFMT_DXT1}, ReaderFormat{"A8R8G8B8", D3DFMT_A8R8G8B8}),
                         [](const testing::TestParamInfo<ReaderFormat>& info) { return std::string(info.param.name); });

// A 4 x 2 x 3 volume with its chain 4x2x3, 2x1x1, 1x1x1: each level's slices follow each other,
// rows packed, whatever the row and slice padding of the source.
TEST(DdsWriter, VolumeSlicesFollowEachOtherLevelByLevel) {
  // Every side halves down to 1: depth 3, 1, 1.
  const std::uint32_t sizes[3][3] = {{4, 2, 3}, {2, 1, 1}, {1, 1, 1}};
  std::vector<SourceLevel> sources;
  std::vector<imageio::DdsLevel> views;
  Bytes expected;
  for (const auto& [w, h, d] : sizes) {
    // One spare row after each slice: the slice pitch is h + 1 rows.
    sources.push_back(MakeLevel(4 * w, (h + 1) * d, static_cast<std::uint32_t>(sources.size())));
    const SourceLevel& level = sources.back();
    // The third field is the slice pitch: h + 1 rows of `pitch` bytes each.
    views.push_back({level.bytes.data(), level.pitch, std::uint64_t{level.pitch} * (h + 1)});
    for (std::uint32_t z = 0; z < d; ++z)
      for (std::uint32_t y = 0; y < h; ++y) {
        // Row y of slice z starts `(z * (h + 1) + y) * pitch` bytes in, past the spare rows of the
        // earlier slices.
        const auto* row = level.bytes.data() + std::size_t{z * (h + 1) + y} * level.pitch;
        // The file should hold only the packed rows, slice after slice.
        expected.insert(expected.end(), row, row + 4 * w);
      }
  }
  imageio::DdsTexture texture{D3DFMT_A8R8G8B8, 4, 2, views, nullptr};
  texture.depth = 3;
  Bytes file;
  ASSERT_EQ(imageio::EncodeDds(texture, &file), "");
  // Levels of 96, 8 and 4 bytes: 128 + 108 = 236.
  ASSERT_EQ(file.size(), 128 + expected.size());
  EXPECT_EQ(Bytes(file.begin() + 128, file.end()), expected);
  // The pitch flags 0x100F plus 0x20000 for the mip count and 0x800000 for the depth.
  EXPECT_EQ(imageio::ReadLE32(file.data() + 8), 0x100Fu | 0x20000 | 0x800000);  // mip count, depth
  EXPECT_EQ(imageio::ReadLE32(file.data() + 24), 3u);
  EXPECT_EQ(imageio::ReadLE32(file.data() + 28), 3u);
  EXPECT_EQ(imageio::ReadLE32(file.data() + 108), 0x1000u | 0x8 | 0x400000);
  // Volume bit in the second caps word.
  EXPECT_EQ(imageio::ReadLE32(file.data() + 112), 0x200000u);  // volume
}

// The DX10 header after the legacy one: DXGI number, resource dimension, cube flag, array size,
// alpha mode; the pixel format block holds only the FourCC "DX10".
struct Dx10Case {
  const char* name;
  // Format given to the writer, which may not have a legacy description.
  std::uint32_t format;
  bool srgb, cube, premultiplied;
  // Slices in the single level; above 1 the texture is a volume.
  std::uint32_t depth;
  // Words expected at offsets 128, 132, 136 and 144 of the file.
  std::uint32_t dxgi, dimension, misc, alphaMode;
};

class DdsWriterDx10 : public testing::TestWithParam<Dx10Case> {};

// Encodes a one-level 4 x 4 texture with the DX10 header and checks both headers and where the
// pixels start.
TEST_P(DdsWriterDx10, HeaderAfterTheLegacyOne) {
  const Dx10Case& c = GetParam();
  const std::uint32_t faces = c.cube ? 6 : 1, side = 4;
  // Looked up once, then given to the row and row-count helpers.
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(c.format);
  const auto rowBytes = static_cast<std::uint32_t>(pixel::StorageRowBytes(row, side));
  const std::uint32_t rows = pixel::StorageRows(row, side);
  // One buffer holds all `depth` slices, `rows` storage rows each.
  const SourceLevel level = MakeLevel(rowBytes, rows * c.depth, 0);
  // Every face gets the same view, and its slice pitch is exactly one slice, so slices follow
  // without a gap.
  const std::vector<imageio::DdsLevel> views(faces,
                                             {level.bytes.data(), level.pitch, std::uint64_t{level.pitch} * rows});
  imageio::DdsTexture texture{c.format, side, side, views, nullptr};
  texture.depth = c.depth;
  texture.cube = c.cube;
  texture.header = imageio::DdsHeader::kDx10;
  texture.srgb = c.srgb;
  texture.premultiplied = c.premultiplied;
  Bytes file;
  ASSERT_EQ(imageio::EncodeDds(texture, &file), "");
  // 128 bytes of legacy header plus the 20-byte DX10 header, then packed pixels: a DXT1 cube is
  // 148 + 6 * 8 = 196 bytes.
  ASSERT_EQ(file.size(), 148u + std::size_t{faces} * c.depth * rows * rowBytes);
  const std::uint8_t* h = file.data();
  // The flags word holds only the FourCC bit.
  EXPECT_EQ(imageio::ReadLE32(h + 80), 0x4u);
  EXPECT_EQ(imageio::ReadLE32(h + 84), imageio::kFourCcDx10);
  // Bit count and the four masks are all zero with the DX10 header.
  for (int offset = 88; offset < 108; offset += 4) EXPECT_EQ(imageio::ReadLE32(h + offset), 0u) << offset;
  // A cube gets the cube and face bits, a volume the volume bit, a flat texture neither.
  EXPECT_EQ(imageio::ReadLE32(h + 112), c.cube ? 0xFE00u : c.depth > 1 ? 0x200000u : 0u);
  EXPECT_EQ(imageio::ReadLE32(h + 128), c.dxgi);
  EXPECT_EQ(imageio::ReadLE32(h + 132), c.dimension);
  EXPECT_EQ(imageio::ReadLE32(h + 136), c.misc);
  // Array size: one texture.
  EXPECT_EQ(imageio::ReadLE32(h + 140), 1u);
  EXPECT_EQ(imageio::ReadLE32(h + 144), c.alphaMode);
  // The first packed row must start right after the DX10 header.
  EXPECT_EQ(Bytes(file.begin() + 148, file.begin() + 148 + rowBytes),
            Bytes(level.bytes.begin(), level.bytes.begin() + rowBytes));
}

// Flat textures get dimension 3 and volumes 4, cubes carry misc 4, and DXT4 gets the same DXGI
// number and alpha mode 2 as premultiplied DXT5 without the premultiplied flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdsWriterDx10,
    testing::Values(Dx10Case{"A8R8G8B8", D3DFMT_A8R8G8B8, false, false, false, 1, 87, 3, 0, 0},
                    Dx10Case{"A8R8G8B8Srgb", D3DFMT_A8R8G8B8, true, false, false, 1, 91, 3, 0, 0},
                    Dx10Case{"A8B8G8R8SrgbVolume", pixel::kFormatA8B8G8R8, true, false, false, 4, 29, 4, 0, 0},
                    Dx10Case{"DXT1SrgbCube", D3DFMT_DXT1, true, true, false, 1, 72, 3, 4, 0},
                    Dx10Case{"DXT4IsPremultipliedBC3", D3DFMT_DXT4, false, false, false, 1, 77, 3, 0, 2},
                    Dx10Case{"DXT5Premultiplied", D3DFMT_DXT5, false, false, true, 1, 77, 3, 0, 2},
                    Dx10Case{"ATI2Cube", pixel::kFormatAti2, false, true, false, 1, 83, 3, 4, 0},
                    Dx10Case{"BC7SrgbCube", pixel::kFormatBc7, true, true, false, 1, 99, 3, 4, 0},
                    Dx10Case{"BC7Volume", pixel::kFormatBc7, false, false, false, 4, 98, 4, 0, 0}),
    [](const testing::TestParamInfo<Dx10Case>& info) { return std::string(info.param.name); });

// Refusals of the shapes and headers a file cannot hold, each with its sentence.
struct ShapeRefusal {
  const char* name;
  // `levels` identical views are made; each has pitch 16 and `slicePitch`.
  std::uint32_t format, width, height, depth, levels;
  bool cube, srgb;
  imageio::DdsHeader header;
  std::uint64_t slicePitch;
  const char* error;
};

class DdsWriterRefusesShape : public testing::TestWithParam<ShapeRefusal> {};

// Only EncodeDds is checked here; the expected sentence must come back.
TEST_P(DdsWriterRefusesShape, WithOneSentence) {
  const ShapeRefusal& c = GetParam();
  const Bytes pixels(4096, 0);
  const std::vector<imageio::DdsLevel> levels(c.levels, imageio::DdsLevel{pixels.data(), 16, c.slicePitch});
  imageio::DdsTexture texture{c.format, c.width, c.height, levels, nullptr};
  texture.depth = c.depth;
  texture.cube = c.cube;
  texture.srgb = c.srgb;
  texture.header = c.header;
  Bytes file;
  EXPECT_EQ(imageio::EncodeDds(texture, &file), c.error);
}

// Short names for the header choice in the table below.
constexpr auto kLegacy = imageio::DdsHeader::kLegacy;
constexpr auto kDx10 = imageio::DdsHeader::kDx10;

// Seven levels cannot split evenly over six faces; a 1 x 1 x 8 chain is 8, 4, 2, 1, four levels,
// so five is too many; a 4 x 4 A8R8G8B8 slice is 16 * 4 = 64 bytes, so 63 is short.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdsWriterRefusesShape,
    testing::Values(ShapeRefusal{"PaletteInDx10", D3DFMT_P8, 4, 4, 1, 1, false, false, kDx10, 0,
                                 "The format has no DXGI number for the DX10 header."},
                    ShapeRefusal{"SrgbWithoutTwin", D3DFMT_R5G6B5, 4, 4, 1, 1, false, true, kDx10, 0,
                                 "The format has no sRGB DXGI number."},
                    ShapeRefusal{"SrgbInLegacyHeader", D3DFMT_A8R8G8B8, 4, 4, 1, 1, false, true, kLegacy, 0,
                                 "Only the DX10 header can say that colour is sRGB-encoded."},
                    // BC7 gets the DX10 header when legacy is asked, but sRGB only when DX10 is.
                    ShapeRefusal{"Bc7SrgbInLegacyHeader", pixel::kFormatBc7, 4, 4, 1, 1, false, true, kLegacy, 0,
                                 "Only the DX10 header can say that colour is sRGB-encoded."},
                    ShapeRefusal{"CubeNotSquare", D3DFMT_A8R8G8B8, 4, 2, 1, 6, true, false, kLegacy, 0,
                                 "A cube map's faces are square."},
                    ShapeRefusal{"CubeFacesUneven", D3DFMT_A8R8G8B8, 4, 4, 1, 7, true, false, kLegacy, 0,
                                 "A cube map has the same levels on each of its six faces."},
                    ShapeRefusal{"CubeVolume", D3DFMT_A8R8G8B8, 4, 4, 2, 6, true, false, kLegacy, 64,
                                 "A texture is a cube map or a volume, not both."},
                    ShapeRefusal{"NoSlices", D3DFMT_A8R8G8B8, 4, 4, 0, 1, false, false, kLegacy, 64,
                                 "The texture has no pixels."},
                    ShapeRefusal{"LevelsBeyondTheVolumeChain", D3DFMT_A8R8G8B8, 1, 1, 8, 5, false, false, kLegacy, 16,
                                 "The level count does not fit the texture's size."},
                    ShapeRefusal{"ShortSlicePitch", D3DFMT_A8R8G8B8, 4, 4, 2, 1, false, false, kLegacy, 63,
                                 "A level's slice pitch is shorter than its slices."}),
    [](const testing::TestParamInfo<ShapeRefusal>& info) { return std::string(info.param.name); });

// The depth lengthens the chain: a 1 x 1 x 8 volume has four levels.
TEST(DdsWriter, VolumeChainFollowsTheLargestSideDepthIncluded) {
  // Enough bytes for the eight 4-byte slices of the top level.
  const Bytes pixels(64, 7);
  // Four views on one buffer, each with row pitch and slice pitch 4, one pixel per slice.
  const std::vector<imageio::DdsLevel> levels(4, imageio::DdsLevel{pixels.data(), 4, 4});
  imageio::DdsTexture texture{D3DFMT_A8R8G8B8, 1, 1, levels, nullptr};
  texture.depth = 8;
  Bytes file;
  ASSERT_EQ(imageio::EncodeDds(texture, &file), "");
  // Levels of depth 8, 4, 2 and 1, four bytes a slice: 128 + 60 = 188.
  EXPECT_EQ(file.size(), 128u + 4 * (8 + 4 + 2 + 1));
}

TEST(DdsWriter, MissingFolderLeavesNothing) {
  const std::filesystem::path folder = TempPath("no-such-folder");
  const SourceLevel level = MakeLevel(16, 4, 0);
  const imageio::DdsLevel view{level.bytes.data(), level.pitch};
  // The sentence is the system's text for a missing directory.
  EXPECT_EQ(imageio::WriteDds((folder / "out.dds").string(), {D3DFMT_A8R8G8B8, 4, 4, std::span(&view, 1), nullptr}),
            "No such file or directory");
  // The writer must not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
