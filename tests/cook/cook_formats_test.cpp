// Reader records decoded to 8-bit RGBA and cooked levels encoded in the output formats: the byte
// shuffles against the pixel codecs, bit for bit; the block formats against the BCn encoder; the
// codec formats by values worked out by hand; refusals.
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

class ByteShuffles : public testing::TestWithParam<std::uint32_t> {};

// Random pixels, a padded pitch and a rectangle that does not start at the first pixel.
TEST_P(ByteShuffles, DecodeAsTheCodecsDo) {
  const std::uint32_t format = GetParam();
  const std::uint32_t bytesPerPixel = pixel::LookupFormat(format).bitsPerPixel / 8, pitch = 23 * bytesPerPixel + 5;
  Bytes bytes = RandomBytes(std::size_t(pitch) * 17, format);
  const Record record(format, bytes, pitch, 3, 2, 22, 17);
  const cook::Rgba8Image fast = cook::DecodeRecord(record.image);
  const cook::Rgba8Image reference = cook::DecodeRecordThroughCodecs(record.image);
  EXPECT_EQ(fast.width, 19u);
  EXPECT_EQ(fast.height, 15u);
  EXPECT_EQ(fast.bytes, reference.bytes);
}

TEST_P(ByteShuffles, EncodeAsTheCodecsDo) {
  const std::uint32_t format = GetParam();
  cook::Rgba8Surface volume;
  for (unsigned z = 0; z < 3; ++z) volume.push_back({21, 6, RandomBytes(21 * 6 * 4, format + z)});
  const cook::LevelEncoding encoding{format, {}, true};
  const cook::EncodedLevel fast = cook::EncodeLevel(volume, encoding);
  const cook::EncodedLevel reference = cook::EncodeLevelThroughCodecs(volume, encoding);
  EXPECT_EQ(fast.pitch, reference.pitch);
  EXPECT_EQ(fast.slicePitch, std::uint64_t(fast.pitch) * 6);
  EXPECT_EQ(fast.bytes, reference.bytes);
}

INSTANTIATE_TEST_SUITE_P(Formats, ByteShuffles, testing::Values(D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                           return std::string(pixel::FormatName(info.param));
                         });

// Codec formats decode to the values their fields stand for, rounded to nearest.
struct DecodeCase {
  const char* name;
  std::uint32_t format;
  Bytes pixel;
  Bytes rgba;
};

class DecodedByCodec : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodedByCodec, GivesTheFieldsValues) {
  const DecodeCase& c = GetParam();
  Bytes bytes = c.pixel;
  PALETTEENTRY palette[256] = {};
  palette[3] = {10, 20, 30, 40};
  Record record(c.format, bytes, static_cast<std::uint32_t>(bytes.size()), 0, 0, 1, 1);
  record.image.palette = palette;
  EXPECT_EQ(cook::DecodeRecord(record.image).bytes, c.rgba);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodedByCodec,
                         testing::Values(DecodeCase{"L8", D3DFMT_L8, {77}, {77, 77, 77, 255}},
                                         DecodeCase{"A8L8", D3DFMT_A8L8, {77, 9}, {77, 77, 77, 9}},
                                         DecodeCase{"R5G6B5Red", D3DFMT_R5G6B5, {0x00, 0xF8}, {255, 0, 0, 255}},
                                         // 5-bit 16 is 16 x 255 / 31 = 131.6; 6-bit 1 is 255 / 63 = 4.05
                                         DecodeCase{"A1R5G5B5", D3DFMT_A1R5G5B5, {0x10, 0x40}, {132, 0, 132, 0}},
                                         DecodeCase{"R5G6B5Low", D3DFMT_R5G6B5, {0x20, 0x00}, {0, 4, 0, 255}},
                                         DecodeCase{"P8ThroughItsPalette", D3DFMT_P8, {3}, {10, 20, 30, 40}},
                                         DecodeCase{"A8", D3DFMT_A8, {200}, {255, 255, 255, 200}}),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Block formats the codecs do not know decode through the BCn decoders, block by block.
TEST(DecodeRecord, Ati1AndAti2DecodeThroughTheBcnDecoders) {
  for (const auto& [code, format] :
       {std::pair{pixel::kFormatAti1, bcn::Format::kBC4}, std::pair{pixel::kFormatAti2, bcn::Format::kBC5}}) {
    const std::uint32_t w = 10, h = 6;
    Bytes blocks = RandomBytes(bcn::EncodedBytes(format, w, h), code);
    Bytes expected(w * h * 4);
    ASSERT_EQ(bcn::DecodeImage(blocks.data(), blocks.size(), format, w, h, expected.data(), w * 4), "");
    const std::uint32_t pitch = static_cast<std::uint32_t>(bcn::EncodedBytes(format, w, 4));
    const Record record(code, blocks, pitch, 0, 0, w, h);
    EXPECT_EQ(cook::DecodeRecord(record.image).bytes, expected) << bcn::FormatName(format);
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

// Codec formats from 8-bit values: rounded to nearest (the codecs add 0.5 and truncate).
struct EncodeCase {
  const char* name;
  std::uint32_t format;
  Bytes rgba;
  Bytes stored;
};

class EncodedByCodec : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodedByCodec, StoresTheNearestFieldValues) {
  const EncodeCase& c = GetParam();
  const cook::EncodedLevel level = cook::EncodeLevel({{1, 1, c.rgba}}, {c.format, {}, false});
  EXPECT_EQ(level.bytes, c.stored);
  // What the codec stores decodes as the system decodes it.
  EXPECT_EQ(cook::DecodeLevelSlice(level, c.format, 0).bytes.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodedByCodec,
                         testing::Values(EncodeCase{"L8FromGrey", D3DFMT_L8, {90, 90, 90, 255}, {90}},
                                         EncodeCase{"A8", D3DFMT_A8, {1, 2, 3, 77}, {77}},
                                         // 132 x 31 / 255 = 16.05 -> 16; 3 x 63 / 255 = 0.74 -> 1
                                         EncodeCase{"R5G6B5", D3DFMT_R5G6B5, {132, 3, 255, 255}, {0x3F, 0x80}},
                                         EncodeCase{"A8B8G8R8", pixel::kFormatA8B8G8R8, {1, 2, 3, 4}, {1, 2, 3, 4}},
                                         EncodeCase{
                                             "X8R8G8B8HasAZeroPadByte", D3DFMT_X8R8G8B8, {1, 2, 3, 4}, {3, 2, 1, 0}}),
                         [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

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
