// The float and 16-bit rows through the float doors: each row's bytes for a few values, spelled out
// from the formats' definitions (half and float bits, the 11/11/10-bit and shared-exponent words, 16-bit
// steps), what those bytes decode to, and the BC6H rows: the door's blocks are the BC6H encoder's and
// decode as its decoder's halves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/float_texels.h"
#include "bcn/bc6h.h"
#include "pixel/format_table.h"
#include "pixel/pixel_box.h"
#include "pixel/rgba_doors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Words16(std::initializer_list<std::uint16_t> words) {
  Bytes bytes;
  for (std::uint16_t w : words)
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)});
  return bytes;
}

Bytes Word32(std::uint32_t word) {
  return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word >> 16),
          static_cast<std::uint8_t>(word >> 24)};
}

Bytes FloatBytes(std::initializer_list<float> values) {
  Bytes bytes(values.size() * 4);
  std::memcpy(bytes.data(), std::data(values), bytes.size());
  return bytes;
}

struct TexelCase {
  const char* name;
  std::uint32_t format;
  std::vector<float> in;       // one pixel R, G, B, A
  Bytes stored;                // what the row holds for it
  std::vector<float> decoded;  // what those bytes decode to
};

class FloatTexelRows : public testing::TestWithParam<TexelCase> {};

TEST_P(FloatTexelRows, StoreTheNearestValueAndDecodeIt) {
  const TexelCase& c = GetParam();
  Bytes stored(c.stored.size(), 0xEE);
  const auto pitch = static_cast<std::uint32_t>(stored.size());
  ASSERT_EQ(pixel::EncodeFromRgbaF32(c.in.data(), 4, pixel::SurfaceBox(stored.data(), c.format, pitch, 1, 1)), "");
  EXPECT_EQ(stored, c.stored);
  std::vector<float> decoded(4, -7.0f);
  ASSERT_EQ(pixel::DecodeToRgbaF32(pixel::SurfaceBox(stored.data(), c.format, pitch, 1, 1), decoded.data(), 4), "");
  EXPECT_EQ(decoded, c.decoded);
}

INSTANTIATE_TEST_SUITE_P(Rows, FloatTexelRows,
                         testing::Values(
                             // Halves: 1, -2, the largest half, and 1 + 2^-11 (a tie, to even: 1).
                             TexelCase{"HalfFloats",
                                       pixel::kFormatRgba16f,
                                       {1.0f, -2.0f, 65504.0f, 1.00048828125f},
                                       Words16({0x3C00, 0xC000, 0x7BFF, 0x3C00}),
                                       {1.0f, -2.0f, 65504.0f, 1.0f}},
                             // Above the largest half (from 65520 up) is infinity.
                             TexelCase{"HalfFloatsOverflowToInfinity",
                                       pixel::kFormatRgba16f,
                                       {65520.0f, -1e6f, 0.0f, 0.5f},
                                       Words16({0x7C00, 0xFC00, 0x0000, 0x3800}),
                                       {INFINITY, -INFINITY, 0.0f, 0.5f}},
                             TexelCase{"Floats",
                                       pixel::kFormatRgba32f,
                                       {1e30f, -0.0f, 3.5f, 0.25f},
                                       FloatBytes({1e30f, -0.0f, 3.5f, 0.25f}),
                                       {1e30f, -0.0f, 3.5f, 0.25f}},
                             // 1.0 = half 0x3C00, whose bits 14..4 are 0x3C0 (red, green) and 14..5 0x1E0 (blue); 0.5:
                             // 0x380; a negative is 0; alpha is not stored and decodes as 1.
                             TexelCase{"ElevenElevenTenBitFloats",
                                       pixel::kFormatR11G11B10f,
                                       {1.0f, 0.5f, -3.0f, 0.5f},
                                       Word32(0x3C0u | 0x380u << 11),
                                       {1.0f, 0.5f, 0.0f, 1.0f}},
                             TexelCase{"ElevenElevenTenBitFloatsClampToTheLargest",
                                       pixel::kFormatR11G11B10f,
                                       {1e9f, 65024.0f, 1e9f, 1},
                                       Word32(0x7BFu | 0x7BFu << 11 | 0x3DFu << 22),
                                       {65024.0f, 65024.0f, 64512.0f, 1.0f}},
                             // The worked example of the shared exponent: (1, 0.5, 0.25) is 0x81010100.
                             TexelCase{"SharedExponent",
                                       pixel::kFormatRgb9e5,
                                       {1.0f, 0.5f, 0.25f, 0.0f},
                                       Word32(0x81010100u),
                                       {1.0f, 0.5f, 0.25f, 1.0f}},
                             // 16-bit steps: 0.5 x 65535 = 32767.5 rounds up; beyond 0..1 clamps.
                             TexelCase{"SixteenBitUnorm",
                                       pixel::kFormatRgba16,
                                       {0.5f, 2.0f, -1.0f, 1.0f},
                                       Words16({32768, 65535, 0, 65535}),
                                       {32768.0f / 65535.0f, 1.0f, 0.0f, 1.0f}}),
                         [](const testing::TestParamInfo<TexelCase>& info) { return std::string(info.param.name); });

// A 6 x 5 HDR surface: the door's BC6H blocks are the encoder's at the same options, for both signs,
// and decode through the row's codec to the decoder's halves (alpha 1).
TEST(Bc6hRows, DoorBlocksAreTheEncodersAndDecodeAsItsDecoder) {
  constexpr std::uint32_t kWidth = 6, kHeight = 5;
  std::vector<float> rgba;
  for (std::uint32_t i = 0; i < kWidth * kHeight; ++i)
    rgba.insert(rgba.end(), {static_cast<float>(i) * 37.5f - 200.0f, 0.01f * static_cast<float>(i), 1000.0f, 1.0f});
  for (const std::uint32_t format : {pixel::kFormatBc6h, pixel::kFormatBc6hSf}) {
    const bcn::Bc6hSign sign = format == pixel::kFormatBc6h ? bcn::Bc6hSign::kUnsigned : bcn::Bc6hSign::kSigned;
    const std::uint64_t bytes = bcn::Bc6hEncodedBytes(kWidth, kHeight);
    Bytes stored(bytes), expected(bytes);
    pixel::BcnEncoding encoding;
    encoding.options.quality = bcn::Quality::kFast;
    const pixel::PixelBox box = pixel::SurfaceBox(stored.data(), format, 2 * 16, kWidth, kHeight);
    ASSERT_EQ(pixel::EncodeFromRgbaF32(rgba.data(), kWidth * 4, box, &encoding), "");
    ASSERT_EQ(bcn::EncodeBc6hImage({rgba.data(), kWidth, kHeight, 4, kWidth * 4}, sign, encoding.options,
                                   expected.data(), expected.size()),
              "");
    EXPECT_EQ(stored, expected);

    std::vector<float> decoded(rgba.size());
    ASSERT_EQ(pixel::DecodeToRgbaF32(box, decoded.data(), kWidth * 4), "");
    std::vector<std::uint16_t> halves(kWidth * kHeight * 4);
    ASSERT_EQ(bcn::DecodeBc6hImage(stored.data(), stored.size(), sign, kWidth, kHeight, halves.data(), kWidth * 4), "");
    for (std::size_t i = 0; i < halves.size(); ++i) EXPECT_EQ(decoded[i], base::HalfToFloat(halves[i])) << i;
  }
}

}  // namespace
