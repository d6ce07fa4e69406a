// The astc layer on the library: bytes that do not depend on the thread count or on the rows'
// padding, the round trip of each block size class, and the refusals, which write nothing.
#include "astc/astc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes R, G, B, A of a width x height picture whose four channels differ everywhere: a wave in
// red, ramps in green and blue, alpha falling from left to right when translucent.
Bytes Picture(std::uint32_t width, std::uint32_t height, bool translucent) {
  Bytes rgba;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      rgba.push_back(static_cast<std::uint8_t>(128 + 100 * std::sin(0.21 * x + 0.05 * y)));
      rgba.push_back(static_cast<std::uint8_t>(40 + (5 * y) % 200));
      rgba.push_back(static_cast<std::uint8_t>(230 - (3 * x + 2 * y) % 200));
      rgba.push_back(static_cast<std::uint8_t>(translucent ? 255 - (5 * x) % 256 : 255));
    }
  return rgba;
}

double Psnr(const Bytes& a, const Bytes& b, int firstChannel, int channels) {
  double squares = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.size(); i += 4)
    for (int c = firstChannel; c < firstChannel + channels; ++c, ++count)
      squares += (double(a[i + c]) - double(b[i + c])) * (double(a[i + c]) - double(b[i + c]));
  return squares == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / squares);
}

Bytes Encode(const Bytes& rgba, std::uint32_t width, std::uint32_t height, astc::BlockSize block,
             const astc::EncodeOptions& options, std::size_t rowBytes = 0) {
  Bytes out(astc::EncodedBytes(block, width, height));
  const std::string error = astc::EncodeImage({rgba.data(), width, height, rowBytes ? rowBytes : width * 4}, block,
                                              options, out.data(), out.size());
  EXPECT_EQ(error, "");
  return out;
}

Bytes Decode(const Bytes& blocks, std::uint32_t width, std::uint32_t height, astc::BlockSize block, bool srgb) {
  Bytes rgba(std::size_t{width} * height * 4);
  EXPECT_EQ(astc::DecodeImage(blocks.data(), blocks.size(), block, srgb, width, height, rgba.data(), width * 4), "");
  return rgba;
}

// ---- round trip per block size class ----

struct RoundTrip {
  const char* name;
  astc::BlockSize block;
  bool srgb, translucent;
  double floorDb;  // RGB (and alpha) PSNR the decoded picture keeps at the medium preset, ~1.5 dB below
                   // what the library gives
};

class AstcRoundTrip : public testing::TestWithParam<RoundTrip> {};

// A 37 x 29 picture (partial blocks on the right and bottom at every size) comes back near itself;
// swapped channels, blocks out of order or a wrong profile fall far below the floor.
TEST_P(AstcRoundTrip, KeepsThePictureAboveItsFloor) {
  const RoundTrip& c = GetParam();
  const Bytes picture = Picture(37, 29, c.translucent);
  astc::EncodeOptions options;
  options.srgb = c.srgb;
  options.alphaWeight = c.translucent;
  const Bytes blocks = Encode(picture, 37, 29, c.block, options);
  EXPECT_EQ(blocks.size(),
            (37 + c.block.width - 1) / c.block.width * ((29 + c.block.height - 1) / c.block.height) * 16);
  const Bytes decoded = Decode(blocks, 37, 29, c.block, c.srgb);
  EXPECT_GE(Psnr(picture, decoded, 0, 3), c.floorDb);
  EXPECT_GE(Psnr(picture, decoded, 3, 1), c.translucent ? c.floorDb : 99.0) << "alpha";
}

INSTANTIATE_TEST_SUITE_P(Sizes, AstcRoundTrip,
                         testing::Values(RoundTrip{"Block4x4Srgb", {4, 4}, true, false, 44.0},
                                         RoundTrip{"Block4x4LinearAlpha", {4, 4}, false, true, 39.5},
                                         RoundTrip{"Block6x6Srgb", {6, 6}, true, false, 40.5},
                                         RoundTrip{"Block8x8LinearAlpha", {8, 8}, false, true, 34.5},
                                         RoundTrip{"Block12x12Srgb", {12, 12}, true, false, 27.0}),
                         [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// ---- the bytes do not depend on threads or row padding ----

struct SameBytes {
  const char* name;
  astc::BlockSize block;
  astc::Effort effort;
};

class AstcSameBytes : public testing::TestWithParam<SameBytes> {};

TEST_P(AstcSameBytes, OnAnyThreadCountAndRowPadding) {
  const SameBytes& c = GetParam();
  const std::uint32_t width = 150, height = 110;
  const Bytes picture = Picture(width, height, true);
  astc::EncodeOptions options;
  options.effort = c.effort;
  options.alphaWeight = true;
  const Bytes one = Encode(picture, width, height, c.block, options);
  options.threads = 4;
  EXPECT_EQ(Encode(picture, width, height, c.block, options), one) << "four threads";
  // The same picture in rows 12 bytes longer than its texels.
  const std::size_t padded = width * 4 + 12;
  Bytes wide(padded * height, 0xEE);
  for (std::uint32_t y = 0; y < height; ++y)
    std::copy_n(picture.begin() + y * width * 4, width * 4, wide.begin() + y * padded);
  options.threads = 1;
  EXPECT_EQ(Encode(wide, width, height, c.block, options, padded), one) << "padded rows";
  Bytes decodedWide(padded * height, 0xEE);
  ASSERT_EQ(astc::DecodeImage(one.data(), one.size(), c.block, false, width, height, decodedWide.data(), padded), "");
  const Bytes decoded = Decode(one, width, height, c.block, false);
  for (std::uint32_t y = 0; y < height; ++y) {
    ASSERT_TRUE(std::equal(decoded.begin() + y * width * 4, decoded.begin() + (y + 1) * width * 4,
                           decodedWide.begin() + y * padded))
        << "row " << y;
    EXPECT_EQ(decodedWide[y * padded + width * 4], 0xEE) << "the padding of row " << y << " is left alone";
  }
}

INSTANTIATE_TEST_SUITE_P(Efforts, AstcSameBytes,
                         testing::Values(SameBytes{"Fast4x4", {4, 4}, astc::Effort::kFast},
                                         SameBytes{"Medium6x5", {6, 5}, astc::Effort::kMedium},
                                         SameBytes{"Thorough12x10", {12, 10}, astc::Effort::kThorough}),
                         [](const testing::TestParamInfo<SameBytes>& info) { return std::string(info.param.name); });

// The presets are the library's and differ: thorough searches further than fast.
TEST(AstcEffort, ThoroughIsNoWorseThanFastAndTheBytesDiffer) {
  const Bytes picture = Picture(64, 64, false);
  astc::EncodeOptions fast, thorough;
  fast.effort = astc::Effort::kFast;
  thorough.effort = astc::Effort::kThorough;
  const Bytes a = Encode(picture, 64, 64, {6, 6}, fast), b = Encode(picture, 64, 64, {6, 6}, thorough);
  EXPECT_NE(a, b);
  EXPECT_GE(Psnr(picture, Decode(b, 64, 64, {6, 6}, false), 0, 3),
            Psnr(picture, Decode(a, 64, 64, {6, 6}, false), 0, 3));
}

// ---- refusals: a sentence, and nothing written ----

struct Refusal {
  const char* name;
  astc::BlockSize block;
  std::uint32_t width, height;
  std::size_t rowBytes, outBytes;
  const char* message;
};

class AstcRefusals : public testing::TestWithParam<Refusal> {};

TEST_P(AstcRefusals, SayWhyAndWriteNothing) {
  const Refusal& c = GetParam();
  const Bytes picture = Picture(16, 16, false);
  Bytes out(c.outBytes, 0x5A);
  EXPECT_EQ(astc::EncodeImage({picture.data(), c.width, c.height, c.rowBytes}, c.block, {}, out.data(), out.size()),
            c.message);
  EXPECT_EQ(out, Bytes(c.outBytes, 0x5A));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AstcRefusals,
    testing::Values(Refusal{"NoSuchBlock", {7, 7}, 16, 16, 64, 1024, "ASTC has no 7x7 blocks"},
                    Refusal{"ThreeByThree", {3, 3}, 16, 16, 64, 1024, "ASTC has no 3x3 blocks"},
                    Refusal{"NoTexels", {4, 4}, 0, 16, 64, 1024, "ASTC: a surface of no texels"},
                    Refusal{"ShortRows", {4, 4}, 16, 16, 60, 1024, "ASTC: rows of fewer bytes than four a texel"},
                    Refusal{"ShortOutput", {4, 4}, 16, 16, 64, 255, "ASTC: room for 255 bytes of blocks, 256 needed"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(AstcDecodeRefusals, SayWhy) {
  const Bytes blocks(16 * 4);
  Bytes rgba(16 * 16 * 4);
  EXPECT_EQ(astc::DecodeImage(blocks.data(), blocks.size(), {4, 4}, false, 16, 16, rgba.data(), 64),
            "ASTC: 64 bytes of blocks, 256 needed");
  EXPECT_EQ(astc::DecodeImage(blocks.data(), blocks.size(), {9, 9}, false, 8, 8, rgba.data(), 32),
            "ASTC has no 9x9 blocks");
}

}  // namespace
