// PNG writer: RGBA and RGB files read back through our PNG reader; the compression settings reach
// the file; a file of several blocks joined in order; nothing left behind on failure.
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <optional>

#include "api/d3d8.h"
#include "imageio/png_writer.h"
#include "tests/support/image_bytes.h"
#include "tests/support/temp_files.h"

namespace {

struct ChannelsCase {
  const char* name;
  imageio::PngChannels channels;
  std::int32_t readFormat;  // what the reader makes of the file
  std::uint8_t colorType;   // IHDR colour type: 6 RGBA, 2 RGB
};

class PngWriter : public testing::TestWithParam<ChannelsCase> {};

// Pixels in either byte order come back through the reader (which gives A8R8G8B8: blue first).
TEST_P(PngWriter, RowsComeBackThroughTheReader) {
  const ChannelsCase& c = GetParam();
  // 3 x 2 pixels, four bytes each, rows 16 bytes apart (4 bytes of padding).
  const Bytes pixels = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 0xEE, 0xEE, 0xEE, 0xEE,
                        13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 0xEE, 0xEE, 0xEE, 0xEE};
  for (const imageio::PixelOrder order : {imageio::PixelOrder::kBgra, imageio::PixelOrder::kRgba}) {
    const bool bgra = order == imageio::PixelOrder::kBgra;
    const std::string path = TempPath(std::string("png-writer-") + c.name + (bgra ? "-bgra" : "-rgba") + ".png");
    ASSERT_EQ(imageio::WritePng(path, {3, 2, pixels.data(), 16, order}, c.channels), "");
    const Bytes file = ReadFileBytes(path);
    std::filesystem::remove(path);
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[24], 8);  // bit depth
    EXPECT_EQ(file[25], c.colorType);
    imageio::LoadedImage image;
    ASSERT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr), S_OK);
    ASSERT_EQ(image.format, c.readFormat);
    for (std::uint32_t y = 0; y < 2; ++y) {
      const Bytes row = RowOf(image, y, 12);
      for (std::uint32_t x = 0; x < 3; ++x) {
        const std::uint8_t* ours = pixels.data() + y * 16 + x * 4;
        const Bytes blueGreenRed = bgra ? Bytes{ours[0], ours[1], ours[2]} : Bytes{ours[2], ours[1], ours[0]};
        EXPECT_EQ(Bytes(row.begin() + x * 4, row.begin() + x * 4 + 3), blueGreenRed) << x << "," << y;
        if (c.channels == imageio::PngChannels::kRgba) {
          EXPECT_EQ(row[x * 4 + 3], ours[3]);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, PngWriter,
                         testing::Values(ChannelsCase{"Rgba", imageio::PngChannels::kRgba, D3DFMT_A8R8G8B8, 6},
                                         ChannelsCase{"Rgb", imageio::PngChannels::kRgb, D3DFMT_X8R8G8B8, 2}),
                         [](const testing::TestParamInfo<ChannelsCase>& info) { return std::string(info.param.name); });

// The zlib stream of the file's IDAT chunks, inflated: one filter byte and the row's bytes per row.
Bytes FilteredRows(const Bytes& file, std::size_t expectedSize) {
  Bytes stream;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::size_t length = std::size_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    if (std::equal(file.begin() + at + 4, file.begin() + at + 8, "IDAT"))
      stream.insert(stream.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
    at += length + 12;
  }
  Bytes rows(expectedSize);
  uLongf size = rows.size();
  EXPECT_EQ(uncompress(rows.data(), &size, stream.data(), stream.size()), Z_OK);
  EXPECT_EQ(size, rows.size());
  return rows;
}

struct CompressionCase {
  const char* name;
  std::optional<int> zlibLevel;
  bool paethRows;  // every row filtered with Paeth (filter type 4)
};

class PngCompressionSettings : public testing::TestWithParam<CompressionCase> {};

// A 96 x 40 RGBA picture: gradients with a sprinkle of noise, so filters and deflate levels matter.
Bytes GradientPicture() {
  Bytes bgra(96 * 40 * 4);
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < bgra.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    const std::size_t x = i / 4 % 96, y = i / 4 / 96;
    bgra[i] = static_cast<std::uint8_t>(x * 2 + y * (i % 4) + (noise >> 29));
  }
  return bgra;
}

TEST_P(PngCompressionSettings, SamePixelsWithTheFiltersAndDeflateAskedFor) {
  const CompressionCase& c = GetParam();
  const Bytes bgra = GradientPicture();
  const std::string path = TempPath(std::string("png-compression-") + c.name + ".png");
  ASSERT_EQ(imageio::WritePng(path, {96, 40, bgra.data(), 96 * 4}, imageio::PngChannels::kRgba, {c.zlibLevel}), "");
  const Bytes file = ReadFileBytes(path);
  std::filesystem::remove(path);

  imageio::LoadedImage image;
  ASSERT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr), S_OK);
  for (std::uint32_t y = 0; y < 40; ++y)
    ASSERT_EQ(RowOf(image, y, 96 * 4), Bytes(bgra.begin() + y * 96 * 4, bgra.begin() + (y + 1) * 96 * 4)) << y;

  const std::size_t rowBytes = 1 + 96 * 4;
  const Bytes rows = FilteredRows(file, rowBytes * 40);
  std::size_t paethRows = 0;
  for (std::size_t y = 0; y < 40; ++y) paethRows += rows[y * rowBytes] == 4;
  if (c.paethRows) {
    EXPECT_EQ(paethRows, 40u);
  } else {
    EXPECT_LT(paethRows, 40u) << "libpng's filter choice varies the filter over these rows";
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, PngCompressionSettings,
                         testing::Values(CompressionCase{"Fast", std::nullopt, true},
                                         CompressionCase{"Level1", 1, false}, CompressionCase{"Level6", 6, false},
                                         CompressionCase{"Level9", 9, false}),
                         [](const testing::TestParamInfo<CompressionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PngCompressionLevels, LevelZeroStoresAndLevelNineShrinks) {
  const Bytes bgra = GradientPicture();
  std::size_t sizes[2] = {};
  for (const int level : {0, 9}) {
    const std::string path = TempPath("png-level-" + std::to_string(level) + ".png");
    ASSERT_EQ(imageio::WritePng(path, {96, 40, bgra.data(), 96 * 4}, imageio::PngChannels::kRgba, {level}), "");
    sizes[level / 9] = ReadFileBytes(path).size();
    std::filesystem::remove(path);
  }
  EXPECT_GT(sizes[0], bgra.size() + 40) << "level 0 keeps the filtered rows uncompressed";
  EXPECT_LT(sizes[1], sizes[0] * 3 / 4);
}

// A file larger than the writer's blocks: the pieces, joined in order, are the file WritePng
// writes and read back to the same pixels; every block but the last is full.
TEST(PngWriterPieces, BlocksJoinedAreTheFile) {
  const std::uint32_t width = 509, height = 431;  // noise that deflate cannot shrink: well over a block
  Bytes bgra(std::size_t{width} * height * 4);
  std::uint32_t state = 7;
  for (std::uint8_t& byte : bgra) byte = static_cast<std::uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  const imageio::PngPixels pixels{width, height, bgra.data(), width * 4};

  imageio::PngBlocks blocks;
  ASSERT_EQ(imageio::EncodePngPieces(pixels, imageio::PngChannels::kRgba, &blocks), "");
  ASSERT_GE(blocks.pieces.size(), 3u);
  ASSERT_EQ(blocks.pieces.size(), blocks.blocks.size());
  Bytes joined;
  for (std::size_t i = 0; i < blocks.pieces.size(); ++i) {
    EXPECT_EQ(blocks.pieces[i].data(), blocks.blocks[i].get());
    if (i + 1 < blocks.pieces.size()) {
      EXPECT_EQ(blocks.pieces[i].size(), blocks.pieces[0].size());
    }
    joined.insert(joined.end(), blocks.pieces[i].begin(), blocks.pieces[i].end());
  }
  const std::string path = TempPath("png-writer-pieces.png");
  ASSERT_EQ(imageio::WritePng(path, pixels, imageio::PngChannels::kRgba), "");
  EXPECT_EQ(ReadFileBytes(path), joined);
  std::filesystem::remove(path);

  imageio::LoadedImage image;
  ASSERT_EQ(image.ReadImage(joined.data(), static_cast<std::uint32_t>(joined.size()), nullptr), S_OK);
  for (std::uint32_t y = 0; y < height; y += 53)
    EXPECT_EQ(RowOf(image, y, width * 4), Bytes(bgra.begin() + y * width * 4, bgra.begin() + (y + 1) * width * 4))
        << "row " << y;
}

TEST(PngWriterFailure, MissingFolderLeavesNothing) {
  const Bytes bgra(16, 0);
  const std::filesystem::path folder = TempPath("no-such-png-folder");
  EXPECT_EQ(imageio::WritePng((folder / "out.png").string(), {2, 2, bgra.data(), 8}, imageio::PngChannels::kRgba),
            "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
