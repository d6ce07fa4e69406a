// The tent filter: weight tables, the 2D and 3D paths on exact float rows, and the paths as the
// last resort of ConvertBox.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "api/d3d8.h"
#include "pixel/box_converter.h"
#include "pixel/tent_filter.h"

namespace {

using Entries = std::vector<std::pair<std::int32_t, float>>;

// Flattens the table into one list per source index, holding (destination index, weight) in the
// order Record yields them.
std::vector<Entries> Records(const pixel::TentTable& table) {
  std::vector<Entries> out;
  for (std::uint32_t i = 0; i < table.sourceSize; ++i) {
    out.emplace_back();
    for (const pixel::TentEntry& e : table.Record(i)) out.back().emplace_back(e.index, e.weight);
  }
  return out;
}

struct TableCase {
  std::uint32_t source, destination;
  bool wrap;
  std::vector<Entries> records;
};
class TentTableExamples : public testing::TestWithParam<TableCase> {};

// Counts must match exactly and weights within 1e-6. Entries are compared by position, so their
// order is part of the expectation.
TEST_P(TentTableExamples, MatchTheWorkedWeights) {
  const TableCase& k = GetParam();
  const std::unique_ptr<pixel::TentTable> table = pixel::BuildTentTable(k.source, k.destination, k.wrap);
  ASSERT_NE(table, nullptr);
  const std::vector<Entries> got = Records(*table);
  ASSERT_EQ(got.size(), k.records.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].size(), k.records[i].size()) << "source " << i;
    for (std::size_t n = 0; n < got[i].size(); ++n) {
      EXPECT_EQ(got[i][n].first, k.records[i][n].first) << "source " << i << " entry " << n;
      EXPECT_NEAR(got[i][n].second, k.records[i][n].second, 1e-6) << "source " << i << " entry " << n;
    }
  }
}

// In the 4 to 2 clamped case, destination 0 gathers 0.5 + 0.4375 + 0.0625 = 1 from sources 0 to 2.
// With wrapping, source 0 also sends 0.0625 to destination 1 across the edge, and that entry comes
// first. In the 2 to 4 case, destination 1 gets 0.75 + 0.25. A one-entry source fills both
// destinations with weight 1.
INSTANTIATE_TEST_SUITE_P(
    Worked, TentTableExamples,
    testing::Values(
        TableCase{4, 2, false, {{{0, 0.5f}}, {{0, 0.4375f}, {1, 0.0625f}}, {{0, 0.0625f}, {1, 0.4375f}}, {{1, 0.5f}}}},
        TableCase{4,
                  2,
                  true,
                  {{{1, 0.0625f}, {0, 0.4375f}},
                   {{0, 0.4375f}, {1, 0.0625f}},
                   {{0, 0.0625f}, {1, 0.4375f}},
                   {{1, 0.4375f}, {0, 0.0625f}}}},
        TableCase{2, 4, false, {{{0, 1.0f}, {1, 0.75f}, {2, 0.25f}}, {{1, 0.25f}, {2, 0.75f}, {3, 1.0f}}}},
        TableCase{1, 2, false, {{{0, 1.0f}, {1, 1.0f}}}}));

// Every destination index gathers weights summing to 1 (to single-precision error), and no entry
// is 1e-5 or less.
TEST(TentTable, WeightsIntoEachDestinationSumToOne) {
  // The sizes cover one-entry edges, equal sizes, shrinking and growing, and large sizes.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
      {5, 3}, {3, 5}, {1, 1}, {1, 7}, {7, 1}, {2, 2}, {13, 4}, {640, 512}, {480, 512}, {1000, 1333}, {2048, 700}};
  for (const auto& [s, d] : sizes) {
    for (bool wrap : {false, true}) {
      const std::unique_ptr<pixel::TentTable> table = pixel::BuildTentTable(s, d, wrap);
      ASSERT_NE(table, nullptr);
      // The sums are kept in double, so adding them up brings no error of its own.
      std::vector<double> sum(d, 0.0);
      for (std::uint32_t i = 0; i < s; ++i) {
        for (const pixel::TentEntry& e : table->Record(i)) {
          // Even with wrapping, every index must fall in [0, d).
          ASSERT_GE(e.index, 0);
          ASSERT_LT(e.index, std::int32_t(d));
          EXPECT_GT(e.weight, 1e-5f);
          sum[e.index] += e.weight;
        }
      }
      // Coordinates are single precision, so the error grows with the larger size.
      const double tolerance = 1e-5 + 2.5e-7 * double(s > d ? s : d);
      for (std::uint32_t j = 0; j < d; ++j)
        EXPECT_NEAR(sum[j], 1.0, tolerance) << s << "->" << d << " wrap " << wrap << " at " << j;
    }
  }
}

// Either size being zero gives no table.
TEST(TentTable, ZeroSizeHasNoTable) {
  EXPECT_EQ(pixel::BuildTentTable(0, 4, false), nullptr);
  EXPECT_EQ(pixel::BuildTentTable(4, 0, true), nullptr);
}

// A codec over exact float rows that counts the writes of every row.
class FloatCodec : public pixel::PixelCodec {
 public:
  // The base codec gets a box with only dimensions and no memory. The pixels live in the pixels
  // vector, and writes keeps one counter per (y, z) row.
  FloatCodec(std::uint32_t w, std::uint32_t h, std::uint32_t d, pixel::CodecMode mode = pixel::CodecMode::kColor)
      : pixel::PixelCodec(Box(w, h, d), 0, mode), pixels(std::size_t(w) * h * d), writes(std::size_t(h) * d, 0) {}
  void DecodeRow(std::uint32_t y, std::uint32_t z, pixel::ColorValue* out) override {
    for (std::uint32_t x = 0; x < width; ++x) out[x] = At(x, y, z);
  }
  // Each encode stores the row and counts it at z * height + y, so a row written twice shows as 2.
  void EncodeRow(std::uint32_t y, std::uint32_t z, const pixel::ColorValue* in) override {
    for (std::uint32_t x = 0; x < width; ++x) At(x, y, z) = in[x];
    ++writes[std::size_t(z) * height + y];
  }
  // Pixels are laid out with z outermost, then y, then x.
  pixel::ColorValue& At(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return pixels[(std::size_t(z) * height + y) * width + x];
  }
  std::vector<pixel::ColorValue> pixels;
  std::vector<int> writes;

 private:
  static pixel::PixelBox Box(std::uint32_t w, std::uint32_t h, std::uint32_t d) {
    return pixel::SurfaceBox(nullptr, D3DFMT_A8R8G8B8, 0, w, h, d);
  }
};

// The converter owns both codecs. src and dst are borrowed pointers that stay valid while the Pass
// lives, and also after it is moved, because a move transfers the unique_ptrs without moving the
// codec objects.
struct Pass {
  FloatCodec* src;
  FloatCodec* dst;
  pixel::BoxConverter converter;
  Pass(std::uint32_t sw, std::uint32_t sh, std::uint32_t sd, std::uint32_t dw, std::uint32_t dh, std::uint32_t dd,
       pixel::FilterMode mode) {
    converter.srcCodec = std::make_unique<FloatCodec>(sw, sh, sd);
    converter.dstCodec = std::make_unique<FloatCodec>(dw, dh, dd);
    converter.filter = mode;
    src = static_cast<FloatCodec*>(converter.srcCodec.get());
    dst = static_cast<FloatCodec*>(converter.dstCodec.get());
  }
};

// g is 1 - v. Since the weights sum to 1, each destination's g must be 1 - want, which checks a
// second channel with the same weights.
pixel::ColorValue Value(float v) { return pixel::ColorValue{v, 1.0f - v, v * 0.5f, 0.25f + v * 0.5f}; }

struct RowCase {
  std::uint32_t source, destination;
  pixel::FilterMode clamp;                  // FilterClampU, or 0 to wrap
  std::vector<std::vector<float>> weights;  // per destination: weight of each source
};
class TentRows : public testing::TestWithParam<RowCase> {};

// One row resampled along x, and the same along y: each destination is the weighted source sum.
TEST_P(TentRows, DestinationsAreTheWorkedSums) {
  const RowCase& k = GetParam();
  const float values[] = {0.1f, 0.7f, 0.3f, 0.9f};
  for (bool vertical : {false, true}) {
    // The vertical pass uses a one-pixel-wide column and turns the case's U clamp into the V
    // clamp.
    Pass p = vertical
                 ? Pass(1, k.source, 1, 1, k.destination, 1, pixel::FilterSelTent | (k.clamp ? pixel::FilterClampV : 0))
                 : Pass(k.source, 1, 1, k.destination, 1, 1, pixel::FilterSelTent | k.clamp);
    for (std::uint32_t i = 0; i < k.source; ++i)
      (vertical ? p.src->At(0, i, 0) : p.src->At(i, 0, 0)) = Value(values[i]);
    ASSERT_EQ(p.converter.ResampleTent2D(), S_OK);
    for (std::uint32_t j = 0; j < k.destination; ++j) {
      float want = 0.0f;
      // For example, in the 4 to 2 clamped case destination 0 is 0.5 * 0.1 + 0.4375 * 0.7 + 0.0625
      // * 0.3 = 0.375.
      for (std::uint32_t i = 0; i < k.source; ++i) want += k.weights[j][i] * values[i];
      const pixel::ColorValue got = vertical ? p.dst->At(0, j, 0) : p.dst->At(j, 0, 0);
      EXPECT_NEAR(got.r, want, 1e-6) << "destination " << j << (vertical ? " (y)" : " (x)");
      EXPECT_NEAR(got.g, 1.0f - want, 1e-6) << "destination " << j;
    }
  }
}

// These rows are the table records transposed. In the wrapping 2 to 4 case, destination 0 takes
// 0.25 from source 1 across the edge, while the clamped case takes all of it from source 0.
INSTANTIATE_TEST_SUITE_P(
    Worked, TentRows,
    testing::Values(RowCase{4, 2, pixel::FilterClampU, {{0.5f, 0.4375f, 0.0625f, 0}, {0, 0.0625f, 0.4375f, 0.5f}}},
                    RowCase{4, 2, 0, {{0.4375f, 0.4375f, 0.0625f, 0.0625f}, {0.0625f, 0.0625f, 0.4375f, 0.4375f}}},
                    RowCase{2, 4, pixel::FilterClampU, {{1, 0}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0, 1}}},
                    RowCase{2, 4, 0, {{0.75f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.25f, 0.75f}}},
                    RowCase{1, 2, pixel::FilterClampU, {{1}, {1}}}));

// A uniform image stays uniform at any size, wrapping or clamping, and every destination row
// is written exactly once (late entries never rewrite a finished row).
TEST(TentResample, UniformStaysUniformAndRowsAreWrittenOnce) {
  // Each entry is source width and height, then destination width and height.
  const std::uint32_t sizes[][4] = {{7, 5, 3, 11}, {16, 16, 5, 5},  {3, 3, 8, 8},
                                    {1, 9, 4, 2},  {40, 2, 17, 39}, {5, 3, 3, 5}};
  const pixel::ColorValue grey{0.3f, 0.6f, 0.9f, 0.5f};
  for (const auto& s : sizes) {
    // Both axes either wrap or clamp.
    for (pixel::FilterMode clamp : {pixel::FilterMode(0), pixel::FilterClampU | pixel::FilterClampV}) {
      Pass p(s[0], s[1], 1, s[2], s[3], 1, pixel::FilterSelTent | clamp);
      for (pixel::ColorValue& c : p.src->pixels) c = grey;
      ASSERT_EQ(p.converter.ResampleTent2D(), S_OK);
      for (const pixel::ColorValue& c : p.dst->pixels) {
        EXPECT_NEAR(c.r, grey.r, 2e-6);
        EXPECT_NEAR(c.g, grey.g, 2e-6);
        EXPECT_NEAR(c.b, grey.b, 3e-6);
        EXPECT_NEAR(c.a, grey.a, 2e-6);
      }
      for (int w : p.dst->writes) EXPECT_EQ(w, 1) << s[0] << "x" << s[1] << "->" << s[2] << "x" << s[3];
    }
  }
}

// Large sizes complete some rows a rounding step early; their late entries are ignored rather
// than rewriting the row from a tiny partial sum.
TEST(TentResample, RowsOfEverySizePairAreWrittenOnce) {
  // The four large pairs plus every pair from 1 to 24 in each direction, 576 in all.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes = {{1000, 1333}, {2048, 700}, {700, 2048}, {4096, 3}};
  for (std::uint32_t sh = 1; sh <= 24; ++sh)
    for (std::uint32_t dh = 1; dh <= 24; ++dh) sizes.emplace_back(sh, dh);
  for (const auto& [sh, dh] : sizes) {
    for (pixel::FilterMode clamp : {pixel::FilterMode(0), pixel::FilterClampV}) {
      // A one-pixel-wide column makes only the y table matter.
      Pass p(1, sh, 1, 1, dh, 1, pixel::FilterSelTent | clamp);
      for (pixel::ColorValue& c : p.src->pixels) c = pixel::ColorValue{0.5f, 0.5f, 0.5f, 1.0f};
      ASSERT_EQ(p.converter.ResampleTent2D(), S_OK);
      // ASSERT ends the test at the first failure instead of reporting every one of the many
      // pairs.
      for (int w : p.dst->writes) ASSERT_EQ(w, 1) << sh << "->" << dh << " clamp " << clamp;
      for (const pixel::ColorValue& c : p.dst->pixels) ASSERT_NEAR(c.r, 0.5f, 1e-3) << sh << "->" << dh;
    }
  }
}

// A 2x2x4 volume goes to 2x2x2 with all axes clamped. Each slice is uniform, so only filtering
// along z changes the values.
TEST(TentResample, VolumesFilterAcrossSlices) {
  Pass p(2, 2, 4, 2, 2, 2, pixel::FilterSelTent | pixel::FilterClampU | pixel::FilterClampV | pixel::FilterClampW);
  const float slices[] = {0.1f, 0.7f, 0.3f, 0.9f};
  for (std::uint32_t z = 0; z < 4; ++z)
    for (std::uint32_t y = 0; y < 2; ++y)
      for (std::uint32_t x = 0; x < 2; ++x) p.src->At(x, y, z) = Value(slices[z]);
  // A depth above 1 makes the 2D path fail, leaving the volume to ResampleTent3D.
  ASSERT_EQ(p.converter.ResampleTent2D(), E_FAIL) << "volumes are not for the 2D path";
  ASSERT_EQ(p.converter.ResampleTent3D(), S_OK);
  // These are the 4 to 2 clamped weights applied along z: slice 0 is 0.375 and slice 1 is 0.04375
  // + 0.13125 + 0.45 = 0.625.
  const float want[2] = {0.5f * 0.1f + 0.4375f * 0.7f + 0.0625f * 0.3f, 0.0625f * 0.7f + 0.4375f * 0.3f + 0.5f * 0.9f};
  for (std::uint32_t z = 0; z < 2; ++z)
    for (std::uint32_t y = 0; y < 2; ++y)
      for (std::uint32_t x = 0; x < 2; ++x) EXPECT_NEAR(p.dst->At(x, y, z).r, want[z], 1e-6) << x << y << z;
  // The two slices of two rows each give four rows, and each must be written once.
  for (int w : p.dst->writes) EXPECT_EQ(w, 1);
}

// The 3D path on a one-slice box gives the 2D path's result bit for bit (wz is exactly 1).
TEST(TentResample, VolumePathOnOneSliceMatchesThe2DPath) {
  for (pixel::FilterMode clamp :
       {pixel::FilterMode(0), pixel::FilterClampU | pixel::FilterClampV | pixel::FilterClampW}) {
    Pass a(9, 7, 1, 4, 11, 1, pixel::FilterSelTent | clamp), b(9, 7, 1, 4, 11, 1, pixel::FilterSelTent | clamp);
    for (std::size_t i = 0; i < a.src->pixels.size(); ++i)
      a.src->pixels[i] = b.src->pixels[i] = Value(float(i % 13) / 13.0f);
    ASSERT_EQ(a.converter.ResampleTent2D(), S_OK);
    ASSERT_EQ(b.converter.ResampleTent3D(), S_OK);
    EXPECT_EQ(
        0, std::memcmp(a.dst->pixels.data(), b.dst->pixels.data(), a.dst->pixels.size() * sizeof(pixel::ColorValue)));
  }
}

// Signed codecs make both paths fail, and so does a zero width on either side.
TEST(TentResample, RefusesSignedDataAndEmptyBoxes) {
  pixel::BoxConverter c;
  c.srcCodec = std::make_unique<FloatCodec>(4, 4, 1, pixel::CodecMode::kSigned);
  c.dstCodec = std::make_unique<FloatCodec>(2, 2, 1, pixel::CodecMode::kSigned);
  EXPECT_EQ(c.ResampleTent2D(), E_FAIL);
  EXPECT_EQ(c.ResampleTent3D(), E_FAIL);
  // Width 0 on the source, then on the destination.
  for (const auto& [src, dst] : {std::pair{0u, 4u}, std::pair{4u, 0u}}) {
    Pass p(src, 4, 1, dst, 4, 1, pixel::FilterSelTent);
    EXPECT_EQ(p.converter.ResampleTent2D(), E_FAIL);
    EXPECT_EQ(p.converter.ResampleTent3D(), E_FAIL);
  }
}

// A8R8G8B8 memory for ConvertBox.
struct ArgbBuffer {
  std::uint32_t width, height;
  std::vector<std::uint32_t> pixels;
  ArgbBuffer(std::uint32_t w, std::uint32_t h) : width(w), height(h), pixels(std::size_t(w) * h, 0) {}
  // The pitch is width * 4 bytes, one 32-bit word per pixel.
  pixel::PixelBox Box() { return pixel::SurfaceBox(pixels.data(), D3DFMT_A8R8G8B8, width * 4, width, height); }
};

// 64-bit FNV-1a over the pixel bytes.
std::uint64_t Fnv1a(const std::vector<std::uint32_t>& words) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint32_t w : words)
    for (int b = 0; b < 4; ++b) h = (h ^ ((w >> (8 * b)) & 255)) * 1099511628211ull;
  return h;
}

// Requests no earlier path serves end in the tent paths: a box request that is not an exact
// halving, and the tent selector itself, give the same pixels.
TEST(TentResample, ServesBoxRequestsThatAreNotHalvings) {
  // 256 to 100 is not a halving, since half of 256 is 128. Alpha is forced opaque.
  ArgbBuffer source(256, 256);
  for (std::uint32_t i = 0; i < source.pixels.size(); ++i) source.pixels[i] = 0xFF000000u | (i * 2654435761u >> 8);
  ArgbBuffer viaBox(100, 100), viaTent(100, 100);
  pixel::PixelBox dst = viaBox.Box();
  // Each conversion uses a fresh BoxConverter, so nothing left from the first run can affect the
  // second.
  ASSERT_EQ(pixel::BoxConverter().ConvertBox(dst, source.Box(), pixel::FilterSelBox), S_OK);
  dst = viaTent.Box();
  ASSERT_EQ(pixel::BoxConverter().ConvertBox(dst, source.Box(), pixel::FilterSelTent), S_OK);
  EXPECT_EQ(viaBox.pixels, viaTent.pixels);
}

// Golden hash of a deterministic resize through ConvertBox with the default tent and dither.
TEST(TentResample, GoldenHashOfADitheredResize) {
  // The resize shrinks along x (37 to 16) and grows along y (21 to 50).
  ArgbBuffer source(37, 21), out(16, 50);
  for (std::uint32_t y = 0; y < 21; ++y)
    for (std::uint32_t x = 0; x < 37; ++x)
      source.pixels[y * 37 + x] = (200 + x) << 24 | (x * 7) << 16 | (y * 12) << 8 | ((x * y) & 255);
  pixel::PixelBox dst = out.Box();
  ASSERT_EQ(pixel::BoxConverter().ConvertBox(dst, source.Box(), pixel::FilterSelTent | pixel::FilterDither), S_OK);
  // Any change in the weights, rounding or dither changes this hash.
  EXPECT_EQ(Fnv1a(out.pixels), 1611680978322996731ull);
}

}  // namespace
