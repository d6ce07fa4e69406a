// Conversion paths in bands of rows on several threads give the bytes of one band on one thread.
#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <set>
#include <vector>

#include "api/d3d8.h"
#include "base/worker_pool.h"
#include "pixel/box_converter.h"
#include "pixel/format_table.h"
#include "tests/support/test_surface.h"

namespace {

struct BandCase {
  const char* name;
  std::uint32_t srcFormat, srcWidth, srcHeight;
  std::uint32_t dstFormat, dstWidth, dstHeight;
  pixel::FilterMode filter;
  std::uint32_t dstTop;  // first destination row of the box
};

// Runs one case through ConvertBox with the worker limit set to threads and returns every
// destination byte, including the rows above the box, so stray writes outside the box also break
// the comparison. The fixed seeds 1 and 2 give each call the same starting bytes.
std::vector<std::uint8_t> Convert(const BandCase& c, unsigned threads) {
  base::SetWorkerLimit(threads);
  TestSurface src(c.srcFormat, c.srcWidth, c.srcHeight);
  src.Randomize(1);
  // The surface gets dstTop extra rows so that the box, which runs from row dstTop to the
  // surface's last row, still has dstHeight rows; the rows above the box keep their seed-2 bytes.
  TestSurface dst(c.dstFormat, c.dstWidth, c.dstHeight + c.dstTop);
  dst.Randomize(2);
  PALETTEENTRY palette[256];
  // Fills a fixed palette from the index, with BYTE() keeping the low eight bits: for i = 10, 10 *
  // 37 = 370 becomes 114. The entries matter for the P8 destination case.
  for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i * 37), BYTE(i * 11), BYTE(255 - i), BYTE(i)};
  pixel::PixelBox d = dst.Work(0, c.dstTop, dst.width, dst.height);
  d.palette = palette;
  pixel::PixelBox s = src.Whole();
  s.palette = palette;
  // EXPECT_EQ is used here because ASSERT_* cannot return from a function that returns a value.
  EXPECT_EQ(pixel::BoxConverter().ConvertBox(d, s, c.filter), S_OK);
  // Sets the limit back to 0, so the next case starts from the same limit.
  base::SetWorkerLimit(0);
  return dst.bytes;
}

class BandsEqualOneBand : public ::testing::TestWithParam<BandCase> {};

// The one-thread result is the reference. Six and two threads must then reproduce it byte for
// byte.
TEST_P(BandsEqualOneBand, ByteForByte) {
  const BandCase& c = GetParam();
  const std::vector<std::uint8_t> one = Convert(c, 1);
  // Because == sits inside EXPECT_TRUE, a failure reports only the message and not both byte
  // vectors.
  EXPECT_TRUE(Convert(c, 6) == one) << "six threads";
  EXPECT_TRUE(Convert(c, 2) == one) << "two threads";
}

constexpr pixel::FilterMode kNone = pixel::FilterSelNone, kPoint = pixel::FilterSelPoint,
                            kLinear = pixel::FilterSelLinear, kBox = pixel::FilterSelBox, kDither = pixel::FilterDither;

// Each case's name becomes its test name. In the DXT5 case dstTop is 2, so the box starts inside a
// four-row block, and the surface has 478 + 2 = 480 rows.
INSTANTIATE_TEST_SUITE_P(
    Paths, BandsEqualOneBand,
    ::testing::Values(
        BandCase{"FusedRows", D3DFMT_X8R8G8B8, 640, 480, D3DFMT_R5G6B5, 640, 480, kNone | kDither, 0},
        BandCase{"RowsIntoDxt1", D3DFMT_A8R8G8B8, 640, 480, D3DFMT_DXT1, 640, 480, kNone, 0},
        BandCase{"RowsIntoDxt5BelowABlockEdge", D3DFMT_A8R8G8B8, 640, 478, D3DFMT_DXT5, 640, 478, kNone, 2},
        BandCase{"RowsIntoPalette", D3DFMT_A8R8G8B8, 400, 400, D3DFMT_P8, 400, 400, kNone, 0},
        BandCase{"RowsIntoPairs", D3DFMT_A8R8G8B8, 640, 480, D3DFMT_YUY2, 640, 480, kNone | kDither, 0},
        BandCase{"RowsFromDxt3", D3DFMT_DXT3, 640, 480, D3DFMT_A8R8G8B8, 640, 480, kNone, 0},
        BandCase{"PointDown", D3DFMT_A8R8G8B8, 1000, 700, D3DFMT_A8R8G8B8, 700, 500, kPoint, 0},
        BandCase{"PointUpConverting", D3DFMT_R5G6B5, 300, 200, D3DFMT_X8R8G8B8, 800, 600, kPoint | kDither, 0},
        BandCase{"IntegerBox", D3DFMT_A8R8G8B8, 1024, 600, D3DFMT_A8R8G8B8, 512, 300, kBox, 0},
        BandCase{"FloatBox", D3DFMT_A8R8G8B8, 1024, 600, D3DFMT_R5G6B5, 512, 300, kBox | kDither, 0},
        BandCase{"DxtMipOfDxt", D3DFMT_DXT1, 1024, 1024, D3DFMT_DXT1, 512, 512, kBox, 0},
        BandCase{"LinearDown", D3DFMT_X8R8G8B8, 1100, 900, D3DFMT_X8R8G8B8, 700, 500, kLinear, 0},
        BandCase{"LinearUpClamped", D3DFMT_A8R8G8B8, 200, 150, D3DFMT_A4R4G4B4, 700, 500,
                 kLinear | pixel::FilterClampU | pixel::FilterClampV, 0}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

// Records the rows each band was given.
class RecordingBand final : public pixel::RowBand {
 public:
  // Holds references to the test's mutex and vector, so every band must be destroyed before they
  // are.
  RecordingBand(std::mutex& mutex, std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges)
      : mutex_(mutex), ranges_(ranges) {}
  // Worker threads may call this at the same time, so each half-open range [first, end) is
  // appended under the mutex.
  void Rows(std::uint32_t first, std::uint32_t end) override {
    std::lock_guard lock(mutex_);
    ranges_.emplace_back(first, end);
  }

 private:
  std::mutex& mutex_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges_;
};

// height is the whole destination surface and top is the box's first row, so the box has height -
// top rows.
struct CutCase {
  const char* name;
  std::uint32_t format, width, height, top;
  unsigned threads;
  std::size_t bands;  // expected number of bands
};

class BandCuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(BandCuts, CoverEveryRowOnceAndDxtBandsStartOnBlockRows) {
  const CutCase& c = GetParam();
  // The source has exactly the box's row count, so no rows are scaled.
  TestSurface src(D3DFMT_A8R8G8B8, c.width, c.height - c.top);
  src.Randomize(3);
  TestSurface dst(c.format, c.width, c.height);
  dst.Randomize(4);
  pixel::BoxConverter converter;
  // The boxes and codecs are set directly instead of through ConvertBox, so RunInBands can be
  // driven with a factory that records rows.
  converter.srcBox = src.Whole();
  converter.dstBox = dst.Work(0, c.top, dst.width, dst.height);
  converter.srcCodec = pixel::CreatePixelCodec(*converter.srcBox);
  converter.dstCodec = pixel::CreatePixelCodec(*converter.dstBox);
  std::mutex mutex;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  base::SetWorkerLimit(c.threads);
  ASSERT_EQ(converter.RunInBands(
                [&](pixel::PixelCodec&, pixel::PixelCodec&) { return std::make_unique<RecordingBand>(mutex, ranges); },
                E_OUTOFMEMORY),
            S_OK);
  base::SetWorkerLimit(0);
  // Threads finish in any order. Sorting the pairs by first puts the bands in row order.
  std::sort(ranges.begin(), ranges.end());
  EXPECT_EQ(ranges.size(), c.bands);
  std::uint32_t next = 0;
  for (const auto& [first, end] : ranges) {
    EXPECT_EQ(first, next) << "bands meet without gap or overlap";
    EXPECT_LT(first, end);
    // The ranges count rows from the box top. The first band starts at the box top, which may sit
    // mid-block, so it is exempt.
    if (pixel::IsBlockCompressed(c.format) && first > 0) {
      // c.top + first gives the surface row: with top 6 and a band starting at 2, that is row 8, a
      // block row.
      EXPECT_EQ((c.top + first) % 4, 0u) << "a band of a DXT surface starts on a block row";
    }
    next = end;
  }
  // The last band must end at the box's row count, for example 1022 - 6 = 1016.
  EXPECT_EQ(next, c.height - c.top);
}

INSTANTIATE_TEST_SUITE_P(Boxes, BandCuts,
                         ::testing::Values(CutCase{"OneThreadOneBand", D3DFMT_A8R8G8B8, 1024, 1024, 0, 1, 1},
                                           CutCase{"TooSmallToSplit", D3DFMT_A8R8G8B8, 256, 255, 0, 8, 1},
                                           CutCase{"FourBandsPerThread", D3DFMT_X8R8G8B8, 1024, 1000, 0, 3, 12},
                                           CutCase{"FewerBandsThanThreadsOnSmallLevels", D3DFMT_R5G6B5, 512, 256, 0, 8,
                                                   2},
                                           CutCase{"BandsKeepTheirLeastSize", D3DFMT_A8R8G8B8, 1024, 1000, 0, 8, 15},
                                           CutCase{"DxtBoxBelowABlockEdge", D3DFMT_DXT1, 1024, 1022, 6, 5, 15}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace
