// The RGBA doors over every row of the format table: the byte shuffles give the codec route's
// bytes exactly (decoding and encoding, over random pixels, a work box inside a padded surface and
// two slices), bytes round as the doors say, the float door carries the codecs' own values, the
// BCn encoder serves the pipeline, and what cannot be converted is refused with a sentence.
#include "pixel/rgba_doors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "api/d3d8.h"
#include "bcn/bcn.h"
#include "pixel/format_table.h"
#include "pixel/pixel_codec.h"
#include "tests/pixel/pixel_test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes bytes(n);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

// A 23 x 17 surface of two slices, rows padded by 5 bytes, holding random bytes; the work box
// leaves a margin on every side for the packed rows (the grouped ones start on their units).
struct Surface {
  static constexpr std::uint32_t kWidth = 23, kHeight = 17, kDepth = 2;
  const pixel::FormatDesc& row;
  std::uint32_t pitch, slicePitch;
  Bytes bytes;
  std::vector<PALETTEENTRY> palette;

  Surface(const pixel::FormatDesc& r, unsigned seed)
      : row(r),
        pitch(static_cast<std::uint32_t>(pixel::StorageRowBytes(r, kWidth)) + 5),
        slicePitch(pitch * pixel::StorageRows(r, kHeight)),
        bytes(RandomBytes(std::size_t{slicePitch} * kDepth, seed)),
        palette(256) {
    for (std::size_t i = 0; i < palette.size(); ++i)
      palette[i] = {BYTE(i * 7), BYTE(i * 13), BYTE(255 - i), BYTE(i * 3)};
  }

  pixel::PixelBox Box() {
    pixel::PixelBox box = pixel::SurfaceBox(bytes.data(), row.code, pitch, kWidth, kHeight, kDepth, slicePitch);
    if (row.storage == pixel::FormatStorage::kPacked) box.left = 3, box.top = 2, box.right = 20, box.bottom = 15;
    box.palette = palette.data();
    return box;
  }
};

std::size_t RgbaBytes(const pixel::PixelBox& box) {
  return std::size_t{box.right - box.left} * (box.bottom - box.top) * (box.back - box.front) * 4;
}

std::vector<pixel::FormatDesc> AllRows() { return {pixel::AllFormatsBegin(), pixel::AllFormatsEnd()}; }

class RgbaDoors : public testing::TestWithParam<pixel::FormatDesc> {};

TEST_P(RgbaDoors, DecodesToRgba8AsThroughItsCodec) {
  Surface surface(GetParam(), 11);
  const pixel::PixelBox box = surface.Box();
  const std::size_t stride = std::size_t{box.right - box.left} * 4;
  Bytes fast(RgbaBytes(box), 0xEE), reference(RgbaBytes(box), 0xEE);
  const std::string error = pixel::DecodeToRgba8(box, fast.data(), stride);
  EXPECT_EQ(error, pixel::DecodeToRgba8ThroughCodec(box, reference.data(), stride));
  EXPECT_EQ(error.empty(), GetParam().valueKind != pixel::ValueKind::kSnorm) << error;
  EXPECT_EQ(fast, reference);
}

// The encoded surfaces agree in every byte, the margins outside the work box included.
TEST_P(RgbaDoors, EncodesFromRgba8AsThroughItsCodec) {
  Surface fast(GetParam(), 12), reference(GetParam(), 12);
  const pixel::PixelBox box = fast.Box();
  const Bytes rgba = RandomBytes(RgbaBytes(box), 13);
  const std::size_t stride = std::size_t{box.right - box.left} * 4;
  const std::string error = pixel::EncodeFromRgba8(rgba.data(), stride, box);
  EXPECT_EQ(error, pixel::EncodeFromRgba8ThroughCodec(rgba.data(), stride, reference.Box()));
  EXPECT_EQ(error.empty(), GetParam().valueKind != pixel::ValueKind::kSnorm) << error;
  EXPECT_EQ(fast.bytes, reference.bytes);
}

// The float door gives what the codec's rows give, and takes them back to the same bytes.
TEST_P(RgbaDoors, FloatDoorCarriesTheCodecsValues) {
  Surface surface(GetParam(), 14);
  const pixel::PixelBox box = surface.Box();
  const std::uint32_t width = box.right - box.left;
  std::vector<float> values(RgbaBytes(box));
  ASSERT_EQ(pixel::DecodeToRgbaF32(box, values.data(), width * 4), "");
  const std::unique_ptr<pixel::PixelCodec> codec = pixel::CreatePixelCodec(box);
  std::vector<pixel::ColorValue> row(width);
  codec->DecodeRow(5, 1, row.data());
  const float* decoded = values.data() + (std::size_t{box.bottom - box.top} + 5) * width * 4;
  for (std::uint32_t x = 0; x < width; ++x) {
    const float* want = &row[x].r;
    for (int c = 0; c < 4; ++c) ASSERT_EQ(decoded[x * 4 + c], want[c]) << x << " channel " << c;
  }
  Surface copy(GetParam(), 15);
  ASSERT_EQ(pixel::EncodeFromRgbaF32(values.data(), width * 4, copy.Box()), "");
  std::vector<float> again(values.size());
  ASSERT_EQ(pixel::DecodeToRgbaF32(copy.Box(), again.data(), width * 4), "");
  const bool unsignedFields = GetParam().storage == pixel::FormatStorage::kPacked &&
                              GetParam().formatClass != pixel::kClassPalette &&
                              GetParam().valueKind == pixel::ValueKind::kUnorm;
  if (unsignedFields) {
    EXPECT_EQ(again, values) << "decoded values encode to the same fields";
  }
}

INSTANTIATE_TEST_SUITE_P(AllRows, RgbaDoors, testing::ValuesIn(AllRows()),
                         [](const testing::TestParamInfo<pixel::FormatDesc>& info) {
                           return std::string(info.param.name);
                         });

// ---- bytes and values ----

struct PixelCase {
  const char* name;
  std::uint32_t format;
  Bytes stored;
  Bytes rgba;
};

class OnePixel : public testing::TestWithParam<PixelCase> {};

pixel::PixelBox OnePixelBox(const PixelCase& c, Bytes& stored, const PALETTEENTRY* palette) {
  pixel::PixelBox box = pixel::SurfaceBox(stored.data(), c.format, static_cast<std::uint32_t>(stored.size()), 1, 1);
  box.palette = palette;
  return box;
}

// Decoded values round to the nearest byte: fields of fewer bits than 8 land between bytes.
TEST_P(OnePixel, DecodesToTheNearestBytes) {
  const PixelCase& c = GetParam();
  Bytes stored = c.stored;
  PALETTEENTRY palette[256] = {};
  palette[3] = {10, 20, 30, 40};
  Bytes rgba(4);
  ASSERT_EQ(pixel::DecodeToRgba8(OnePixelBox(c, stored, palette), rgba.data(), 4), "");
  EXPECT_EQ(rgba, c.rgba);
}

INSTANTIATE_TEST_SUITE_P(Cases, OnePixel,
                         testing::Values(PixelCase{"L8", D3DFMT_L8, {77}, {77, 77, 77, 255}},
                                         PixelCase{"A8L8", D3DFMT_A8L8, {77, 9}, {77, 77, 77, 9}},
                                         PixelCase{"R5G6B5Red", D3DFMT_R5G6B5, {0x00, 0xF8}, {255, 0, 0, 255}},
                                         // 5-bit 16 is 16 x 255 / 31 = 131.6; 6-bit 1 is 255 / 63 = 4.05
                                         PixelCase{"A1R5G5B5", D3DFMT_A1R5G5B5, {0x10, 0x40}, {132, 0, 132, 0}},
                                         PixelCase{"R5G6B5Low", D3DFMT_R5G6B5, {0x20, 0x00}, {0, 4, 0, 255}},
                                         PixelCase{"P8ThroughItsPalette", D3DFMT_P8, {3}, {10, 20, 30, 40}},
                                         PixelCase{"A8", D3DFMT_A8, {200}, {255, 255, 255, 200}},
                                         PixelCase{"A8B8G8R8", pixel::kFormatA8B8G8R8, {1, 2, 3, 4}, {1, 2, 3, 4}},
                                         PixelCase{"X8R8G8B8", D3DFMT_X8R8G8B8, {3, 2, 1, 9}, {1, 2, 3, 255}}),
                         [](const testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

class OnePixelStored : public testing::TestWithParam<PixelCase> {};

// Bytes become the nearest field values (the codecs add 0.5 and truncate); padding is written 0.
TEST_P(OnePixelStored, EncodesTheNearestFields) {
  const PixelCase& c = GetParam();
  Bytes stored(c.stored.size(), 0x55);
  ASSERT_EQ(pixel::EncodeFromRgba8(c.rgba.data(), 4, OnePixelBox(c, stored, nullptr)), "");
  EXPECT_EQ(stored, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, OnePixelStored,
                         testing::Values(PixelCase{"L8FromGrey", D3DFMT_L8, {90}, {90, 90, 90, 255}},
                                         PixelCase{"A8", D3DFMT_A8, {77}, {1, 2, 3, 77}},
                                         // 132 x 31 / 255 = 16.05 -> 16; 3 x 63 / 255 = 0.74 -> 1
                                         PixelCase{"R5G6B5", D3DFMT_R5G6B5, {0x3F, 0x80}, {132, 3, 255, 255}},
                                         PixelCase{"A8B8G8R8", pixel::kFormatA8B8G8R8, {1, 2, 3, 4}, {1, 2, 3, 4}},
                                         PixelCase{
                                             "X8R8G8B8HasAZeroPadByte", D3DFMT_X8R8G8B8, {3, 2, 1, 0}, {1, 2, 3, 4}}),
                         [](const testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

// The YUY2 pair (Y 75, U 0, Y 75, V 62) decodes green to 0.676470578, whose exact product with 255
// lies just below 172.5 while the single-precision one rounds up to 172.5: the doors round the
// exact product, to 172.
TEST(DecodeToRgba8, RoundsTheExactProduct) {
  Bytes pair = {75, 0, 75, 62};
  const pixel::PixelBox box = pixel::SurfaceBox(pair.data(), D3DFMT_YUY2, 4, 2, 1);
  std::vector<float> value(8);
  ASSERT_EQ(pixel::DecodeToRgbaF32(box, value.data(), 8), "");
  ASSERT_LT(double(value[1]) * 255.0, 172.5);
  ASSERT_EQ(value[1] * 255.0f, 172.5f);
  Bytes rgba(8);
  ASSERT_EQ(pixel::DecodeToRgba8(box, rgba.data(), 8), "");
  EXPECT_EQ(rgba[1], 172);
}

// Bump rows hold signed vectors: the float door gives them (-1 to 1), the 8-bit doors refuse.
TEST(FloatDoor, CarriesSignedVectors) {
  Bytes stored = {0x80, 0x7F};  // U -128, V 127
  const pixel::PixelBox box = pixel::SurfaceBox(stored.data(), D3DFMT_V8U8, 2, 1, 1);
  std::vector<float> value(4);
  ASSERT_EQ(pixel::DecodeToRgbaF32(box, value.data(), 4), "");
  EXPECT_EQ(value, (std::vector<float>{-1.0f, 127.0f / 128, 0.0f, 1.0f}));
  Bytes rgba(4);
  EXPECT_EQ(pixel::DecodeToRgba8(box, rgba.data(), 4), "V8U8 holds bump vectors, not colours");
  EXPECT_EQ(pixel::EncodeFromRgba8(rgba.data(), 4, box), "V8U8 holds bump vectors, not colours");
}

// ---- the BCn encoder of the pipeline ----

// With a BCn encoding, a block row is the encoder's output for the row's opaque or translucent
// format, slice by slice; without, the row's codec encodes it.
TEST(EncodeFromRgba8, BlockRowsTakeTheBcnEncoderWhenAsked) {
  const std::uint32_t width = 9, height = 5;
  const Bytes rgba = RandomBytes(width * height * 4 * 2, 21);
  for (const bool translucent : {false, true}) {
    const bcn::Format format = translucent ? bcn::Format::kBC1a : bcn::Format::kBC1;
    const std::uint64_t sliceBytes = bcn::EncodedBytes(format, width, height);
    Bytes stored(sliceBytes * 2);
    pixel::BcnEncoding encoding;
    encoding.options.quality = bcn::Quality::kFast;
    encoding.translucent = translucent;
    const pixel::PixelBox box = pixel::SurfaceBox(stored.data(), D3DFMT_DXT1, 24, width, height, 2, 48);
    ASSERT_EQ(pixel::EncodeFromRgba8(rgba.data(), width * 4, box, &encoding), "");
    for (std::uint32_t z = 0; z < 2; ++z) {
      Bytes expected(sliceBytes);
      ASSERT_EQ(bcn::EncodeImage({rgba.data() + z * width * height * 4, width, height, width * 4}, format,
                                 encoding.options, expected.data(), expected.size()),
                "");
      EXPECT_EQ(Bytes(stored.begin() + z * sliceBytes, stored.begin() + (z + 1) * sliceBytes), expected);
    }
  }
  Bytes stored(48);
  const pixel::PixelBox padded = pixel::SurfaceBox(stored.data(), D3DFMT_DXT1, 32, width, height);
  const pixel::BcnEncoding encoding;
  EXPECT_EQ(pixel::EncodeFromRgba8(rgba.data(), width * 4, padded, &encoding),
            "the block encoders write whole surfaces of packed block rows");
}

TEST(Doors, RefuseWhatTheyCannotConvert) {
  Bytes stored(16), rgba(64);
  pixel::PixelBox box = pixel::SurfaceBox(stored.data(), 0x1234, 16, 4, 1);
  EXPECT_EQ(pixel::DecodeToRgba8(box, rgba.data(), 16), "format 4660 is not in the format table");
  box.format = D3DFMT_A8R8G8B8;
  box.left = 3, box.right = 1;
  const std::string inverted = "the box's right, bottom or back lies before its left, top or front";
  EXPECT_EQ(pixel::DecodeToRgba8(box, rgba.data(), 16), inverted);
  EXPECT_EQ(pixel::EncodeFromRgba8(rgba.data(), 16, box), inverted);
  box.format = D3DFMT_R5G6B5;
  EXPECT_EQ(pixel::DecodeToRgba8(box, rgba.data(), 16), inverted);
}

}  // namespace
