// The 4x4 block codec: exact layouts, the edge cases of the colour fit and both alpha codings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dxt/block_codec.h"

namespace {

using ColorBlock = std::array<std::uint8_t, dxt::kColorBlockBytes>;
using AlphaBlock = std::array<std::uint8_t, dxt::kAlphaBlockBytes>;

// Sets all 16 pixels of the block to the same ARGB value.
dxt::BlockPixels Filled(std::uint32_t argb) {
  dxt::BlockPixels p;
  std::fill(std::begin(p.argb), std::end(p.argb), argb);
  return p;
}

// The two endpoints are little-endian 16-bit 565 values: color0 in bytes 0 and 1, color1 in bytes
// 2 and 3.
std::uint16_t Color0(const std::uint8_t* colorBlock) {
  return static_cast<std::uint16_t>(colorBlock[0] | colorBlock[1] << 8);
}
std::uint16_t Color1(const std::uint8_t* colorBlock) {
  return static_cast<std::uint16_t>(colorBlock[2] | colorBlock[3] << 8);
}
// Bytes 4 to 7 read as one little-endian word. Byte 7 is widened to 32 bits before the shift by
// 24, so the shift cannot overflow a signed int.
std::uint32_t Indices(const std::uint8_t* colorBlock) {
  return colorBlock[4] | colorBlock[5] << 8 | colorBlock[6] << 16 | static_cast<std::uint32_t>(colorBlock[7]) << 24;
}
// Two bits per pixel with pixel 0 lowest. Pixels are numbered row * 4 + column, so pixel 5 (row 1,
// column 1) sits in bits 10 and 11.
std::uint32_t IndexOf(const std::uint8_t* colorBlock, int pixel) { return (Indices(colorBlock) >> (2 * pixel)) & 3u; }
// Sixteen 3-bit indices packed as two 24-bit groups: pixels 0 to 7 in bytes 2 to 4, and pixels 8
// to 15 in bytes 5 to 7. For example, pixel 9 is the second index of the group at byte 5, at shift
// 3.
std::uint32_t AlphaIndexOf(const std::uint8_t* block, int pixel) {
  const std::uint8_t* g = block + (pixel < 8 ? 2 : 5);
  const std::uint32_t group = g[0] | g[1] << 8 | g[2] << 16;
  return (group >> (3 * (pixel & 7))) & 7u;
}

// Deterministic pseudo-random numbers for property tests.
struct Lcg {
  std::uint32_t state;
  std::uint32_t Next() {
    // The state wraps modulo 2^32, and the same seed always yields the same blocks.
    state = state * 1664525u + 1013904223u;
    // Drops the low 8 bits, whose period is short in a power-of-two modulus generator.
    return state >> 8;
  }
};

// 64-bit FNV-1a over the bytes, using the standard offset basis and prime.
std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

TEST(Rgb565, QuantizeTruncatesAndExpandReplicatesBits) {
  EXPECT_EQ(dxt::QuantizeTo565(0xFFFFFFFFu), 0xFFFF);
  // Quantisation drops low bits: red 7 >> 3 = 0, green 3 >> 2 = 0 and blue 7 >> 3 = 0.
  EXPECT_EQ(dxt::QuantizeTo565(0x00070307u), 0x0000);  // below one step in every channel
  EXPECT_EQ(dxt::QuantizeTo565(0x00FF0000u), 0xF800);
  // Expand565 leaves alpha at zero. Only the RGB bits are produced.
  EXPECT_EQ(dxt::Expand565(0xFFFF), 0x00FFFFFFu);
  EXPECT_EQ(dxt::Expand565(0x8410), 0x00848284u);  // r5 16 -> 132, g6 32 -> 130, b5 16 -> 132
}

// A block of one colour: both endpoints are that colour quantised, indices 0.
class SolidBlock : public testing::TestWithParam<std::uint32_t> {};

TEST_P(SolidBlock, EncodesOneColourAndDecodesItEverywhere) {
  const std::uint32_t argb = GetParam();
  dxt::BlockPixels pixels = Filled(argb);
  ColorBlock block;
  // With the no-key range, all 16 pixels are counted, so nothing is forced to index 3.
  dxt::CompressColorBlock(pixels, dxt::kNoKeyLow, dxt::kNoKeyHigh, block.data());
  EXPECT_EQ(Color0(block.data()), dxt::QuantizeTo565(argb));
  EXPECT_EQ(Color1(block.data()), dxt::QuantizeTo565(argb));
  EXPECT_EQ(Indices(block.data()), 0u);
  dxt::BlockPixels decoded;
  dxt::DecompressColorBlock(block.data(), decoded);
  // Decoding gives full alpha even for the 0x80 source alpha, because the colour block carries no
  // alpha.
  for (std::uint32_t px : decoded.argb) EXPECT_EQ(px, dxt::Expand565(dxt::QuantizeTo565(argb)) | 0xFF000000u);
}

// 0xFF07FF01 has low bits that quantisation drops, so the endpoint differs from the source colour.
INSTANTIATE_TEST_SUITE_P(Colours, SolidBlock,
                         testing::Values(0xFF000000u, 0xFFFFFFFFu, 0xFF123456u, 0x80FF8040u, 0xFF07FF01u));

TEST(ColorBlock, BlackAndWhiteUseFourColourModeWithWhiteFirst) {
  dxt::BlockPixels pixels;
  // i % 3 == 0 picks pixels 0, 3, 6, 9, 12 and 15, and 7 and 14 bring the whites to 8, half the
  // block.
  for (int i = 0; i < 16; ++i) pixels.argb[i] = (i % 3 == 0 || i == 7 || i == 14) ? 0xFFFFFFFFu : 0xFF000000u;
  int whites = 0;
  for (std::uint32_t px : pixels.argb) whites += px == 0xFFFFFFFFu;
  ASSERT_EQ(whites, 8);
  ColorBlock block;
  dxt::CompressColorBlock(pixels, dxt::kNoKeyLow, dxt::kNoKeyHigh, block.data());
  // White 0xFFFF is greater than black 0x0000, which is the four-colour ordering. White takes
  // index 0 and black index 1.
  EXPECT_EQ(Color0(block.data()), 0xFFFF);
  EXPECT_EQ(Color1(block.data()), 0x0000);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(IndexOf(block.data(), i), pixels.argb[i] == 0xFFFFFFFFu ? 0u : 1u) << i;
}

TEST(ColorBlock, DecodesBothModesWithTheirInterpolants) {
  // color0 red > color1 blue: four colours, p2 = (2p0 + p1 + 1) / 3, p3 = (p0 + 2p1 + 1) / 3.
  const ColorBlock four = {0x00, 0xF8, 0x1F, 0x00, 0b11100100, 0, 0, 0};
  dxt::BlockPixels out;
  dxt::DecompressColorBlock(four.data(), out);
  EXPECT_EQ(out.argb[0], 0xFFFF0000u);
  EXPECT_EQ(out.argb[1], 0xFF0000FFu);
  // p2 red is (2 * 255 + 0 + 1) / 3 = 170 = 0xAA, and p2 blue is (0 + 255 + 1) / 3 = 85 = 0x55.
  EXPECT_EQ(out.argb[2], 0xFFAA0055u);
  EXPECT_EQ(out.argb[3], 0xFF5500AAu);
  // Swapped endpoints: three colours, p2 the average, p3 transparent black.
  const ColorBlock three = {0x1F, 0x00, 0x00, 0xF8, 0b11100100, 0, 0, 0};
  dxt::DecompressColorBlock(three.data(), out);
  EXPECT_EQ(out.argb[0], 0xFF0000FFu);
  EXPECT_EQ(out.argb[1], 0xFFFF0000u);
  // The three-colour average rounds down: (255 + 0) / 2 = 127 = 0x7F.
  EXPECT_EQ(out.argb[2], 0xFF7F007Fu);
  EXPECT_EQ(out.argb[3], 0x00000000u);
}

TEST(ColorBlock, KeyedRangeForcesThreeColourModeAndIndexThree) {
  dxt::BlockPixels pixels;
  // Red 0, green rising by 16 per pixel, and blue 0x40. Blue 64 lies above the key's top of 3, so
  // none of these pixels is keyed.
  for (int i = 0; i < 16; ++i) pixels.argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 16) << 8 | 0x40;
  pixels.argb[5] = 0xFF010203u;
  pixels.argb[9] = 0xFF030102u;  // both inside [0x000000, 0x030303]
  ColorBlock block;
  dxt::CompressColorBlock(pixels, 0x000000, 0x030303, block.data());
  // Keyed pixels demand three-colour mode, so color0 must not exceed color1. Only the two keyed
  // pixels may use index 3.
  EXPECT_LE(Color0(block.data()), Color1(block.data()));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(IndexOf(block.data(), i) == 3, i == 5 || i == 9) << i;
}

TEST(ColorBlock, OneCountedColourBesideKeyedPixelsIsSolidWithTransparentKeys) {
  dxt::BlockPixels pixels = Filled(0xFF20C040u);
  pixels.argb[15] = pixels.argb[0] = 0xFF000001u;
  ColorBlock block;
  dxt::CompressColorBlock(pixels, 0x000001, 0x000001, block.data());
  EXPECT_EQ(Color0(block.data()), dxt::QuantizeTo565(0xFF20C040u));
  EXPECT_EQ(Color1(block.data()), dxt::QuantizeTo565(0xFF20C040u));
  // Indices 0xC0000003 put index 3 in bits 0 and 1 (pixel 0) and bits 30 and 31 (pixel 15). Every
  // counted pixel is 0.
  EXPECT_EQ(Indices(block.data()), 0xC0000003u);
}

TEST(ColorBlock, ThreeColourEndpointsOfOneQuantisedColourTakeIndexZero) {
  // Two colours less than one 565 step apart beside a keyed pixel: three-colour mode, and both
  // fitted endpoints quantise to the same colour, so the segment between them has no length.
  // (The bins of such a segment were once computed from 0 / 0; the sanitizer build catches it.)
  dxt::BlockPixels pixels;
  // The two colours quantise alike: red 0x20 and 0x23 both shift to 4, green 0x40 and 0x43 to 16,
  // and blue 0x80 and 0x82 to 16.
  for (int i = 0; i < 16; ++i) pixels.argb[i] = i % 2 == 0 ? 0xFF204080u : 0xFF234382u;
  pixels.argb[6] = 0xFF000001u;
  ColorBlock block;
  dxt::CompressColorBlock(pixels, 0x000001, 0x000001, block.data());
  ASSERT_EQ(Color0(block.data()), dxt::QuantizeTo565(0xFF204080u));
  ASSERT_EQ(Color1(block.data()), Color0(block.data()));
  // With a zero-length span, every counted pixel takes index 0 and only the keyed pixel 6 takes 3.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(IndexOf(block.data(), i), i == 6 ? 3u : 0u) << i;
}

TEST(ColorBlock, GradientsDecodeCloseToTheSource) {
  // Saturated ramps push the fitted line out of the colour box; clipping keeps the ends usable.
  // The index bins are quarters of the segment, so a pixel may sit a quarter span (64) away.
  const std::uint32_t ramps[][2] = {
      {0xFF000000u, 0xFFFFFFFFu}, {0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFF00u}, {0xFF102030u, 0xFF405060u}};
  for (const auto& ramp : ramps) {
    dxt::BlockPixels pixels;
    for (int i = 0; i < 16; ++i) {
      std::uint32_t argb = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        // Channel c = 0 is blue, 1 green and 2 red, read by shifting 8 * c.
        const int lo = (ramp[0] >> (8 * c)) & 255, hi = (ramp[1] >> (8 * c)) & 255;
        // Integer division gives lo at i = 0 and exactly hi at i = 15. It also handles falling
        // channels such as the red of the second ramp.
        argb |= static_cast<std::uint32_t>(lo + (hi - lo) * i / 15) << (8 * c);
      }
      pixels.argb[i] = argb;
    }
    ColorBlock block;
    dxt::CompressColorBlock(pixels, dxt::kNoKeyLow, dxt::kNoKeyHigh, block.data());
    dxt::BlockPixels decoded;
    dxt::DecompressColorBlock(block.data(), decoded);
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) {
        const int want = (pixels.argb[i] >> (8 * c)) & 255, got = (decoded.argb[i] >> (8 * c)) & 255;
        // The limit of 72 leaves 8 above the quarter span of 64 described above.
        EXPECT_LE(std::abs(want - got), 72) << "ramp " << std::hex << ramp[0] << " pixel " << i;
      }
  }
}

TEST(Dxt1Block, AllTransparentEncodesTheEmptyBlock) {
  // Alpha 0x7F and alpha 0 are both below 128, so every pixel is transparent.
  dxt::BlockPixels pixels = Filled(0x7FFFFFFFu);
  pixels.argb[3] = 0x00123456u;
  ColorBlock block;
  dxt::CompressBlockDXT1(pixels, block.data());
  // All pixels transparent give the fixed empty block: color0 0, color1 0xFFFF, and every index 3,
  // which decodes to zero.
  EXPECT_EQ(Color0(block.data()), 0x0000);
  EXPECT_EQ(Color1(block.data()), 0xFFFF);
  EXPECT_EQ(Indices(block.data()), 0xFFFFFFFFu);
  dxt::BlockPixels decoded;
  dxt::DecompressBlockDXT1(block.data(), decoded);
  for (std::uint32_t px : decoded.argb) EXPECT_EQ(px, 0u);
}

// Alpha 127 is transparent, 128 opaque.
TEST(Dxt1Block, AlphaThresholdIs128) {
  for (std::uint32_t alpha : {127u, 128u}) {
    dxt::BlockPixels pixels = Filled(0xFFFF8000u);
    pixels.argb[6] = alpha << 24 | 0x00FF8000u;
    ColorBlock block;
    dxt::CompressBlockDXT1(pixels, block.data());
    dxt::BlockPixels decoded;
    dxt::DecompressBlockDXT1(block.data(), decoded);
    if (alpha == 127) {
      // The pixel with alpha 127 alone goes to index 3 and decodes to 0, while the rest of the
      // block stays opaque.
      EXPECT_EQ(IndexOf(block.data(), 6), 3u);
      EXPECT_EQ(decoded.argb[6], 0u);
      EXPECT_EQ(decoded.argb[0] >> 24, 255u);
    } else {
      EXPECT_EQ(decoded.argb[6], decoded.argb[0]);
      EXPECT_EQ(decoded.argb[6] >> 24, 255u);
    }
  }
}

TEST(Dxt1Block, KeyAvoidsOpaqueColoursAndTransparentPixelsAreRewritten) {
  dxt::BlockPixels pixels;
  // Three opaque pixels with blue 0, 1 and 2, then 13 translucent whites.
  for (int i = 0; i < 16; ++i) pixels.argb[i] = i < 3 ? 0xFF000000u | static_cast<std::uint32_t>(i) : 0x10FFFFFFu;
  ColorBlock block;
  dxt::CompressBlockDXT1(pixels, block.data());
  // CompressBlockDXT1 rewrites the pixels passed to it. Each translucent pixel becomes 3, which is
  // alpha 0 and RGB 0x000003, a colour that none of the three opaque pixels has.
  for (int i = 3; i < 16; ++i) EXPECT_EQ(pixels.argb[i], 3u) << "transparent pixels become key 3";
  for (int i = 3; i < 16; ++i) EXPECT_EQ(IndexOf(block.data(), i), 3u);
}

// Random blocks: transparency means color0 <= color1; opaque blocks have color0 > color1, or
// equal endpoints with all indices 0 (the fitted ends quantised to one colour). Decoded alpha is
// 255, or 0 together with all of RGB.
TEST(Dxt1Block, ModeFollowsTransparencyOnRandomBlocks) {
  Lcg rng{12345};
  for (int trial = 0; trial < 2000; ++trial) {
    dxt::BlockPixels pixels;
    // Every fourth trial uses a spread of 3 per channel, giving near-flat blocks. The others use a
    // spread of 127.
    const std::uint32_t base = rng.Next(), spread = trial % 4 == 0 ? 0x03 : 0x7F;
    bool transparent = false;
    for (std::uint32_t& px : pixels.argb) {
      std::uint32_t rgb = 0;
      // Each channel is base plus noise, masked to 8 bits so that it wraps rather than carrying
      // into the next channel.
      for (int c = 0; c < 3; ++c) rgb |= ((((base >> (8 * c)) & 255) + (rng.Next() & spread)) & 255) << (8 * c);
      // Only odd trials draw transparent pixels, about one pixel in four. An odd trial may still
      // end up fully opaque, which is why the flag below is tracked.
      const std::uint32_t alpha = (trial & 1) && (rng.Next() & 3) == 0 ? rng.Next() & 127 : 128 + (rng.Next() & 127);
      transparent = transparent || alpha < 128;
      px = alpha << 24 | rgb;
    }
    // A copy is kept because compression rewrites transparent pixels, and the check below needs
    // their original alpha.
    const dxt::BlockPixels original = pixels;
    ColorBlock block;
    dxt::CompressBlockDXT1(pixels, block.data());
    if (transparent) {
      EXPECT_LE(Color0(block.data()), Color1(block.data())) << trial;
    } else if (Color0(block.data()) == Color1(block.data())) {
      // Opaque blocks whose fitted ends quantise to one colour must use index 0 throughout, so
      // that no pixel reads the three-colour index 3 as transparent.
      EXPECT_EQ(Indices(block.data()), 0u) << trial;
    } else {
      EXPECT_GT(Color0(block.data()), Color1(block.data())) << trial;
    }
    dxt::BlockPixels decoded;
    dxt::DecompressBlockDXT1(block.data(), decoded);
    for (int i = 0; i < 16; ++i) {
      if ((original.argb[i] >> 24) < 128) {
        EXPECT_EQ(decoded.argb[i], 0u) << trial;
      } else {
        EXPECT_EQ(decoded.argb[i] >> 24, 255u) << trial;
      }
    }
  }
}

struct ExplicitAlphaCase {
  std::uint32_t alpha, nibble, decoded;
};
class ExplicitAlpha : public testing::TestWithParam<ExplicitAlphaCase> {};

TEST_P(ExplicitAlpha, StoresTheHighNibbleAndDecodesTimes17) {
  const ExplicitAlphaCase k = GetParam();
  dxt::BlockPixels pixels = Filled(0xFF336699u);
  // Pixel 9 has its 4-bit alpha in the high nibble of byte 4, which is bits 36 to 39.
  pixels.argb[4 * 2 + 1] = k.alpha << 24 | 0x336699u;  // row 2, column 1
  AlphaBlock block;
  dxt::CompressBlockExplicitAlpha(pixels, block.data());
  // The stored nibble is alpha >> 4: 128 gives 8 and 15 gives 0.
  EXPECT_EQ((block[4] >> 4) & 15u, k.nibble);
  // Byte 0 holds pixels 0 and 1, both with alpha 255, so both nibbles are 15.
  EXPECT_EQ(block[0], 0xFF);
  dxt::BlockPixels decoded;
  dxt::DecompressBlockExplicitAlpha(block.data(), decoded);
  // Decoding multiplies the nibble by 17: 8 gives 136 and 15 gives 255.
  EXPECT_EQ(decoded.argb[9] >> 24, k.decoded);
  EXPECT_EQ(decoded.argb[0] >> 24, 255u);
}

INSTANTIATE_TEST_SUITE_P(Values, ExplicitAlpha,
                         testing::Values(ExplicitAlphaCase{255, 15, 255}, ExplicitAlphaCase{128, 8, 136},
                                         ExplicitAlphaCase{15, 0, 0}));

dxt::BlockPixels WithAlphas(const std::array<std::uint32_t, 16>& alphas) {
  dxt::BlockPixels p;
  // Only the alpha changes. The colour is a fixed grey 0x808080.
  for (int i = 0; i < 16; ++i) p.argb[i] = alphas[i] << 24 | 0x808080u;
  return p;
}

TEST(InterpolatedAlpha, OnlyZeroAndFullUseEightLevelEndpoints) {
  const std::array<std::uint32_t, 16> alphas = {0, 255, 255, 0, 0, 0, 255, 255, 255, 0, 255, 0, 0, 255, 0, 255};
  AlphaBlock block;
  dxt::CompressBlockInterpolatedAlpha(WithAlphas(alphas), block.data());
  // With only 0 and 255 present, the eight-level form is used: alpha0 255 above alpha1 0, so index
  // 0 is 255 and index 1 is 0.
  EXPECT_EQ(block[0], 255);
  EXPECT_EQ(block[1], 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(AlphaIndexOf(block.data(), i), alphas[i] == 255 ? 0u : 1u) << i;
}

TEST(InterpolatedAlpha, IntermediateValuesBesideExtremesUseSixLevels) {
  const std::array<std::uint32_t, 16> alphas = {0, 255, 10, 200, 100, 48, 86, 124, 162, 0, 255, 11, 199, 67, 30, 180};
  AlphaBlock block;
  dxt::CompressBlockInterpolatedAlpha(WithAlphas(alphas), block.data());
  // In the six-level form, alpha0 is at most alpha1. The endpoints are the minimum and maximum of
  // the values other than 0 and 255, here 10 and 200.
  EXPECT_EQ(block[0], 10);
  EXPECT_EQ(block[1], 200);
  dxt::BlockPixels decoded;
  dxt::DecompressBlockInterpolatedAlpha(block.data(), decoded);
  // Entries 2 to 5 are (4 * 10 + 200) / 5 = 48, then 86, 124 and 162. Index 6 is fixed at 0 and
  // index 7 at 255.
  const std::uint32_t ramp[8] = {10, 200, 48, 86, 124, 162, 0, 255};
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t index = AlphaIndexOf(block.data(), i);
    EXPECT_EQ(decoded.argb[i] >> 24, ramp[index]);
    if (alphas[i] == 0) {
      EXPECT_EQ(index, 6u);
    } else if (alphas[i] == 255) {
      EXPECT_EQ(index, 7u);
    }
    // Every value lands on its nearest ramp entry (ties either way).
    int best = 255;
    for (std::uint32_t r : ramp) best = std::min(best, std::abs(static_cast<int>(r) - static_cast<int>(alphas[i])));
    EXPECT_EQ(std::abs(static_cast<int>(ramp[index]) - static_cast<int>(alphas[i])), best) << i;
  }
}

TEST(InterpolatedAlpha, EightLevelRampPicksNearestEntries) {
  std::array<std::uint32_t, 16> alphas;
  // Values run from 60 up to 60 + 140 = 200 at i = 15.
  for (int i = 0; i < 16; ++i) alphas[i] = 60 + i * 140 / 15;
  AlphaBlock block;
  dxt::CompressBlockInterpolatedAlpha(WithAlphas(alphas), block.data());
  EXPECT_EQ(block[0], 200);
  EXPECT_EQ(block[1], 60);
  dxt::BlockPixels decoded;
  dxt::DecompressBlockInterpolatedAlpha(block.data(), decoded);
  // In the eight-level form, entries 2 to 7 are (6 * 200 + 60) / 7 = 180 and so on, in steps of 20
  // down to 80. That puts every value within 10 of an entry.
  const std::uint32_t ramp[8] = {200, 60, 180, 160, 140, 120, 100, 80};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(decoded.argb[i] >> 24, ramp[AlphaIndexOf(block.data(), i)]);
    EXPECT_LE(std::abs(static_cast<int>(decoded.argb[i] >> 24) - static_cast<int>(alphas[i])), 10) << i;
  }
}

TEST(InterpolatedAlpha, EqualValuesLeaveIndexBytesZero) {
  AlphaBlock block;
  // The block is pre-filled with 0xAA, so zero bytes afterwards show that the compressor itself
  // wrote the index bytes.
  block.fill(0xAA);
  dxt::CompressBlockInterpolatedAlpha(Filled(0x5A102030u), block.data());
  EXPECT_EQ(block[0], 0x5A);
  EXPECT_EQ(block[1], 0x5A);
  for (int b = 2; b < 8; ++b) EXPECT_EQ(block[b], 0) << b;
  dxt::BlockPixels decoded;
  dxt::DecompressBlockInterpolatedAlpha(block.data(), decoded);
  for (std::uint32_t px : decoded.argb) EXPECT_EQ(px >> 24, 0x5Au);
}

// The colour half of DXT3/DXT5 follows the same rule: color0 <= color1 decodes index 3 as black,
// with its alpha from the alpha half.
TEST(AlphaBlocks, ThreeColourIndexThreeIsBlackWithBlockAlpha) {
  // The colour half occupies bytes 8 to 15: color0 0x001F and color1 0xF800, which is three-colour
  // order, with every index 3.
  AlphaBlock explicitBlock = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
  dxt::BlockPixels out;
  dxt::DecompressBlockExplicitAlpha(explicitBlock.data(), out);
  // The explicit alpha half is all 0xFF nibbles, so index 3 gives black with alpha 255.
  for (std::uint32_t px : out.argb) EXPECT_EQ(px, 0xFF000000u);
  AlphaBlock interpolated = {0x80, 0x80, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
  dxt::DecompressBlockInterpolatedAlpha(interpolated.data(), out);
  // Equal alpha endpoints of 0x80 with zero index bytes give alpha 0x80 on every black pixel.
  for (std::uint32_t px : out.argb) EXPECT_EQ(px, 0x80000000u);
}

// Golden hashes of the blocks of a fixed synthetic image: any change in the arithmetic shows.
TEST(BlockCodec, GoldenHashesOfASyntheticImage) {
  Lcg rng{7};
  std::vector<std::uint8_t> dxt1, dxt3, dxt5;
  for (int by = 0; by < 16; ++by) {
    for (int bx = 0; bx < 16; ++bx) {
      dxt::BlockPixels pixels;
      for (int i = 0; i < 16; ++i) {
        // Blocks are laid out 16 by 16 over a 64 x 64 image. Pixel i sits at column i & 3 and row
        // i >> 2 within its block.
        const int x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
        const std::uint32_t noise = rng.Next() & 15;
        const std::uint32_t r = (x * 4 + noise) & 255, g = (y * 4 + x) & 255, b = ((x ^ y) * 8) & 255;
        const std::uint32_t a = static_cast<std::uint32_t>((x + y) * 2 + noise) & 255;
        pixels.argb[i] = a << 24 | r << 16 | g << 8 | b;
      }
      // This 16-byte buffer is reused for the 8-byte DXT1 output as well.
      std::uint8_t block[dxt::kAlphaBlockBytes];
      dxt::CompressBlockExplicitAlpha(pixels, block);
      dxt3.insert(dxt3.end(), block, block + dxt::kAlphaBlockBytes);
      dxt::CompressBlockInterpolatedAlpha(pixels, block);
      dxt5.insert(dxt5.end(), block, block + dxt::kAlphaBlockBytes);
      // DXT1 is compressed last because it rewrites translucent pixels. The DXT3 and DXT5 calls
      // above therefore see the unmodified pixels.
      dxt::CompressBlockDXT1(pixels, block);
      dxt1.insert(dxt1.end(), block, block + dxt::kColorBlockBytes);
    }
  }
  // Each hash covers all 256 blocks in row order, so a change in any single byte changes it.
  EXPECT_EQ(Fnv1a(dxt1), 14898270794272326354ull);
  EXPECT_EQ(Fnv1a(dxt3), 6795333157798971756ull);
  EXPECT_EQ(Fnv1a(dxt5), 11189829904448604150ull);
}

}  // namespace
