// The block surface codec through CreatePixelCodec and ConvertBox: block-row cache, write-back
// points, premultiplication, replication of tiny surfaces and partial boxes for the DXT formats'
// legacy block codec, and the BCn codec of the pipeline's block rows (ATI1, ATI2).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "api/d3d8.h"
#include "bcn/bcn.h"
#include "dxt/block_codec.h"
#include "pixel/box_converter.h"
#include "pixel/format_table.h"
#include "pixel/pixel_codec.h"
#include "tests/support/device_doubles.h"
#include "tests/support/test_surface.h"
#include "texload/convert_surface.h"

namespace {

// Encodes each row y from tightly packed pixels, in order, so every block row completes. When the
// codec is a temporary, its destruction at the end of the caller's statement writes the last block
// row.
void EncodeAll(pixel::PixelCodec& codec, const std::vector<pixel::ColorValue>& pixels) {
  for (std::uint32_t y = 0; y < codec.height; ++y) codec.EncodeRow(y, 0, pixels.data() + std::size_t(y) * codec.width);
}

std::vector<pixel::ColorValue> DecodeAll(TestSurface& s) {
  // Decodes through a fresh codec over the whole surface, so the result reflects the stored bytes
  // rather than another codec's cache.
  std::unique_ptr<pixel::PixelCodec> codec = pixel::CreatePixelCodec(s.Whole());
  std::vector<pixel::ColorValue> out(std::size_t(s.width) * s.height);
  for (std::uint32_t y = 0; y < s.height; ++y) codec->DecodeRow(y, 0, out.data() + std::size_t(y) * s.width);
  return out;
}

std::uint32_t ToArgb(const pixel::ColorValue& c) {
  // Rounds each channel to 8 bits by adding 0.5 and truncating: 0.5 gives 128, and 127.4/255 gives
  // 127.
  auto q = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
  return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

// A smooth image, opaque enough for every format to keep its colour.
pixel::ColorValue Smooth(std::uint32_t x, std::uint32_t y) {
  // Alpha is (200 + x)/255 and never falls below 200/255, while the colour channels change slowly
  // with x and y.
  return pixel::ColorValue{float(x * 5) / 255.0f, float(y * 9) / 255.0f, float((x + 2 * y) * 3) / 255.0f,
                           float(200 + x) / 255.0f};
}

pixel::ColorValue Pattern(std::uint32_t x, std::uint32_t y) {
  // Each channel is masked to 0..255, so large coordinates wrap into a busy pattern.
  return pixel::ColorValue{float((x * 37 + y * 11) & 255) / 255.0f, float((y * 23) & 255) / 255.0f,
                           float((x * y + 90) & 255) / 255.0f, float((x * 9 + y * 5) & 255) / 255.0f};
}

// Tiny surfaces are padded by repeating their pixels: 1x1 fills the block with one pixel,
// 2x2 repeats two columns and two rows, 8x2 repeats rows only.
struct ReplicationCase {
  std::uint32_t format, width, height;
};
class Replication : public testing::TestWithParam<ReplicationCase> {};

TEST_P(Replication, PadsTheBlockFromItsValidPart) {
  const ReplicationCase k = GetParam();
  TestSurface surface(k.format, k.width, k.height, 1, 0, 0xCD);
  std::vector<pixel::ColorValue> pixels;
  for (std::uint32_t y = 0; y < k.height; ++y)
    for (std::uint32_t x = 0; x < k.width; ++x) pixels.push_back(Pattern(x * 50, y * 70));
  EncodeAll(*pixel::CreatePixelCodec(surface.Whole()), pixels);

  // The masks map a block position to a valid pixel. Width 1 sends every column j to 0, width 2
  // alternates 0, 1, 0, 1, and larger widths keep j; rows work the same way. For 2 x 2, block
  // pixel (3, 3) reads pixel (1, 1).
  const std::uint32_t columnMask = k.width == 1 ? 0 : k.width == 2 ? 1 : 3;
  const std::uint32_t rowMask = k.height == 1 ? 0 : k.height == 2 ? 1 : 3;
  // Every case is at most 4 rows high, so only block row 0 is checked. The 8-wide cases have two
  // block columns, offset by bx * 4.
  for (std::uint32_t bx = 0; bx < (k.width + 3) / 4; ++bx) {
    dxt::BlockPixels expected;
    for (std::uint32_t i = 0; i < 4; ++i)
      for (std::uint32_t j = 0; j < 4; ++j)
        expected.argb[4 * i + j] = ToArgb(pixels[(i & rowMask) * k.width + bx * 4 + (j & columnMask)]);
    std::uint8_t block[16];
    // Every case that is not DXT1 is DXT5, whose alpha is interpolated.
    if (k.format == D3DFMT_DXT1) {
      dxt::CompressBlockDXT1(expected, block);
    } else {
      dxt::CompressBlockInterpolatedAlpha(expected, block);
    }
    // The surface's bytes must equal the block encoder's output for the replicated pixels, byte
    // for byte.
    EXPECT_EQ(0, std::memcmp(block, surface.Block(bx, 0), surface.BlockBytes())) << "block " << bx;
  }
}

INSTANTIATE_TEST_SUITE_P(TinySurfaces, Replication,
                         testing::Values(ReplicationCase{D3DFMT_DXT1, 1, 1}, ReplicationCase{D3DFMT_DXT5, 1, 1},
                                         ReplicationCase{D3DFMT_DXT5, 2, 2}, ReplicationCase{D3DFMT_DXT1, 8, 2},
                                         ReplicationCase{D3DFMT_DXT5, 8, 2}, ReplicationCase{D3DFMT_DXT5, 1, 4}));

TEST(DxtCodec, Dxt1AlphaBelowHalfDecodesTransparentBlack) {
  TestSurface surface(D3DFMT_DXT1, 4, 4);
  std::vector<pixel::ColorValue> pixels(16, pixel::ColorValue{0.2f, 0.6f, 0.4f, 1.0f});
  pixels[5].a = 127.4f / 255.0f;  // 127.9 truncates to 127: transparent
  pixels[6].a = 127.6f / 255.0f;  // 128.1: opaque
  EncodeAll(*pixel::CreatePixelCodec(surface.Whole()), pixels);
  const std::vector<pixel::ColorValue> decoded = DecodeAll(surface);
  // A transparent DXT1 pixel decodes with every channel 0, colour included, while its opaque
  // neighbour keeps its green.
  EXPECT_EQ(ToArgb(decoded[5]), 0u);
  EXPECT_EQ(decoded[6].a, 1.0f);
  EXPECT_GT(decoded[6].g, 0.5f);
}

TEST(DxtCodec, PremultipliedFormatsDivideAlphaOutOnDecode) {
  // DXT2 block: alpha nibble 8 (136) everywhere except pixel 1 (0); colour indices pick white
  // (index 0), black (index 1) and a 565 grey below the alpha (color1 = 0x4208, 66).
  const std::uint8_t block[16] = {0x08, 0x88, 0x88, 0x88, 0x88,       0x88, 0x88, 0x88,
                                  0xFF, 0xFF, 0x08, 0x42, 0b00010100, 0,    0,    0};
  TestSurface surface(D3DFMT_DXT2, 4, 4);
  std::memcpy(surface.bytes.data(), block, sizeof(block));
  // Decoding divides the stored colour by alpha and clamps at 1. Grey 66 under alpha 136 gives
  // 66/136, and alpha 0 yields 0 rather than a division.
  const std::vector<pixel::ColorValue> decoded = DecodeAll(surface);
  EXPECT_EQ(decoded[0].r, 1.0f) << "255 >= 136 decodes as full colour";
  EXPECT_EQ(decoded[0].a, 136 * base::kInv255);
  EXPECT_EQ(decoded[1].r, 0.0f) << "alpha 0 gives black";
  EXPECT_EQ(decoded[1].a, 0.0f);
  EXPECT_EQ(decoded[2].g, (65 * base::kInv255) / (136 * base::kInv255));  // 0x4208 expands to (66, 65, 66)
  EXPECT_EQ(decoded[2].r, (66 * base::kInv255) / (136 * base::kInv255));
}

TEST(DxtCodec, PremultipliedFormatsMultiplyColourOnEncode) {
  for (std::uint32_t format : {D3DFMT_DXT2, D3DFMT_DXT4}) {
    TestSurface surface(format, 4, 4);
    EncodeAll(*pixel::CreatePixelCodec(surface.Whole()),
              std::vector<pixel::ColorValue>(16, pixel::ColorValue{1.0f, 0.5f, 0.0f, 0.5f}));
    dxt::BlockPixels out;
    if (format == D3DFMT_DXT2) {
      // DXT2 stores explicit alpha and DXT4 interpolated alpha, so each is read back with its own
      // block decoder; only the low 24 colour bits are compared.
      dxt::DecompressBlockExplicitAlpha(surface.Block(0, 0), out);
    } else {
      dxt::DecompressBlockInterpolatedAlpha(surface.Block(0, 0), out);
    }
    // Stored colour is (128, 64, 0) quantised to 565.
    EXPECT_EQ(out.argb[0] & 0xFFFFFFu, dxt::Expand565(dxt::QuantizeTo565(0x804000u))) << std::hex << format;
  }
}

TEST(DxtCodec, UnpremultipliedFormatsKeepColourOfTransparentPixels) {
  for (std::uint32_t format : {D3DFMT_DXT3, D3DFMT_DXT5}) {
    TestSurface surface(format, 4, 4);
    EncodeAll(*pixel::CreatePixelCodec(surface.Whole()),
              std::vector<pixel::ColorValue>(16, pixel::ColorValue{1.0f, 0.0f, 0.0f, 0.0f}));
    const std::vector<pixel::ColorValue> decoded = DecodeAll(surface);
    // Without premultiplication, red survives alpha 0. Pixel 7 stands for any pixel of the uniform
    // block.
    EXPECT_EQ(decoded[7].r, 1.0f);
    EXPECT_EQ(decoded[7].a, 0.0f);
  }
}

// The colour a format holds of an A8R8G8B8 colour: a BCn row keeps red (and green), its other
// channels decode 0 and its alpha opaque.
std::uint32_t Held(std::uint32_t format, std::uint32_t argb) {
  if (format == pixel::kFormatAti1) return 0xFF000000u | (argb & 0xFF0000u);
  if (format == pixel::kFormatAti2) return 0xFF000000u | (argb & 0xFFFF00u);
  return argb;
}

// Black surface, white written into a box that cuts blocks in both directions: pixels outside
// the box stay black, those inside become white, blocks outside are not rewritten.
struct PartialCase {
  std::uint32_t left, top, right, bottom;
};
class PartialBox : public testing::TestWithParam<PartialCase> {};

TEST_P(PartialBox, PixelsOutsideTheBoxKeepTheirValues) {
  const PartialCase k = GetParam();
  for (std::uint32_t format : {std::uint32_t{D3DFMT_DXT1}, std::uint32_t{D3DFMT_DXT3}, std::uint32_t{D3DFMT_DXT5},
                               pixel::kFormatAti1, pixel::kFormatAti2}) {
    // 12 x 10 gives 3 x 3 blocks, and the last block row holds only rows 8 and 9.
    TestSurface surface(format, 12, 10);
    EncodeAll(*pixel::CreatePixelCodec(surface.Whole()),
              std::vector<pixel::ColorValue>(120, pixel::ColorValue{0, 0, 0, 1}));
    const std::vector<std::uint8_t> before = surface.bytes;
    {
      // The codec lives in this scope, so its destruction writes the box's last block row before
      // the surface is decoded.
      std::unique_ptr<pixel::PixelCodec> codec =
          pixel::CreatePixelCodec(surface.Work(k.left, k.top, k.right, k.bottom));
      EncodeAll(*codec, std::vector<pixel::ColorValue>(std::size_t(codec->width) * codec->height,
                                                       pixel::ColorValue{1, 1, 1, 1}));
    }
    const std::vector<pixel::ColorValue> decoded = DecodeAll(surface);
    for (std::uint32_t y = 0; y < 10; ++y) {
      for (std::uint32_t x = 0; x < 12; ++x) {
        const bool inside = x >= k.left && x < k.right && y >= k.top && y < k.bottom;
        EXPECT_EQ(ToArgb(decoded[y * 12 + x]), Held(format, inside ? 0xFFFFFFFFu : 0xFF000000u)) << x << "," << y;
      }
    }
    for (std::uint32_t by = 0; by < 3; ++by) {
      for (std::uint32_t bx = 0; bx < 3; ++bx) {
        // A block counts as touched when its 4-pixel span overlaps the box on both axes. For {5,
        // 5, 6, 6} only block (1, 1) is touched, so the other eight must keep their bytes exactly.
        const bool touched = bx * 4 < k.right && bx * 4 + 4 > k.left && by * 4 < k.bottom && by * 4 + 4 > k.top;
        const std::size_t offset = std::size_t(surface.Block(bx, by) - surface.bytes.data());
        if (!touched) {
          EXPECT_EQ(0, std::memcmp(surface.Block(bx, by), before.data() + offset, surface.BlockBytes()))
              << bx << "," << by;
        }
      }
    }
  }
}

// The boxes cut blocks in different places, including a single pixel and the half-outside last
// block row.
INSTANTIATE_TEST_SUITE_P(Boxes, PartialBox,
                         testing::Values(PartialCase{2, 0, 6, 8}, PartialCase{0, 2, 12, 6}, PartialCase{3, 1, 9, 7},
                                         PartialCase{5, 5, 6, 6}, PartialCase{0, 8, 12, 10}));

TEST(DxtCodec, EightRowsAreWrittenAsTwoBlockRowsTheSecondAtDestruction) {
  // In 8 x 8 DXT1, each block row is two 8-byte blocks, 16 bytes, which is the pitch used in the
  // comparisons below.
  TestSurface surface(D3DFMT_DXT1, 8, 8, 1, 0, 0xAB);
  const std::vector<std::uint8_t> untouched = surface.bytes;
  std::unique_ptr<pixel::PixelCodec> codec = pixel::CreatePixelCodec(surface.Whole());
  const std::vector<pixel::ColorValue> row(8, pixel::ColorValue{0.5f, 0.25f, 1.0f, 1.0f});
  for (std::uint32_t y = 0; y < 4; ++y) codec->EncodeRow(y, 0, row.data());
  EXPECT_EQ(surface.bytes, untouched) << "nothing is written inside the first block row";
  // Writing a row of the next block row flushes the finished one.
  codec->EncodeRow(4, 0, row.data());
  EXPECT_NE(0, std::memcmp(surface.Block(0, 0), untouched.data(), 8)) << "row 4 writes block row 0";
  EXPECT_EQ(0, std::memcmp(surface.Block(0, 1), untouched.data() + surface.pitch, surface.pitch));
  for (std::uint32_t y = 5; y < 8; ++y) codec->EncodeRow(y, 0, row.data());
  EXPECT_EQ(0, std::memcmp(surface.Block(0, 1), untouched.data() + surface.pitch, surface.pitch));
  codec.reset();
  // Both block rows hold the same uniform colour, so they must encode to the same bytes.
  EXPECT_EQ(0, std::memcmp(surface.Block(0, 1), surface.Block(0, 0), surface.pitch))
      << "destruction writes block row 1";
}

TEST(DxtCodec, DecodeOfAnUnwrittenBlockRowReturnsTheCachedValues) {
  TestSurface surface(D3DFMT_DXT5, 8, 4);
  std::unique_ptr<pixel::PixelCodec> codec = pixel::CreatePixelCodec(surface.Whole());
  std::vector<pixel::ColorValue> row(8);
  for (std::uint32_t x = 0; x < 8; ++x) row[x] = pixel::ColorValue{x / 7.0f, 0.123f, 0.987f, 0.3f};
  // Row 2 lies inside an unfinished block row, so decoding it returns the floats held for encoding
  // rather than block-quantised values.
  codec->EncodeRow(2, 0, row.data());
  std::vector<pixel::ColorValue> back(8);
  codec->DecodeRow(2, 0, back.data());
  EXPECT_EQ(0, std::memcmp(row.data(), back.data(), sizeof(pixel::ColorValue) * 8)) << "exact floats, not quantised";
}

TEST(DxtCodec, KeyedSourceTurnsMatchingPixelsTransparent) {
  TestSurface surface(D3DFMT_DXT1, 4, 4);
  std::vector<pixel::ColorValue> pixels(16, pixel::ColorValue{1, 1, 1, 1});
  for (int i = 0; i < 8; ++i) pixels[i] = pixel::ColorValue{0, 0, 0, 1};
  EncodeAll(*pixel::CreatePixelCodec(surface.Whole()), pixels);
  pixel::PixelBox keyed = surface.Whole();
  // Opaque black is the key. Pixels 0 to 7 (rows 0 and 1) decode with every channel 0, while the
  // white rows keep their value.
  keyed.colorKey = 0xFF000000u;
  std::unique_ptr<pixel::PixelCodec> codec = pixel::CreatePixelCodec(keyed);
  pixel::ColorValue out[4];
  codec->DecodeRow(0, 0, out);
  EXPECT_EQ(ToArgb(out[0]), 0u);
  codec->DecodeRow(3, 0, out);
  EXPECT_EQ(ToArgb(out[0]), 0xFFFFFFFFu);
}

// A8R8G8B8 memory of a synthetic image, as a conversion source.
struct ArgbImage {
  std::uint32_t width, height;
  std::vector<std::uint32_t> pixels;
  // The pitch is width x 4 bytes, with no padding between rows.
  ArgbImage(std::uint32_t w, std::uint32_t h) : width(w), height(h), pixels(std::size_t(w) * h) {
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) pixels[std::size_t(y) * w + x] = ToArgb(Smooth(x, y));
  }
  pixel::PixelBox Box() { return pixel::SurfaceBox(pixels.data(), D3DFMT_A8R8G8B8, width * 4, width, height); }
};

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  // Folds in each byte by xor and then multiply in 64 bits, so the hash depends on byte order as
  // well as content.
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Golden hashes of a 37 x 21 image converted into each DXT format (partial blocks at the
// right and bottom edges included).
struct GoldenCase {
  std::uint32_t format;
  std::uint64_t hash;
};
class ConvertIntoDxt : public testing::TestWithParam<GoldenCase> {};

TEST_P(ConvertIntoDxt, MatchesGoldenHashAndDecodesClose) {
  ArgbImage image(37, 21);
  // 37 x 21 gives 10 x 6 blocks, with partial blocks on the right and bottom edges.
  TestSurface surface(GetParam().format, 37, 21);
  pixel::PixelBox dst = surface.Whole();
  pixel::BoxConverter converter;
  ASSERT_EQ(converter.ConvertBox(dst, image.Box(), pixel::FilterSelNone), S_OK);
  // The hash pins the exact encoded bytes, so an encoder change shows up here even when the
  // decoded error below stays small.
  EXPECT_EQ(Fnv1a(surface.Stored()), GetParam().hash) << std::hex << GetParam().format;
  const std::vector<pixel::ColorValue> decoded = DecodeAll(surface);
  double error = 0;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const pixel::ColorValue want = Smooth(std::uint32_t(i % 37), std::uint32_t(i / 37));
    error += std::fabs(decoded[i].r - want.r) + std::fabs(decoded[i].g - want.g) + std::fabs(decoded[i].b - want.b);
  }
  // The mean absolute colour error per channel over all pixels must stay below 0.03; alpha is not
  // compared.
  EXPECT_LT(error / (3.0 * decoded.size()), 0.03);
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertIntoDxt,
                         testing::Values(GoldenCase{D3DFMT_DXT1, 3040807360013688940ull},
                                         GoldenCase{D3DFMT_DXT2, 9855295735735849699ull},
                                         GoldenCase{D3DFMT_DXT3, 2095670321639160654ull},
                                         GoldenCase{D3DFMT_DXT4, 16123630514973018191ull},
                                         GoldenCase{D3DFMT_DXT5, 17671650281410388294ull}));

// A 6-row level (its last block row half outside the surface) filled with the default filter,
// then a rectangle rewritten: the other pixels of the blocks it touches are re-encoded from
// their decoded values, rows past the surface included.
TEST(DxtCodec, ConvertSurfaceFillsAndPatchesASixRowLevel) {
  ArgbImage image(8, 6);
  TestSurface surface(D3DFMT_DXT5, 8, 6);
  // The target writes into the test surface's own bytes, so DecodeAll sees what ConvertSurface
  // stores.
  MemorySurface target(D3DFORMAT(surface.format), surface.width, surface.height, surface.pitch, surface.bytes.data());
  target.refusesRectangles = true;  // block formats are locked whole
  const RECT whole{0, 0, 8, 6};
  ASSERT_EQ(texload::ConvertSurface(&target, nullptr, nullptr, image.pixels.data(), D3DFMT_A8R8G8B8, 8 * 4, nullptr,
                                    &whole, pixel::FilterDefault, 0),
            S_OK);
  const std::vector<pixel::ColorValue> before = DecodeAll(surface);
  for (std::uint32_t i = 0; i < before.size(); ++i) {
    const pixel::ColorValue want = Smooth(i % 8, i / 8);
    EXPECT_NEAR(before[i].g, want.g, 0.05f) << i;
    EXPECT_NEAR(before[i].a, want.a, 0.02f) << i;
  }
  // Expected: each touched block is its own decoded pixels (rows past the surface included) with
  // the patch painted in, encoded again; untouched blocks keep their bytes.
  std::vector<std::uint8_t> expected = surface.bytes;
  // 8 x 6 DXT5 has two block rows. The patch lies on row 5, so only the two blocks of block row 1
  // covering x 3 and 4 are expected to change.
  for (std::uint32_t bx = 0; bx < 2; ++bx) {
    dxt::BlockPixels pixels;
    dxt::DecompressBlockInterpolatedAlpha(surface.Block(bx, 1), pixels);
    for (std::uint32_t j = 0; j < 4; ++j)
      if (bx * 4 + j == 3 || bx * 4 + j == 4) pixels.argb[4 + j] = 0xFFFFFFFFu;  // row 5 is block row 1, row 1
    dxt::CompressBlockInterpolatedAlpha(pixels, expected.data() + surface.pitch + bx * surface.BlockBytes());
  }
  const std::vector<std::uint32_t> white(4, 0xFFFFFFFFu);
  // The patch is 2 x 1 pixels at x 3..4 of row 5, taken from the first two white pixels. The
  // source pitch is 16 bytes, one 4-pixel row.
  const RECT patch{3, 5, 5, 6}, source{0, 0, 2, 1};
  ASSERT_EQ(texload::ConvertSurface(&target, nullptr, &patch, white.data(), D3DFMT_A8R8G8B8, 16, nullptr, &source,
                                    pixel::FilterSelNone, 0),
            S_OK);
  EXPECT_EQ(surface.bytes, expected);
}

TEST(DxtCodec, AlignedSameFormatCopyMovesBlocksAndUnalignedGoesThroughTheCodecs) {
  TestSurface source(D3DFMT_DXT1, 8, 8);
  {
    ArgbImage image(8, 8);
    pixel::PixelBox dst = source.Whole();
    ASSERT_EQ(pixel::BoxConverter().ConvertBox(dst, image.Box(), pixel::FilterSelNone), S_OK);
  }
  // The copy starts filled with other bytes, so any block that is not copied shows up.
  TestSurface copy(D3DFMT_DXT1, 8, 8, 1, 0, 0x5A);
  pixel::PixelBox src = source.Whole();
  src.extentRight = src.extentBottom = src.extentBack = 0;
  pixel::PixelBox dst = copy.Whole();
  ASSERT_EQ(pixel::BoxConverter().ConvertBox(dst, src, pixel::FilterSelNone), S_OK);
  // A whole-surface conversion in the same format must reproduce the source's stored bytes
  // exactly.
  EXPECT_EQ(copy.Stored(), source.Stored());

  TestSurface shifted(D3DFMT_DXT1, 8, 8);
  // x 2..6 splits both block columns, so this copy decodes and re-encodes instead of moving
  // blocks. Green within 0.1 is the tolerance.
  src = source.Work(2, 0, 6, 4);
  pixel::PixelBox dstShifted = shifted.Work(2, 0, 6, 4);
  ASSERT_EQ(pixel::BoxConverter().ConvertBox(dstShifted, src, pixel::FilterSelNone), S_OK);
  const std::vector<pixel::ColorValue> a = DecodeAll(source), b = DecodeAll(shifted);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 2; x < 6; ++x) EXPECT_LE(std::fabs(a[y * 8 + x].g - b[y * 8 + x].g), 0.1f) << x << "," << y;
}

// ---- the BCn rows ----

class BcnRow : public testing::TestWithParam<std::uint32_t> {};

// Any block bytes decode to the BCn decoder's pixels, each byte as the single-precision value of
// the 8-bit decoders (a 10 x 6 surface: partial blocks on both edges).
TEST_P(BcnRow, DecodesAsTheBcnDecoder) {
  const std::uint32_t format = GetParam();
  const bcn::Format encoder = pixel::FindAnyFormat(format)->bcn->opaque;
  TestSurface surface(format, 10, 6);
  // Each format seeds its own linear congruential sequence, and each byte takes the top 8 bits of
  // a step, so the blocks hold arbitrary data.
  std::uint32_t state = format;
  for (std::uint8_t& b : surface.bytes) b = static_cast<std::uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  std::vector<std::uint8_t> rgba(10 * 6 * 4);
  // The reference decode writes RGBA bytes, 40 bytes per row for 10 pixels.
  ASSERT_EQ(bcn::DecodeImage(surface.bytes.data(), surface.bytes.size(), encoder, 10, 6, rgba.data(), 40), "");
  const std::vector<pixel::ColorValue> decoded = DecodeAll(surface);
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const float* c = &decoded[i].r;
    // Reads r, g, b, a as four consecutive floats and compares each, exactly, with the reference
    // byte times kInv255.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(c[k], rgba[4 * i + k] * base::kInv255) << "pixel " << i << " channel " << k;
  }
}

// Each block is the BCn encoder's block of its pixels at the encoder's default options.
TEST_P(BcnRow, EncodesEveryBlockWithTheEncodersDefaults) {
  const std::uint32_t format = GetParam();
  const bcn::Format encoder = pixel::FindAnyFormat(format)->bcn->opaque;
  TestSurface surface(format, 8, 8);
  std::vector<pixel::ColorValue> pixels;
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) pixels.push_back(Pattern(x * 13, y * 29));
  EncodeAll(*pixel::CreatePixelCodec(surface.Whole()), pixels);
  for (std::uint32_t by = 0; by < 2; ++by) {
    for (std::uint32_t bx = 0; bx < 2; ++bx) {
      std::uint8_t rgba[64], block[16];
      for (std::uint32_t i = 0; i < 16; ++i) {
        // Block pixel i sits at row by * 4 + i / 4 and column bx * 4 + i % 4. Its ARGB word is
        // split into the encoder's R, G, B, A byte order.
        const std::uint32_t argb = ToArgb(pixels[(by * 4 + i / 4) * 8 + bx * 4 + i % 4]);
        rgba[4 * i] = std::uint8_t(argb >> 16), rgba[4 * i + 1] = std::uint8_t(argb >> 8);
        rgba[4 * i + 2] = std::uint8_t(argb), rgba[4 * i + 3] = std::uint8_t(argb >> 24);
      }
      // The encoder's default options must reproduce the codec's block byte for byte.
      bcn::EncodeBlock(encoder, rgba, bcn::Options{}, block);
      EXPECT_EQ(0, std::memcmp(block, surface.Block(bx, by), surface.BlockBytes())) << bx << "," << by;
    }
  }
}

// Test names come from the names in the format table.
INSTANTIATE_TEST_SUITE_P(Rows, BcnRow, testing::Values(pixel::kFormatAti1, pixel::kFormatAti2),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                           return std::string(pixel::FindAnyFormat(info.param)->name);
                         });

TEST(DxtCodec, EmptyBoxAndUnknownFormat) {
  TestSurface surface(D3DFMT_DXT5, 8, 8, 1, 0, 0x11);
  const std::vector<std::uint8_t> before = surface.bytes;
  // A box of zero size makes a codec whose destruction writes nothing.
  pixel::CreatePixelCodec(surface.Work(4, 4, 4, 4)).reset();
  EXPECT_EQ(surface.bytes, before);
  pixel::PixelBox bogus = surface.Whole();
  bogus.format = 0x36545844;  // 'DXT6'
  // An unknown format yields no codec.
  EXPECT_EQ(pixel::CreatePixelCodec(bogus), nullptr);
}

}  // namespace
