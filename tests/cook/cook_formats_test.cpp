// Images decoded to 8-bit RGBA and cooked levels encoded in the output formats through the format
// doors (whose bytes tests/pixel/rgba_doors_test.cpp holds): boxes, faces and slices, the block
// formats against the BCn encoder, refusals.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "api/d3d8.h"
#include "bcn/bcn.h"
#include "cook/cook_error.h"
#include "cook/image_texture.h"
#include "cook/level_encode.h"
#include "imageio/any_image.h"
#include "imageio/dds_writer.h"
#include "pixel/format_table.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes bytes(n);
  for (std::uint8_t& b : bytes) b = std::uint8_t(rng());
  return bytes;
}

// A box's rectangle is what decodes, slice by slice: a rectangle inside a padded two-slice surface
// gives the pixels of the whole surface's decode within it, for a plain, a paired and a block format.
TEST(DecodeSurface, DecodesTheBoxsRectangleSliceBySlice) {
  for (const std::uint32_t format : {std::uint32_t{D3DFMT_A8R8G8B8}, std::uint32_t{D3DFMT_YUY2}, pixel::kFormatAti2}) {
    const pixel::FormatDesc& row = *pixel::FindAnyFormat(format);
    const std::uint32_t pitch = static_cast<std::uint32_t>(pixel::StorageRowBytes(row, 24)) + 5;
    const std::uint32_t slicePitch = pitch * pixel::StorageRows(row, 16);
    Bytes bytes = RandomBytes(std::size_t{slicePitch} * 2, format);
    const pixel::PixelBox whole = pixel::SurfaceBox(bytes.data(), format, pitch, 24, 16, 2, slicePitch);
    pixel::PixelBox part = whole;
    part.left = 4, part.top = 4, part.right = 22, part.bottom = 15;
    const cook::Rgba8Surface all = cook::DecodeSurface(whole), inside = cook::DecodeSurface(part);
    ASSERT_EQ(inside.size(), 2u);
    for (std::uint32_t z = 0; z < 2; ++z) {
      ASSERT_EQ(inside[z].width, 18u);
      ASSERT_EQ(inside[z].height, 11u);
      for (std::uint32_t y = 0; y < 11; ++y)
        for (std::uint32_t x = 0; x < 18; ++x)
          for (std::uint32_t c = 0; c < 4; ++c)
            ASSERT_EQ(inside[z].bytes[(y * 18 + x) * 4 + c], all[z].bytes[((y + 4) * 24 + x + 4) * 4 + c])
                << row.name << " " << x << "," << y << "," << z;
    }
  }
}

// A DDS file of `faces` faces (6: a cube map) or `depth` slices, each slice's pixels all `argb`
// but for its first, which is 0x01020304, read through the front door.
void ReadDds(std::uint32_t faces, std::uint32_t depth, imageio::AnyImage* image, Bytes* file) {
  const std::uint32_t side = 4;
  std::vector<Bytes> surfaces;
  std::vector<imageio::DdsLevel> levels;
  for (std::uint32_t f = 0; f < faces; ++f) {
    Bytes pixels;
    for (std::uint32_t i = 0; i < side * side * depth; ++i)
      for (const std::uint8_t b : {0x10 + f, 0x20 + i % 16, 0x30 + i / 16, 0xFFu}) pixels.push_back(b);
    surfaces.push_back(std::move(pixels));
  }
  for (const Bytes& pixels : surfaces) levels.push_back({pixels.data(), side * 4, std::uint64_t{side} * side * 4});
  imageio::DdsTexture texture{D3DFMT_A8R8G8B8, side, side, levels};
  texture.cube = faces == 6;
  texture.depth = depth;
  ASSERT_EQ(imageio::EncodeDds(texture, file), "");
  ASSERT_EQ(imageio::ReadAnyImage(*file, image), S_OK);
}

// One face is a plain texture or a volume (every slice taken), six a cube map; each face's and
// slice's pixels are its own.
TEST(TextureFromImage, TakesEveryFaceAndSlice) {
  struct Case {
    std::uint32_t faces, depth;
    cook::TextureShape shape;
  };
  for (const Case& c : {Case{1, 1, cook::TextureShape::kPlain}, Case{6, 1, cook::TextureShape::kCube},
                        Case{1, 3, cook::TextureShape::kVolume}}) {
    imageio::AnyImage image;
    Bytes file;
    ReadDds(c.faces, c.depth, &image, &file);
    const cook::Rgba8Texture texture = cook::TextureFromImage(image);
    EXPECT_EQ(texture.shape, c.shape);
    ASSERT_EQ(texture.faces.size(), c.faces);
    for (std::uint32_t f = 0; f < c.faces; ++f) {
      ASSERT_EQ(texture.faces[f].size(), c.depth);
      for (std::uint32_t z = 0; z < c.depth; ++z) {
        const Bytes& pixel = texture.faces[f][z].bytes;  // bytes R, G, B, A of its first pixel
        EXPECT_EQ(Bytes(pixel.begin(), pixel.begin() + 4),
                  (Bytes{std::uint8_t(0x30 + z), 0x20, std::uint8_t(0x10 + f), 0xFF}))
            << f << "," << z;
      }
    }
  }
}

// Two faces are neither a texture nor a cube map; six faces of a volume are not taken either.
TEST(TextureFromImage, RefusesWhatNoShapeHolds) {
  imageio::AnyImage image;
  Bytes file;
  ReadDds(6, 1, &image, &file);
  image.faces = 2;
  EXPECT_THROW(cook::TextureFromImage(image), cook::CookError);
  image.faces = 6;
  image.info.depth = 2;
  EXPECT_THROW(cook::TextureFromImage(image), cook::CookError);
}

// Block formats are the BCn encoder's output for the format the table names; DXT1 keeps 1-bit
// alpha only when the texture is translucent.
struct BlockCase {
  const char* name;
  std::uint32_t format;
  bool translucent;
  bcn::Format expected;
};

class EncodedBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(EncodedBlocks, AreTheEncodersBytesSliceBySlice) {
  const BlockCase& c = GetParam();
  cook::Rgba8Surface volume;
  for (unsigned z = 0; z < 2; ++z) volume.push_back({9, 5, RandomBytes(9 * 5 * 4, 40 + z)});
  cook::LevelEncoding encoding{c.format, {}, c.translucent};
  encoding.blocks.quality = bcn::Quality::kFast;
  const cook::EncodedLevel level = cook::EncodeLevel(volume, encoding);
  const std::uint64_t sliceBytes = bcn::EncodedBytes(c.expected, 9, 5);
  ASSERT_EQ(level.slicePitch, sliceBytes);
  ASSERT_EQ(level.bytes.size(), 2 * sliceBytes);
  EXPECT_EQ(level.pitch, bcn::EncodedBytes(c.expected, 9, 4));
  for (unsigned z = 0; z < 2; ++z) {
    Bytes expected(sliceBytes);
    ASSERT_EQ(bcn::EncodeImage({volume[z].bytes.data(), 9, 5, 36}, c.expected, encoding.blocks, expected.data(),
                               expected.size()),
              "");
    EXPECT_EQ(Bytes(level.bytes.begin() + z * sliceBytes, level.bytes.begin() + (z + 1) * sliceBytes), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, EncodedBlocks,
                         testing::Values(BlockCase{"DXT1Opaque", D3DFMT_DXT1, false, bcn::Format::kBC1},
                                         BlockCase{"DXT1Translucent", D3DFMT_DXT1, true, bcn::Format::kBC1a},
                                         BlockCase{"DXT3", D3DFMT_DXT3, true, bcn::Format::kBC2},
                                         BlockCase{"DXT5", D3DFMT_DXT5, true, bcn::Format::kBC3},
                                         BlockCase{"ATI1", pixel::kFormatAti1, false, bcn::Format::kBC4},
                                         BlockCase{"ATI2", pixel::kFormatAti2, false, bcn::Format::kBC5}),
                         [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

TEST(EncodeLevel, RefusesFormatsCookDoesNotWrite) {
  const std::pair<std::uint32_t, std::string> refused[] = {
      {D3DFMT_P8, "P8 is a palette format, and cook does not choose palettes"},
      {D3DFMT_V8U8, "V8U8 is a bump format, and colour does not become signed data"},
      {D3DFMT_YUY2, "YUY2 is a YUV video layout, not a texture format"},
      {0x1234, "format 4660 is not in the format table"},
  };
  for (const auto& [format, why] : refused) {
    EXPECT_EQ(cook::WhyNotEncodable(format), why);
    EXPECT_THROW(cook::EncodeLevel({{1, 1, {1, 2, 3, 4}}}, {format, {}, false}), cook::CookError);
  }
  for (const std::uint32_t format :
       {std::uint32_t{D3DFMT_A8R8G8B8}, std::uint32_t{D3DFMT_L8}, std::uint32_t{D3DFMT_DXT4}, pixel::kFormatAti2})
    EXPECT_EQ(cook::WhyNotEncodable(format), "");
}

// What a level holds, decoded back: exact for 8-bit formats, the BCn decoder's pixels for BC5.
TEST(DecodeLevelSlice, GivesTheStoredPixels) {
  const cook::Rgba8Surface volume = {{5, 3, RandomBytes(60, 1)}, {5, 3, RandomBytes(60, 2)}};
  const cook::EncodedLevel plain = cook::EncodeLevel(volume, {D3DFMT_A8R8G8B8, {}, true});
  EXPECT_EQ(cook::DecodeLevelSlice(plain, D3DFMT_A8R8G8B8, 1).bytes, volume[1].bytes);
  const cook::EncodedLevel bc5 = cook::EncodeLevel(volume, {pixel::kFormatAti2, {}, false});
  Bytes expected(60);
  ASSERT_EQ(
      bcn::DecodeImage(bc5.bytes.data() + bc5.slicePitch, bc5.slicePitch, bcn::Format::kBC5, 5, 3, expected.data(), 20),
      "");
  EXPECT_EQ(cook::DecodeLevelSlice(bc5, pixel::kFormatAti2, 1).bytes, expected);
  EXPECT_THROW(cook::DecodeLevelSlice(bc5, pixel::kFormatAti2, 2), cook::CookError);
}

}  // namespace
