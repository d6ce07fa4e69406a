// Our DX10, cube map and BC4/BC5 files opened by independent decoders (Pillow, ImageMagick): they
// must give exactly the pixels we wrote (for block formats, the pixels our BCn decoder gives; both
// decoders truncate as it does).
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/d3d8.h"
#include "bcn/bcn.h"
#include "imageio/dds_writer.h"
#include "pixel/format_table.h"
#include "tests/support/foreign_decoders.h"
#include "tests/support/image_bytes.h"

namespace {

// RGBA pixels with ramps, edges and varied alpha, different for each seed.
Bytes Pattern(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  Bytes rgba(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 17 + seed * 40);
      p[1] = static_cast<std::uint8_t>(y * 29 + seed * 7);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 23 + seed);
      p[3] = static_cast<std::uint8_t>(255 - ((x + y) * 11 + seed * 3) % 200);
    }
  return rgba;
}

Bytes SwapRedBlue(Bytes pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

// Pixels as our BCn decoder gives them after encoding.
Bytes ThroughBlocks(const Bytes& rgba, std::uint32_t width, std::uint32_t height, bcn::Format format, Bytes* blocks) {
  blocks->assign(bcn::EncodedBytes(format, width, height), 0);
  bcn::Options options;
  options.threads = 1;
  EXPECT_EQ(bcn::EncodeImage({rgba.data(), width, height, std::size_t{width} * 4}, format, options, blocks->data(),
                             blocks->size()),
            "");
  Bytes decoded(rgba.size());
  EXPECT_EQ(bcn::DecodeImage(blocks->data(), blocks->size(), format, width, height, decoded.data(), width * 4), "");
  return decoded;
}

// Only channels in the mask (bit c: channel c of RGBA) are compared; Pillow reads BC4 as grey and
// BC5 with blue 0.
void ExpectChannelsEqual(const Bytes& decoded, const Bytes& expected, std::uint32_t mask) {
  ASSERT_EQ(decoded.size(), expected.size());
  int mismatches = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (((mask >> (i % 4)) & 1) == 0 || decoded[i] == expected[i]) continue;
    if (++mismatches <= 8)
      ADD_FAILURE() << "pixel " << i / 4 << " channel " << i % 4 << ": " << int(decoded[i]) << ", expected "
                    << int(expected[i]);
  }
  EXPECT_EQ(mismatches, 0);
}

class ForeignDecoders : public testing::Test {
 protected:
  std::string Write(const std::string& name, const imageio::DdsTexture& texture) {
    const std::string path = testing::TempDir() + "plenvora-foreign-" + std::to_string(getpid()) + "-" + name;
    written_.push_back(path);
    EXPECT_EQ(imageio::WriteDds(path, texture), "");
    return path;
  }
  void TearDown() override {
    for (const std::string& path : written_) std::filesystem::remove(path);
  }

 private:
  std::vector<std::string> written_;
};

struct Dx10Pixels {
  const char* name;
  std::uint32_t format;
  bool srgb;
  std::uint32_t channels;  // compared channels
};

class Dx10InPillow : public ForeignDecoders, public testing::WithParamInterface<Dx10Pixels> {};

// Pillow reads the DX10 formats R8G8B8A8 (plain and sRGB) and BC5.
TEST_P(Dx10InPillow, GivesOurPixels) {
  if (!foreign::HavePillow()) GTEST_SKIP() << "no Pillow (python3-pil)";
  const Dx10Pixels& c = GetParam();
  const std::uint32_t w = 12, h = 8;
  const Bytes rgba = Pattern(w, h, 1);
  Bytes stored = rgba, expected = rgba;
  if (c.format == pixel::kFormatAti2) expected = ThroughBlocks(rgba, w, h, bcn::Format::kBC5, &stored);
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(c.format);
  const imageio::DdsLevel level{stored.data(), static_cast<std::uint32_t>(pixel::StorageRowBytes(row, w))};
  imageio::DdsTexture texture{c.format, w, h, std::span(&level, 1), nullptr};
  texture.header = imageio::DdsHeader::kDx10;
  texture.srgb = c.srgb;
  const std::optional<Bytes> pillow = foreign::DecodeWithPillow(Write(std::string(c.name) + ".dds", texture));
  ASSERT_TRUE(pillow.has_value()) << "Pillow refused the file";
  ExpectChannelsEqual(*pillow, expected, c.channels);
}

INSTANTIATE_TEST_SUITE_P(Formats, Dx10InPillow,
                         testing::Values(Dx10Pixels{"R8G8B8A8", pixel::kFormatA8B8G8R8, false, 0xF},
                                         Dx10Pixels{"R8G8B8A8Srgb", pixel::kFormatA8B8G8R8, true, 0xF},
                                         Dx10Pixels{"BC5", pixel::kFormatAti2, false, 0x3}),
                         [](const testing::TestParamInfo<Dx10Pixels>& info) { return std::string(info.param.name); });

// The legacy header's FourCCs ATI1 and ATI2 name BC4 and BC5 for Pillow too.
TEST_F(ForeignDecoders, PillowReadsOurAti1AndAti2) {
  if (!foreign::HavePillow()) GTEST_SKIP() << "no Pillow (python3-pil)";
  const std::uint32_t w = 9, h = 7;
  const Bytes rgba = Pattern(w, h, 2);
  for (const auto& [format, bcnFormat, channels] : {std::tuple{pixel::kFormatAti1, bcn::Format::kBC4, 0x1u},
                                                    std::tuple{pixel::kFormatAti2, bcn::Format::kBC5, 0x3u}}) {
    Bytes blocks;
    const Bytes expected = ThroughBlocks(rgba, w, h, bcnFormat, &blocks);
    const imageio::DdsLevel level{blocks.data(), static_cast<std::uint32_t>(bcn::EncodedBytes(bcnFormat, w, 4))};
    const imageio::DdsTexture texture{format, w, h, std::span(&level, 1), nullptr};
    const std::optional<Bytes> pillow =
        foreign::DecodeWithPillow(Write(std::string(bcn::FormatName(bcnFormat)) + ".dds", texture));
    ASSERT_TRUE(pillow.has_value()) << bcn::FormatName(bcnFormat);
    ExpectChannelsEqual(*pillow, expected, channels);
  }
}

// Six faces, each with a chain of two levels: ImageMagick gives the six top levels in order,
// Pillow the first face.
struct CubeCase {
  const char* name;
  std::uint32_t format;
};

class CubeInForeignDecoders : public ForeignDecoders, public testing::WithParamInterface<CubeCase> {};

TEST_P(CubeInForeignDecoders, GiveOurFaces) {
  if (!foreign::HaveImageMagick() || !foreign::HavePillow()) GTEST_SKIP() << "no ImageMagick or Pillow";
  const std::uint32_t format = GetParam().format, side = 8;
  const bool blocks = format == D3DFMT_DXT1;
  std::vector<Bytes> stored;
  Bytes expectedFaces;
  for (std::uint32_t face = 0; face < 6; ++face) {
    for (std::uint32_t level = 0; level < 2; ++level) {
      const std::uint32_t s = side >> level;
      const Bytes rgba = Pattern(s, s, face * 2 + level);
      Bytes opaque = rgba;
      for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
      Bytes bytes, expected = blocks ? ThroughBlocks(opaque, s, s, bcn::Format::kBC1, &bytes) : rgba;
      if (!blocks) bytes = SwapRedBlue(rgba);  // A8R8G8B8 holds blue, green, red, alpha
      stored.push_back(std::move(bytes));
      if (level == 0) expectedFaces.insert(expectedFaces.end(), expected.begin(), expected.end());
    }
  }
  std::vector<imageio::DdsLevel> levels;
  for (std::size_t i = 0; i < stored.size(); ++i)
    levels.push_back({stored[i].data(), static_cast<std::uint32_t>(pixel::StorageRowBytes(format, side >> (i % 2)))});
  imageio::DdsTexture texture{format, side, side, levels, nullptr};
  texture.cube = true;
  const std::string path = Write(std::string(GetParam().name) + "-cube.dds", texture);
  const std::optional<Bytes> magick = foreign::DecodeWithImageMagick(path);
  ASSERT_TRUE(magick.has_value()) << "ImageMagick refused the file";
  ExpectChannelsEqual(*magick, expectedFaces, 0xF);
  const std::optional<Bytes> pillow = foreign::DecodeWithPillow(path);
  ASSERT_TRUE(pillow.has_value()) << "Pillow refused the file";
  ExpectChannelsEqual(*pillow, Bytes(expectedFaces.begin(), expectedFaces.begin() + side * side * 4), 0xF);
}

INSTANTIATE_TEST_SUITE_P(Formats, CubeInForeignDecoders,
                         testing::Values(CubeCase{"A8R8G8B8", D3DFMT_A8R8G8B8}, CubeCase{"DXT1", D3DFMT_DXT1}),
                         [](const testing::TestParamInfo<CubeCase>& info) { return std::string(info.param.name); });

}  // namespace
