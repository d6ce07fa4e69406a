// PNG writer: RGBA and RGB files read back through our PNG reader; nothing left behind on failure.
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>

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

TEST_P(PngWriter, RowsComeBackThroughTheReader) {
  const ChannelsCase& c = GetParam();
  // 3 x 2 pixels, bytes blue, green, red, alpha, rows 16 bytes apart (4 bytes of padding).
  const Bytes bgra = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 0xEE, 0xEE, 0xEE, 0xEE,
                      13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 0xEE, 0xEE, 0xEE, 0xEE};
  const std::string path = TempPath(std::string("png-writer-") + c.name + ".png");
  ASSERT_EQ(imageio::WritePng(path, {3, 2, bgra.data(), 16}, c.channels), "");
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
      const std::uint8_t* ours = bgra.data() + y * 16 + x * 4;
      EXPECT_EQ(Bytes(row.begin() + x * 4, row.begin() + x * 4 + 3), Bytes(ours, ours + 3)) << x << "," << y;
      if (c.channels == imageio::PngChannels::Rgba) {
        EXPECT_EQ(row[x * 4 + 3], ours[3]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, PngWriter,
                         testing::Values(ChannelsCase{"Rgba", imageio::PngChannels::Rgba, D3DFMT_A8R8G8B8, 6},
                                         ChannelsCase{"Rgb", imageio::PngChannels::Rgb, D3DFMT_X8R8G8B8, 2}),
                         [](const testing::TestParamInfo<ChannelsCase>& info) { return std::string(info.param.name); });

TEST(PngWriterFailure, MissingFolderLeavesNothing) {
  const Bytes bgra(16, 0);
  const std::filesystem::path folder = TempPath("no-such-png-folder");
  EXPECT_EQ(imageio::WritePng((folder / "out.png").string(), {2, 2, bgra.data(), 8}, imageio::PngChannels::Rgba),
            "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
