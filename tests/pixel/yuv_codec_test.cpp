// The UYVY and YUY2 codec: byte layouts, BT.601 studio-range values, clamping, partial pairs
// and the points where the cached row is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/d3d8.h"
#include "pixel/box_converter.h"
#include "pixel/pixel_codec.h"
#include "tests/support/test_surface.h"

namespace {

// Writes pair p of row y from its luma and chroma samples in the surface's byte order.
void SetPair(TestSurface& s, std::uint32_t y, std::uint32_t p, std::uint8_t y0, std::uint8_t u, std::uint8_t y1,
             std::uint8_t v) {
  std::uint8_t* q = s.bytes.data() + std::size_t(y) * s.pitch + p * 4;
  const bool yuy2 = s.format == D3DFMT_YUY2;
  q[0] = yuy2 ? y0 : u, q[1] = yuy2 ? u : y0, q[2] = yuy2 ? y1 : v, q[3] = yuy2 ? v : y1;
}

// Pair p of row y as Y0 U Y1 V.
std::vector<std::uint8_t> Pair(const TestSurface& s, std::uint32_t y, std::uint32_t p) {
  const std::uint8_t* q = s.Block(p, y);
  return s.format == D3DFMT_YUY2 ? std::vector<std::uint8_t>{q[0], q[1], q[2], q[3]}
                                 : std::vector<std::uint8_t>{q[1], q[0], q[3], q[2]};
}

class YuvFormats : public testing::TestWithParam<std::uint32_t> {};

TEST_P(YuvFormats, BlackAndWhiteEncodeToStudioRange) {
  TestSurface surface(GetParam(), 4, 1);
  const pixel::ColorValue row[4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 0}, {0, 0, 0, 0}};
  pixel::CreatePixelCodec(surface.Whole())->EncodeRow(0, 0, row);
  EXPECT_EQ(Pair(surface, 0, 0), (std::vector<std::uint8_t>{16, 128, 235, 128}));
  EXPECT_EQ(Pair(surface, 0, 1), (std::vector<std::uint8_t>{235, 128, 16, 128}));
}

TEST_P(YuvFormats, DecodesStudioRangeAndClampsOutOfGamut) {
  TestSurface surface(GetParam(), 6, 1);
  SetPair(surface, 0, 0, 16, 128, 235, 128);
  SetPair(surface, 0, 1, 16, 16, 16, 240);
  SetPair(surface, 0, 2, 255, 16, 0, 240);
  pixel::ColorValue out[6];
  pixel::CreatePixelCodec(surface.Whole())->DecodeRow(0, 0, out);
  EXPECT_EQ(out[0].r, 0.0f);
  EXPECT_EQ(out[0].g, 0.0f);
  EXPECT_EQ(out[0].b, 0.0f);
  EXPECT_EQ(out[0].a, 1.0f);
  const float white = 219.0f * 0.00456621f;
  EXPECT_LT(white, 1.0f);
  EXPECT_EQ(out[1].r, white);
  EXPECT_EQ(out[1].g, white);
  EXPECT_EQ(out[1].b, white);
  EXPECT_NEAR(out[2].r, 0.701f, 1e-4);  // green would be -0.185 and blue -0.886
  EXPECT_EQ(out[2].g, 0.0f);
  EXPECT_EQ(out[2].b, 0.0f);
  EXPECT_EQ(out[4].r, 1.0f);  // luma 255 with strong red clamps red at 1
  EXPECT_GT(out[4].g, 0.0f);
  EXPECT_LT(out[4].g, 1.0f);
  EXPECT_EQ(out[5].g, 0.0f);  // luma 0 with the same chroma clamps green and blue at 0
  EXPECT_EQ(out[5].b, 0.0f);
}

// A box starting at an odd column re-encodes the outside pixel of its first pair from memory,
// and that outside pixel supplies the pair's Cb and Cr; a box ending at an odd column does the
// same at its end. Pairs outside the box are not rewritten.
TEST_P(YuvFormats, OddBoxEdgesReadThePairFirst) {
  TestSurface surface(GetParam(), 8, 1);
  SetPair(surface, 0, 0, 100, 128, 100, 128);
  SetPair(surface, 0, 1, 60, 90, 70, 200);
  SetPair(surface, 0, 2, 150, 128, 180, 128);
  SetPair(surface, 0, 3, 1, 2, 3, 4);
  {
    std::unique_ptr<pixel::PixelCodec> codec = pixel::CreatePixelCodec(surface.Work(1, 0, 5, 1));
    const pixel::ColorValue white[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    codec->EncodeRow(0, 0, white);
  }
  EXPECT_EQ(Pair(surface, 0, 0), (std::vector<std::uint8_t>{100, 128, 235, 128})) << "grey pixel 0 kept, its chroma";
  EXPECT_EQ(Pair(surface, 0, 1), (std::vector<std::uint8_t>{235, 128, 235, 128}));
  EXPECT_EQ(Pair(surface, 0, 2), (std::vector<std::uint8_t>{235, 128, 180, 128})) << "pixel 5 kept";
  EXPECT_EQ(Pair(surface, 0, 3), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_P(YuvFormats, EachRowIsWrittenWhenTheNextStartsAndTheLastAtDestruction) {
  TestSurface surface(GetParam(), 2, 3);
  const std::vector<std::uint8_t> zeros = surface.bytes;
  std::unique_ptr<pixel::PixelCodec> codec = pixel::CreatePixelCodec(surface.Whole());
  const pixel::ColorValue white[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
  codec->EncodeRow(0, 0, white);
  EXPECT_EQ(surface.bytes, zeros);
  codec->EncodeRow(1, 0, white);
  EXPECT_EQ(Pair(surface, 0, 0), (std::vector<std::uint8_t>{235, 128, 235, 128}));
  EXPECT_EQ(Pair(surface, 1, 0), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  codec->EncodeRow(2, 0, white);
  EXPECT_EQ(Pair(surface, 1, 0), (std::vector<std::uint8_t>{235, 128, 235, 128}));
  EXPECT_EQ(Pair(surface, 2, 0), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  codec.reset();
  EXPECT_EQ(Pair(surface, 2, 0), (std::vector<std::uint8_t>{235, 128, 235, 128}));
}

TEST_P(YuvFormats, DecodeAfterEncodeOfTheSameRowSeesTheCache) {
  TestSurface surface(GetParam(), 2, 1);
  std::unique_ptr<pixel::PixelCodec> codec = pixel::CreatePixelCodec(surface.Whole());
  const pixel::ColorValue in[2] = {{0.3f, 0.2f, 0.1f, 0.5f}, {0.9f, 0.8f, 0.7f, 0.25f}};
  codec->EncodeRow(0, 0, in);
  pixel::ColorValue out[2];
  codec->DecodeRow(0, 0, out);
  EXPECT_EQ(0, std::memcmp(in, out, sizeof(in)));
}

// Round trip through the conversion pipeline, and a same-format conversion (never a byte copy).
TEST_P(YuvFormats, ConvertsFromAndToA8R8G8B8) {
  const std::uint32_t w = 9, h = 3;
  std::vector<std::uint32_t> argb(w * h), back(w * h, 0);
  for (std::uint32_t i = 0; i < w * h; ++i) argb[i] = 0xFF000000u | (i * 9) << 16 | (i * 9) << 8 | (i * 9);
  const pixel::PixelBox src = pixel::SurfaceBox(argb.data(), D3DFMT_A8R8G8B8, w * 4, w, h);
  TestSurface surface(GetParam(), w + 1, h);
  pixel::PixelBox dst = surface.Work(0, 0, w, h);
  ASSERT_EQ(pixel::BoxConverter().ConvertBox(dst, src, pixel::FilterSelNone), S_OK);

  TestSurface copy(GetParam(), w + 1, h);
  pixel::PixelBox from = surface.Work(0, 0, w, h), to = copy.Whole();
  to.right = w;
  from.extentRight = from.extentBottom = from.extentBack = 0;
  ASSERT_EQ(pixel::BoxConverter().ConvertBox(to, from, pixel::FilterSelNone), S_OK);

  pixel::PixelBox out = src;
  out.bits = back.data();
  pixel::PixelBox yuv = copy.Work(0, 0, w, h);
  yuv.extentRight = yuv.extentBottom = yuv.extentBack = 0;
  ASSERT_EQ(pixel::BoxConverter().ConvertBox(out, yuv, pixel::FilterSelNone), S_OK);
  for (std::uint32_t i = 0; i < w * h; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int want = (argb[i] >> (8 * c)) & 255, got = (back[i] >> (8 * c)) & 255;
      EXPECT_LE(std::abs(want - got), 2) << i;
    }
    EXPECT_EQ(back[i] >> 24, 255u);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, YuvFormats, testing::Values(D3DFMT_YUY2, D3DFMT_UYVY),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                           return info.param == D3DFMT_YUY2 ? std::string("YUY2") : std::string("UYVY");
                         });

}  // namespace
