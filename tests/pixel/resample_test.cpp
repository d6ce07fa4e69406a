/*
 * Checks the resampling methods of pixel::BoxConverter against hand-worked pixels: the none and
 * point copies, box halving by an integer route (HalveRaw) and a float route (HalveFloat2D),
 * linear filtering in 2D and 3D, and the tap tables behind that filtering. Each test fills
 * TestSurface images and builds a converter over a destination, a source and filter flags with
 * MakeConverter. It then calls one resample method and reads the destination back. Methods are
 * also called with the wrong filter, size or dimensionality, where the tests expect E_FAIL or
 * E_NOTIMPL. The helpers build one-row A8 sources, read back rows and find which pixel bits an
 * all-ones colour sets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "pixel/linear_taps.h"
#include "tests/pixel/pixel_test_support.h"

namespace {

// One A8 row: alpha bytes as given (colour decodes as 1).
TestSurface AlphaRow(std::vector<std::uint8_t> values) {
  TestSurface img(D3DFMT_A8, std::uint32_t(values.size()), 1);
  for (std::uint32_t x = 0; x < values.size(); ++x) img.Set(x, 0, values[x]);
  return img;
}

// Bits of the pixel that belong to no channel (X bits), from a value with every field at 1.0.
std::uint32_t FieldBits(std::uint32_t format) {
  // The codec encodes a colour with every channel at 1.0 into the single pixel, so the returned
  // value has each channel field's bits set; callers take its complement to reach the bits no
  // field covers.
  TestSurface img(format, 1, 1);
  auto codec = pixel::CreatePixelCodec(img.Whole());
  const pixel::ColorValue ones{1, 1, 1, 1};
  codec->EncodeRow(0, 0, &ones);
  return img.Get(0, 0);
}

// Reads every column of row y in slice z in x order, so whole rows can be compared as vectors.
std::vector<std::uint32_t> RowOf(TestSurface& img, std::uint32_t y = 0, std::uint32_t z = 0) {
  std::vector<std::uint32_t> v;
  for (std::uint32_t x = 0; x < img.width; ++x) v.push_back(img.Get(x, y, z));
  return v;
}

}  // namespace

// ---- none and point ------------------------------------------------------------------------------

TEST(ResampleNone, CopiesTheOverlapAndBlacksOutTheRest) {
  // The destination is wider (6 against 4) but shorter (2 against 4) and has a second slice, so
  // the overlap is the 4 x 2 corner of slice 0; each source pixel encodes its own x and y, which
  // exposes a misplaced copy.
  TestSurface src(21, 4, 4), dst(21, 6, 2, 2);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) src.Set(x, y, 0xFF000000u | (y << 8) | x);
  // Filling with 0x77 makes any pixel left unwritten fail the zero check outside the overlap.
  std::fill(dst.bytes.begin(), dst.bytes.end(), 0x77);
  pixel::BoxConverter c = MakeConverter(dst, src, pixel::FilterSelNone);
  ASSERT_EQ(c.ResampleNone(), S_OK);
  for (std::uint32_t z = 0; z < 2; ++z)
    for (std::uint32_t y = 0; y < 2; ++y)
      for (std::uint32_t x = 0; x < 6; ++x)
        EXPECT_EQ(dst.Get(x, y, z), z == 0 && x < 4 ? src.Get(x, y) : 0u) << x << "," << y << "," << z;

  TestSurface one(21, 1, 1);
  pixel::BoxConverter small = MakeConverter(one, src, pixel::FilterSelNone);
  ASSERT_EQ(small.ResampleNone(), S_OK);
  EXPECT_EQ(one.Get(0, 0), src.Get(0, 0));
  // ResampleNone answers E_FAIL for a converter whose filter is point, even at sizes it otherwise
  // handles.
  EXPECT_EQ(MakeConverter(one, src, pixel::FilterSelPoint).ResampleNone(), E_FAIL);
}

// columns lists, for each destination column, the source column expected to be read.
struct PointCase {
  std::uint32_t srcWidth, dstWidth;
  std::vector<std::uint32_t> columns;
};

class ResamplePointColumns : public ::testing::TestWithParam<PointCase> {};

TEST_P(ResamplePointColumns, TakeTheSourceColumnOfTheFixedPointPosition) {
  const PointCase& p = GetParam();
  // Row 0 holds each column's index (mod 256) and row 1 its inverse, so a read value identifies
  // both the source column and the source row.
  TestSurface src(D3DFMT_L8, p.srcWidth, 2), dst(D3DFMT_L8, p.dstWidth, 3);
  for (std::uint32_t x = 0; x < p.srcWidth; ++x) {
    src.Set(x, 0, x & 0xFF);
    src.Set(x, 1, 0xFF - (x & 0xFF));
  }
  pixel::BoxConverter c = MakeConverter(dst, src, pixel::FilterSelPoint);
  ASSERT_EQ(c.ResamplePoint(), S_OK);
  for (std::uint32_t i = 0; i < p.columns.size(); ++i) {
    EXPECT_EQ(dst.Get(i, 0), p.columns[i] & 0xFF) << i;
    EXPECT_EQ(dst.Get(i, 1), 0u + (p.columns[i] & 0xFF)) << "2 -> 3 rows take rows 0, 0, 1";
    EXPECT_EQ(dst.Get(i, 2), 0xFF - (p.columns[i] & 0xFF)) << i;
  }
}

// The tables fit source column floor(i x srcWidth / dstWidth): 256 -> 100 gives 1 x 2.56 -> 2 and
// 3 x 2.56 = 7.68 -> 7, and 70000 -> 3 gives 2 x 23333.3 -> 46666; rows follow the same rule, 2 ->
// 3 giving 0, 0.67, 1.33 -> 0, 0, 1.
INSTANTIATE_TEST_SUITE_P(Examples, ResamplePointColumns,
                         ::testing::Values(PointCase{3, 4, {0, 0, 1, 2}}, PointCase{4, 3, {0, 1, 2}},
                                           PointCase{2, 5, {0, 0, 0, 1, 1}},
                                           PointCase{256, 100, {0, 2, 5, 7, 10, 12, 15, 17, 20, 23}},
                                           // Sizes past 65536 keep exact positions (a 32-bit step would overflow).
                                           PointCase{70000, 3, {0, 23333, 46666}}));

TEST(ResamplePoint, EmptyDestinationWritesNothingAndEmptySourceIsRefused) {
  TestSurface src(21, 4, 4), empty(21, 0, 3), dst(21, 2, 2);
  std::fill(dst.bytes.begin(), dst.bytes.end(), 0x5A);
  // A zero-width destination succeeds because nothing needs filling, while a zero-width source
  // fails for the point path and for both linear paths.
  EXPECT_EQ(MakeConverter(empty, src, pixel::FilterSelPoint).ResamplePoint(), S_OK);
  EXPECT_EQ(MakeConverter(dst, empty, pixel::FilterSelPoint).ResamplePoint(), E_FAIL);
  EXPECT_EQ(MakeConverter(dst, empty, pixel::FilterSelLinear).ResampleLinear2D(), E_FAIL);
  EXPECT_EQ(MakeConverter(dst, empty, pixel::FilterSelLinear).ResampleLinear3D(), E_FAIL);
  // None of the refused calls wrote into dst, which still holds its 0x5A fill.
  EXPECT_EQ(dst.Get(1, 1), 0x5A5A5A5Au);
  EXPECT_EQ(MakeConverter(dst, src, pixel::FilterSelNone).ResamplePoint(), E_FAIL);
}

// ---- box ---------------------------------------------------------------------------------------

TEST(ResampleBox2D, IntegerRouteRoundsExactHalvesUp) {
  TestSurface src(21, 256, 256), dst(21, 128, 128);
  // Blue of the first output gets 1, 2, 2, 2; green 0, 0, 1, 1; red 1, 1, 2, 2 (sum 6).
  src.Set(0, 0, 0xFF010001), src.Set(1, 0, 0xFF010002), src.Set(0, 1, 0xFF020102), src.Set(1, 1, 0xFF020102);
  // The red values average 1.5 everywhere else.
  for (std::uint32_t y = 0; y < 256; ++y)
    for (std::uint32_t x = (y < 2 ? 2 : 0); x < 256; ++x) src.Set(x, y, (((x ^ y) & 1) ? 0xFF010000u : 0xFF020000u));
  pixel::BoxConverter c = MakeConverter(dst, src, pixel::FilterSelBox);
  ASSERT_EQ(c.ResampleBox2D(), S_OK);
  // For the first block, red is 6 / 4 = 1.5 -> 2, green 2 / 4 = 0.5 -> 1 and blue 7 / 4 = 1.75 ->
  // 2, so both exact halves round up.
  EXPECT_EQ(dst.Get(0, 0), 0xFF020102u);
  // Each other block holds two reds of 1 and two of 2, so without dither each output rounds to red
  // 2 with alpha 0xFF.
  for (std::uint32_t x = 1; x < 128; ++x) EXPECT_EQ(dst.Get(x, 5) >> 16, 0xFF02u);

  // With dither the float route runs: 1.5 plus ordered offsets gives 1 or 2 by position.
  TestSurface dithered(21, 128, 128);
  // Adding FilterDither to the box selector sends the same halving through the float route.
  pixel::BoxConverter d = MakeConverter(dithered, src, pixel::FilterSelBox | pixel::FilterDither);
  ASSERT_EQ(d.ResampleBox2D(), S_OK);
  std::set<std::uint32_t> reds;
  for (std::uint32_t x = 1; x < 128; ++x) reds.insert((dithered.Get(x, 5) >> 16) & 0xFF);
  // Both 1 and 2 must appear among columns 1 to 127 of row 5.
  EXPECT_EQ(reds, (std::set<std::uint32_t>{1, 2}));
}

TEST(ResampleBox2D, KeyedOrConvertingRequestsTakeTheFloatRoute) {
  TestSurface src(21, 4, 2), keyedDst(21, 2, 1), xDst(22, 2, 1);
  src.Set(0, 0, 0xFFFFFFFF), src.Set(1, 0, 0xFFFFFFFF), src.Set(0, 1, 0xFFFFFFFF), src.Set(1, 1, 0xFF000000);
  for (std::uint32_t x = 2; x < 4; ++x) src.Set(x, 0, 0x80402010), src.Set(x, 1, 0x80402010);
  // The last argument is a colour key that source (1,1) matches, so the left block averages three
  // white pixels with transparent black: 3 x 255 / 4 = 191.25 -> 0xBF in every channel, alpha
  // included.
  pixel::BoxConverter keyed = MakeConverter(keyedDst, src, pixel::FilterSelBox, 0xFF000000);
  ASSERT_EQ(keyed.ResampleBox2D(), S_OK);
  EXPECT_EQ(keyedDst.Get(0, 0), 0xBFBFBFBFu);  // the keyed pixel averages in as transparent black: 0.75
  EXPECT_EQ(keyedDst.Get(1, 0), 0x80402010u);
  // The format 22 destination differs from the source format, which takes the float route; it
  // keeps the colour channels and stores 0 in the top byte.
  pixel::BoxConverter toX = MakeConverter(xDst, src, pixel::FilterSelBox);
  ASSERT_EQ(toX.ResampleBox2D(), S_OK);
  EXPECT_EQ(xDst.Get(0, 0), 0x00BFBFBFu);
  EXPECT_EQ(xDst.Get(1, 0), 0x00402010u);
}

// The 2 x 2 result is built from columns and rows 0 to 3 only; the white column 4 and row 4 would
// brighten an output if they were read.
TEST(ResampleBox2D, OddSizesIgnoreTheLastColumnAndRowByBothRoutes) {
  TestSurface src(21, 5, 5);
  for (std::uint32_t y = 0; y < 5; ++y)
    for (std::uint32_t x = 0; x < 5; ++x) src.Set(x, y, x == 4 || y == 4 ? 0xFFFFFFFFu : 0x10203040u);
  // The test expects the integer route and the dithered float route alike to leave this uniform
  // colour exact.
  for (pixel::FilterMode filter : {pixel::FilterSelBox, pixel::FilterSelBox | pixel::FilterDither}) {
    TestSurface dst(21, 2, 2);
    pixel::BoxConverter c = MakeConverter(dst, src, filter);
    ASSERT_EQ(c.ResampleBox2D(), S_OK);
    for (std::uint32_t y = 0; y < 2; ++y)
      for (std::uint32_t x = 0; x < 2; ++x) EXPECT_EQ(dst.Get(x, y), 0x10203040u) << filter;
  }
}

// A width of 1 stays 1 while the height halves, so output y averages rows 2y and 2y + 1: (20y +
// 20y + 10) / 2 = 20y + 5.
TEST(ResampleBox2D, OnePixelWideColumnsAverageVerticalPairs) {
  TestSurface src(D3DFMT_L8, 1, 8), dst(D3DFMT_L8, 1, 4);
  for (std::uint32_t y = 0; y < 8; ++y) src.Set(0, y, y * 10);
  pixel::BoxConverter c = MakeConverter(dst, src, pixel::FilterSelBox);
  ASSERT_EQ(c.ResampleBox2D(), S_OK);
  for (std::uint32_t y = 0; y < 4; ++y) EXPECT_EQ(dst.Get(0, y), 20 * y + 5);
}

// ResampleBox2D answers E_FAIL when the destination is not half the source (256 -> 100), for the
// format 60 pair and for a linear filter, while a 1 x 1 source gives a 1 x 1 result.
TEST(ResampleBox2D, AppliesOnlyToExactHalvesOfColourBoxes) {
  TestSurface big(21, 256, 256), hundred(21, 100, 100), bumpSrc(60, 4, 4), bumpDst(60, 2, 2);
  EXPECT_EQ(MakeConverter(hundred, big, pixel::FilterSelBox).ResampleBox2D(), E_FAIL);
  EXPECT_EQ(MakeConverter(bumpDst, bumpSrc, pixel::FilterSelBox).ResampleBox2D(), E_FAIL);
  TestSurface half(21, 128, 128);
  EXPECT_EQ(MakeConverter(half, big, pixel::FilterSelLinear).ResampleBox2D(), E_FAIL);
  TestSurface one(21, 1, 1), single(21, 1, 1);
  EXPECT_EQ(MakeConverter(one, single, pixel::FilterSelBox).ResampleBox2D(), S_OK);  // 1 stays 1
}

// onesAmongFour counts how many of the 2 x 2 source pixels set bit 15; alpha is the output bit
// expected.
struct AlphaBitCase {
  std::uint32_t onesAmongFour;
  std::uint32_t alpha;
};

class A1Halving : public ::testing::TestWithParam<AlphaBitCase> {};

TEST_P(A1Halving, AlphaBitNeedsTwoOfFour) {
  TestSurface src(25, 2, 2), dst(25, 1, 1);
  // Pixel i sits at x = i & 1, y = i >> 1, and the first onesAmongFour pixels carry only bit 15.
  for (std::uint32_t i = 0; i < 4; ++i) src.Set(i & 1, i >> 1, i < GetParam().onesAmongFour ? 0x8000u : 0u);
  pixel::BoxConverter c = MakeConverter(dst, src, pixel::FilterSelBox);
  ASSERT_EQ(c.HalveRaw(), S_OK);
  EXPECT_EQ(dst.Get(0, 0) >> 15, GetParam().alpha);
}

// Two of four is an exact half of the 1-bit field and gives 1, like the colour channels' halves-up
// rounding.
INSTANTIATE_TEST_SUITE_P(Cases, A1Halving,
                         ::testing::Values(AlphaBitCase{0, 0}, AlphaBitCase{1, 0}, AlphaBitCase{2, 1},
                                           AlphaBitCase{3, 1}, AlphaBitCase{4, 1}));

// Formats 20, 40 and 41 have no HalveRaw routine (E_NOTIMPL), yet ResampleBox2D still succeeds on
// them.
TEST(HalveRaw, FormatsWithoutARoutineFallBackToTheFloatRoute) {
  for (std::uint32_t format : {20u, 40u, 41u}) {
    TestSurface src(format, 4, 4), dst(format, 2, 2);
    EXPECT_EQ(MakeConverter(dst, src, pixel::FilterSelBox).HalveRaw(), E_NOTIMPL);
    EXPECT_EQ(MakeConverter(dst, src, pixel::FilterSelBox).ResampleBox2D(), S_OK);
  }
}

class HalveRawAgainstFloat : public ::testing::TestWithParam<std::uint32_t> {};

// The integer route equals the float route within one step per channel, writes X bits as 0 and
// reads nothing of an odd last column or row.
TEST_P(HalveRawAgainstFloat, AgreesWithinOneStep) {
  const std::uint32_t format = GetParam();
  const pixel::FormatDesc& desc = pixel::LookupFormat(format);
  // 33 x 31 halves to 16 x 15, dropping the odd column 32 and row 30.
  TestSurface src(format, 33, 31), raw(format, 16, 15), viaFloat(format, 16, 15);
  // Seeding with the format makes each case's random bytes repeat from run to run.
  std::mt19937 rng(format);
  for (auto& b : src.bytes) b = std::uint8_t(rng());
  // Prefilling with 0xFF lets the bit check below catch any X bit the integer route leaves set.
  std::fill(raw.bytes.begin(), raw.bytes.end(), 0xFF);
  pixel::BoxConverter integer = MakeConverter(raw, src, pixel::FilterSelBox);
  ASSERT_EQ(integer.HalveRaw(), S_OK);
  pixel::BoxConverter floating = MakeConverter(viaFloat, src, pixel::FilterSelBox);
  ASSERT_EQ(floating.HalveFloat2D(), S_OK);

  auto a = pixel::CreatePixelCodec(raw.Whole()), b = pixel::CreatePixelCodec(viaFloat.Whole());
  std::vector<pixel::ColorValue> ra(16), rb(16);
  // One step is 1 / (2^bits - 1) of a channel, for example 1/31 for 5 bits; an absent channel gets
  // 0, so both routes must decode it to the same value, and the 1.0001 factor absorbs float error.
  const float steps[4] = {desc.redBits ? 1.0f / float((1u << desc.redBits) - 1) : 0.0f,
                          desc.greenBits ? 1.0f / float((1u << desc.greenBits) - 1) : 0.0f,
                          desc.blueBits ? 1.0f / float((1u << desc.blueBits) - 1) : 0.0f,
                          desc.alphaBits ? 1.0f / float((1u << desc.alphaBits) - 1) : 0.0f};
  for (std::uint32_t y = 0; y < 15; ++y) {
    a->DecodeRow(y, 0, ra.data());
    b->DecodeRow(y, 0, rb.data());
    for (std::uint32_t x = 0; x < 16; ++x) {
      const float* pa = &ra[x].r;
      const float* pb = &rb[x].r;
      for (int k = 0; k < 4; ++k)
        EXPECT_LE(std::fabs(pa[k] - pb[k]), steps[k] * 1.0001f) << pixel::FormatName(format) << " " << x << "," << y;
      // A bit set in the integer result but neither in the float result nor in any field is an X
      // bit that was not written as 0.
      EXPECT_EQ(raw.Get(x, y) & ~viaFloat.Get(x, y) & ~FieldBits(format), 0u);
    }
  }
  // The odd column 32 and row 30 are never read: changing them changes nothing.
  TestSurface again(format, 16, 15);
  // Only column 32 and row 30 change, so the second halving must reproduce raw's bytes.
  for (std::uint32_t y = 0; y < 31; ++y) std::memset(src.At(32, y), 0x3C, src.BytesPerPixel());
  std::memset(src.At(0, 30), 0x3C, std::size_t(src.pitch));
  pixel::BoxConverter second = MakeConverter(again, src, pixel::FilterSelBox);
  ASSERT_EQ(second.HalveRaw(), S_OK);
  EXPECT_EQ(std::vector<std::uint8_t>(again.bytes.begin(), again.bytes.end() - 1),
            std::vector<std::uint8_t>(raw.bytes.begin(), raw.bytes.end() - 1));
}

// These formats have a HalveRaw routine; each case is named by FormatName.
INSTANTIATE_TEST_SUITE_P(EveryRoutine, HalveRawAgainstFloat,
                         ::testing::Values(21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 50, 51, 52),
                         [](const auto& info) { return std::string(pixel::FormatName(info.param)); });

TEST(ResampleBox3D, AveragesEightPixelsAndCollapsesSingleRowsAndColumns) {
  TestSurface src(D3DFMT_L8, 2, 2, 2), dst(D3DFMT_L8, 1, 1, 1);
  const std::uint32_t values[8] = {0, 8, 16, 24, 32, 40, 48, 60};
  // Value i sits at x = i & 1, y = (i >> 1) & 1 and slice i >> 2.
  for (std::uint32_t i = 0; i < 8; ++i) src.Set(i & 1, (i >> 1) & 1, values[i], i >> 2);
  pixel::BoxConverter c = MakeConverter(dst, src, pixel::FilterSelBox);
  EXPECT_EQ(c.ResampleBox2D(), E_FAIL);  // a volume is not for the 2D path
  ASSERT_EQ(c.ResampleBox3D(), S_OK);
  EXPECT_EQ(dst.Get(0, 0), 29u);  // 228 / 8 = 28.5, rounded up

  // A 1 x 1 x 2 volume keeps its width and height at 1 and averages only the two slices: (10 + 20)
  // / 2 = 15.
  TestSurface thin(D3DFMT_L8, 1, 1, 2), point(D3DFMT_L8, 1, 1, 1);
  thin.Set(0, 0, 10, 0);
  thin.Set(0, 0, 20, 1);
  pixel::BoxConverter t = MakeConverter(point, thin, pixel::FilterSelBox);
  ASSERT_EQ(t.ResampleBox3D(), S_OK);
  EXPECT_EQ(point.Get(0, 0), 15u);
}

// ---- linear ------------------------------------------------------------------------------------

struct TapCase {
  // src and dst are sizes along one axis, wrap chooses wrapping over clamping, and taps holds the
  // expected pair for each output.
  std::uint32_t src, dst;
  bool wrap;
  std::vector<pixel::LinearTap> taps;
};

class LinearTaps : public ::testing::TestWithParam<TapCase> {};

TEST_P(LinearTaps, MatchTheWorkedTables) {
  const TapCase& c = GetParam();
  // BuildLinearTaps takes the destination size first.
  auto taps = pixel::BuildLinearTaps(c.dst, c.src, c.wrap);
  ASSERT_NE(taps, nullptr);
  for (std::uint32_t n = 0; n < c.dst; ++n) {
    EXPECT_EQ(taps[n].firstIndex, c.taps[n].firstIndex) << n;
    EXPECT_EQ(taps[n].firstWeight, c.taps[n].firstWeight) << n;
    EXPECT_EQ(taps[n].secondIndex, c.taps[n].secondIndex) << n;
    EXPECT_EQ(taps[n].secondWeight, c.taps[n].secondWeight) << n;
  }
}

// The tables fit a source position p = n x src / dst - 0.5, with firstIndex = floor(p) and
// firstWeight = 1 - (p - floor(p)): 4 -> 2 at n = 0 gives p = -0.5, so index -1 wraps to 3 or
// clamps to 0 at weight 0.5; 2 -> 4 at n = 3 gives p = 1.0, whose zero-weight neighbour 2 wraps to
// 0 or clamps to 1.
INSTANTIATE_TEST_SUITE_P(
    Examples, LinearTaps,
    ::testing::Values(TapCase{4, 2, true, {{3, 0.5f, 0, 0.5f}, {1, 0.5f, 2, 0.5f}}},
                      TapCase{4, 2, false, {{0, 0.5f, 0, 0.5f}, {1, 0.5f, 2, 0.5f}}},
                      TapCase{2, 4, true, {{1, 0.5f, 0, 0.5f}, {0, 1, 1, 0}, {0, 0.5f, 1, 0.5f}, {1, 1, 0, 0}}},
                      TapCase{2, 4, false, {{0, 0.5f, 0, 0.5f}, {0, 1, 1, 0}, {0, 0.5f, 1, 0.5f}, {1, 1, 1, 0}}},
                      // Each operation is cut toward zero, which differs from nearest rounding here.
                      TapCase{3,
                              7,
                              false,
                              {{0, 0.5f, 0, 0.5f},
                               {0, 0.071428597f, 0, 0.928571403f},
                               {0, 0.642857194f, 1, 0.357142806f},
                               {0, 0.214285851f, 1, 0.785714149f},
                               {1, 0.785714388f, 2, 0.214285612f},
                               {1, 0.357143164f, 2, 0.642856836f},
                               {2, 0.928571701f, 2, 0.071428299f}}}));

// With wrapping, output 0 blends 120 and 0 at 0.5 each, giving 60; clamped, it blends 0 with
// itself, giving 0; output 1 blends 40 and 80 into 60 either way.
TEST(ResampleLinear, FourToTwoWrapsOrClampsAndTwoToFourEndsOnTheLastPixel) {
  TestSurface src = AlphaRow({0, 40, 80, 120});
  TestSurface wrapped(D3DFMT_A8, 2, 1), clamped(D3DFMT_A8, 2, 1);
  ASSERT_EQ(MakeConverter(wrapped, src, pixel::FilterSelLinear).ResampleLinear2D(), S_OK);
  ASSERT_EQ(MakeConverter(clamped, src, pixel::FilterSelLinear | pixel::FilterClampU).ResampleLinear2D(), S_OK);
  EXPECT_EQ(RowOf(wrapped), (std::vector<std::uint32_t>{60, 60}));
  EXPECT_EQ(RowOf(clamped), (std::vector<std::uint32_t>{0, 60}));

  TestSurface two = AlphaRow({10, 200});
  // In 2 -> 4, output 3 takes source 1 and output 1 takes source 0, each at weight 1, so both
  // clamp modes give 200 and 10.
  for (pixel::FilterMode clamp : {0u, pixel::FilterClampU}) {
    TestSurface four(D3DFMT_A8, 4, 1);
    ASSERT_EQ(MakeConverter(four, two, pixel::FilterSelLinear | clamp).ResampleLinear2D(), S_OK);
    EXPECT_EQ(four.Get(3, 0), 200u);
    EXPECT_EQ(four.Get(1, 0), 10u);
  }
}

// Slices 0, 40, 80 and 120 halve along z with the weights of the 4 -> 2 row; ResampleLinear2D
// refuses the volume, and FilterClampW clamps the slice axis.
TEST(ResampleLinear, VolumesFilterAcrossSlicesOnlyIn3D) {
  TestSurface src(D3DFMT_A8, 1, 1, 4), wrapped(D3DFMT_A8, 1, 1, 2), clamped(D3DFMT_A8, 1, 1, 2);
  const std::uint32_t values[4] = {0, 40, 80, 120};
  for (std::uint32_t z = 0; z < 4; ++z) src.Set(0, 0, values[z], z);
  EXPECT_EQ(MakeConverter(wrapped, src, pixel::FilterSelLinear).ResampleLinear2D(), E_FAIL);
  ASSERT_EQ(MakeConverter(wrapped, src, pixel::FilterSelLinear).ResampleLinear3D(), S_OK);
  ASSERT_EQ(MakeConverter(clamped, src, pixel::FilterSelLinear | pixel::FilterClampW).ResampleLinear3D(), S_OK);
  EXPECT_EQ(wrapped.Get(0, 0, 0), 60u);
  EXPECT_EQ(wrapped.Get(0, 0, 1), 60u);
  EXPECT_EQ(clamped.Get(0, 0, 0), 0u);
  EXPECT_EQ(clamped.Get(0, 0, 1), 60u);
}

// A source codec that counts the rows asked of it and notes any outside its box.
class CountingCodec final : public pixel::PixelCodec {
 public:
  explicit CountingCodec(const pixel::PixelBox& box) : PixelCodec(box, 32, pixel::CodecMode::kColor) {}
  void DecodeRow(std::uint32_t y, std::uint32_t z, pixel::ColorValue* out) override {
    ++decoded;
    // height and depth are the box extents inherited from PixelCodec, so any index past them is
    // counted as outside.
    if (y >= height || z >= depth) ++outside;
    PixelCodec::DecodeRow(y, z, out);
  }
  int decoded = 0;
  int outside = 0;
};

// name labels the gtest case, the src sizes say how much of the 4 x 4 x 2 image the box keeps, and
// volume selects ResampleLinear3D.
struct EmptyBoxCase {
  const char* name;
  std::uint32_t dstWidth, dstHeight, dstDepth;
  std::uint32_t srcWidth, srcHeight, srcDepth;
  bool volume;  // the 3D pass
  HRESULT expected;
};

class LinearEmptyBoxes : public testing::TestWithParam<EmptyBoxCase> {};

// An empty box on either side decides the result before any row is decoded: an empty source
// has no row 0 to read, and an empty destination needs none.
TEST_P(LinearEmptyBoxes, DecideBeforeAnyRowIsDecoded) {
  const EmptyBoxCase& c = GetParam();
  // The source box is the empty rectangle at the foot of a 4 x 4 x 2 image, or the whole image.
  TestSurface image(D3DFMT_A8R8G8B8, 4, 4, 2), dst(D3DFMT_A8R8G8B8, c.dstWidth, c.dstHeight, c.dstDepth);
  pixel::PixelBox box = image.Whole();
  // With the box's far edges at 4, 4 and 2, these starts leave srcWidth columns, srcHeight rows
  // and srcDepth slices; a size of 0 makes that side start where it ends.
  box.left = 4 - c.srcWidth;
  box.top = 4 - c.srcHeight;
  box.front = 2 - c.srcDepth;
  pixel::BoxConverter converter = MakeConverter(dst, image, pixel::FilterSelLinear);
  // The converter takes ownership of the codec, so the reference is kept to read its counters
  // afterwards.
  auto counting = std::make_unique<CountingCodec>(box);
  CountingCodec& source = *counting;
  converter.srcCodec = std::move(counting);
  EXPECT_EQ(c.volume ? converter.ResampleLinear3D() : converter.ResampleLinear2D(), c.expected);
  // Zero decodes show the result was decided from the sizes alone.
  EXPECT_EQ(source.decoded, 0);
  EXPECT_EQ(source.outside, 0);
}

// A zero destination size succeeds even from an empty source, while a non-empty destination from
// an empty source fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinearEmptyBoxes,
    testing::Values(EmptyBoxCase{"NoColumnsFromNoRows", 0, 2, 1, 4, 0, 1, false, S_OK},
                    EmptyBoxCase{"NoRowsFromAFullSource", 2, 0, 1, 4, 4, 1, false, S_OK},
                    EmptyBoxCase{"PixelsFromNoRows", 2, 2, 1, 4, 0, 1, false, E_FAIL},
                    EmptyBoxCase{"PixelsFromNoColumns", 2, 2, 1, 0, 4, 1, false, E_FAIL},
                    EmptyBoxCase{"VolumeOfNoColumnsFromNoRows", 0, 2, 2, 4, 0, 2, true, S_OK},
                    EmptyBoxCase{"VolumeFromNoSlices", 2, 2, 2, 4, 4, 0, true, E_FAIL},
                    EmptyBoxCase{"NoSlicesFromAFullVolume", 2, 2, 0, 4, 4, 2, true, S_OK}),
    [](const testing::TestParamInfo<EmptyBoxCase>& info) { return std::string(info.param.name); });

TEST(ResampleLinear, RowsReusedFromTheUpperSlotGiveTheSameImageAsFreshDecodes) {
  // 2 -> 7 rows revisits source rows in every pattern of the two slots; each output row must be
  // the blend its taps give, whatever slot the rows came from.
  TestSurface src(D3DFMT_L8, 3, 2), dst(D3DFMT_L8, 3, 7);
  for (std::uint32_t x = 0; x < 3; ++x) src.Set(x, 0, 0), src.Set(x, 1, 200);
  ASSERT_EQ(
      MakeConverter(dst, src, pixel::FilterSelLinear | pixel::FilterClampU | pixel::FilterClampV).ResampleLinear2D(),
      S_OK);
  // These 7-from-2 clamped taps give each row's expected blend of 0 and 200; the 0.51 tolerance
  // allows for rounding to the nearest stored byte.
  auto taps = pixel::BuildLinearTaps(7, 2, false);
  for (std::uint32_t y = 0; y < 7; ++y) {
    const float expected = taps[y].firstWeight * (taps[y].firstIndex ? 200.0f : 0.0f) +
                           taps[y].secondWeight * (taps[y].secondIndex ? 200.0f : 0.0f);
    EXPECT_NEAR(float(dst.Get(1, y)), expected, 0.51f) << y;
  }
}
