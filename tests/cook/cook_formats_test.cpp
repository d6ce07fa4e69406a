// Reader records decoded to 8-bit RGBA and cooked levels encoded in the output formats through the
// format doors (whose bytes tests/pixel/rgba_doors_test.cpp holds): records' rectangles and faces,
// the block formats against the BCn encoder, refusals.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "api/d3d8.h"
#include "bcn/bcn.h"
#include "cook/cook_error.h"
#include "cook/level_encode.h"
#include "cook/record_decode.h"
#include "pixel/format_table.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes bytes(n);
  for (std::uint8_t& b : bytes) b = std::uint8_t(rng());
  return bytes;
}

// A record over the caller's bytes (which it does not own).
struct Record {
  imageio::LoadedImage image;
  Record(std::uint32_t format, Bytes& bytes, std::uint32_t pitch, std::int32_t left, std::int32_t top,
         std::int32_t right, std::int32_t bottom) {
    image.format = static_cast<std::int32_t>(format);
    image.pixels = bytes.data();
    image.pitch = pitch;
    image.left = left, image.top = top, image.right = right, image.bottom = bottom;
  }
};

// A record's rectangle is what decodes: a rectangle inside a padded record gives the pixels of the
// whole record's decode within it, for a plain, a paired and a block format.
TEST(DecodeRecord, DecodesTheRecordsRectangle) {
  for (const std::uint32_t format : {std::uint32_t{D3DFMT_A8R8G8B8}, std::uint32_t{D3DFMT_YUY2}, pixel::kFormatAti2}) {
    const pixel::FormatDesc& row = *pixel::FindAnyFormat(format);
    const std::uint32_t pitch = static_cast<std::uint32_t>(pixel::StorageRowBytes(row, 24)) + 5;
    Bytes bytes = RandomBytes(std::size_t(pitch) * pixel::StorageRows(row, 16), format);
    const cook::Rgba8Image whole = cook::DecodeRecord(Record(format, bytes, pitch, 0, 0, 24, 16).image);
    const cook::Rgba8Image part = cook::DecodeRecord(Record(format, bytes, pitch, 4, 4, 22, 15).image);
    ASSERT_EQ(part.width, 18u);
    ASSERT_EQ(part.height, 11u);
    for (std::uint32_t y = 0; y < part.height; ++y)
      for (std::uint32_t x = 0; x < part.width; ++x)
        for (std::uint32_t c = 0; c < 4; ++c)
          ASSERT_EQ(part.bytes[(y * 18 + x) * 4 + c], whole.bytes[((y + 4) * 24 + x + 4) * 4 + c])
              << row.name << " " << x << "," << y;
  }
}

TEST(TextureFromImage, OneRecordIsPlainSixFacesACubeOthersAreRefused) {
  Bytes pixels(4 * 4 * 4, 128);
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // opaque
  imageio::LoadedImage top;
  top.format = D3DFMT_A8R8G8B8, top.pixels = pixels.data(), top.pitch = 16, top.right = 4, top.bottom = 4;
  EXPECT_EQ(cook::TextureFromImage(top).shape, cook::TextureShape::kPlain);
  imageio::LoadedImage* last = &top;
  for (int f = 1; f < 6; ++f) {
    last->nextFace = new imageio::LoadedImage;  // owned by the record before it
    last = last->nextFace;
    last->format = D3DFMT_A8R8G8B8, last->pixels = pixels.data(), last->pitch = 16, last->right = 4, last->bottom = 4;
    if (f == 1) {
      EXPECT_THROW(cook::TextureFromImage(top), cook::CookError) << "two faces";
    }
  }
  const cook::Rgba8Texture cube = cook::TextureFromImage(top);
  EXPECT_EQ(cube.shape, cook::TextureShape::kCube);
  EXPECT_EQ(cube.faces.size(), 6u);
  EXPECT_FALSE(cook::IsTranslucent(cube));
  pixels[3] = 254;
  EXPECT_TRUE(cook::IsTranslucent(cook::TextureFromImage(top)));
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
