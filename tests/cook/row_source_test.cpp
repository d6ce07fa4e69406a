/*
 * Tests Rgba8Rows, which decodes rows of an 8-bit image on demand into a caller's RowCache. Rows
 * are fetched in an order that cycles through the cache, and each must match, bit for bit, the
 * same row of a whole-image decode, renormalised when normalMap is set. A RowCache shared by two
 * sources must never return one source's row for the other. Bad strides and widths throw.
 */
#include "cook/row_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "cook/cook_error.h"
#include "cook/normal_map.h"

namespace {

using cook::ColorSpace;

struct RowsCase {
  ColorSpace space;
  bool normalMap;
};

class Rgba8RowsDecode : public ::testing::TestWithParam<RowsCase> {};

// Rows fetched in an order that overflows the cache (forwards, backwards, strided, repeated) are
// each the row the whole-image decode gives, so a slot is never handed out holding another row.
TEST_P(Rgba8RowsDecode, EveryFetchIsTheWholeImageDecodeOfThatRow) {
  const auto [space, normalMap] = GetParam();
  const std::uint32_t w = 9, h = 40;
  // The stride is 3 bytes longer than a row, so each row's padding must be skipped.
  const std::size_t stride = w * 4 + 3;
  std::mt19937 rng(11);
  std::vector<std::uint8_t> bytes(stride * h);
  for (auto& b : bytes) b = std::uint8_t(rng());
  cook::Image whole = cook::ImageFromRgba8(bytes.data(), w, h, stride, space);
  // The whole-image reference is renormalised, so per-row decoding with normalMap must give
  // exactly the same floats.
  if (normalMap) cook::Renormalise(whole);
  const cook::Rgba8Rows rows(bytes.data(), w, h, stride, space, normalMap);
  ASSERT_EQ(rows.Width(), w);
  ASSERT_EQ(rows.Height(), h);
  cook::RowCache cache;
  std::vector<std::uint32_t> order;
  for (std::uint32_t y = 0; y < h; ++y) order.push_back(y);
  for (std::uint32_t y = h; y-- > 0;) order.push_back(y);
  // 7 and 40 share no factor, so 200 fetches at a stride of 7 visit every row five times in
  // scattered order.
  for (std::uint32_t y = 0; y < 200; ++y) order.push_back((y * 7) % h);
  for (std::uint32_t y : order)
    ASSERT_EQ(std::memcmp(rows.Row(y, cache), whole.Row(y), w * 4 * sizeof(float)), 0) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(Modes, Rgba8RowsDecode,
                         ::testing::Values(RowsCase{ColorSpace::kSrgb, false}, RowsCase{ColorSpace::kLinear, false},
                                           RowsCase{ColorSpace::kLinear, true}));

TEST(RowCache, KeepsTwoSourcesApart) {
  const std::uint8_t black[8] = {0, 0, 0, 0, 0, 0, 0, 0}, white[8] = {255, 255, 255, 255, 255, 255, 255, 255};
  // Both sources have the same size and are read at the same row, so only the source tells their
  // cache entries apart. Black decodes to 0 and white to 1.
  const cook::Rgba8Rows a(black, 1, 2, 4, ColorSpace::kSrgb, false), b(white, 1, 2, 4, ColorSpace::kSrgb, false);
  cook::RowCache cache;
  // Alternating between the sources over several rounds shows that the cache never hands back the
  // other source's row.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(a.Row(1, cache)[0], 0.0f);
    EXPECT_EQ(b.Row(1, cache)[0], 1.0f);
  }
}

TEST(Rgba8Rows, RefusesBadSizes) {
  const std::uint8_t bytes[16] = {};
  // A width of 4 needs a stride of at least 16, so 12 is refused, as is a width of 0.
  EXPECT_THROW(cook::Rgba8Rows(bytes, 4, 1, 12, ColorSpace::kSrgb, false), cook::CookError);
  EXPECT_THROW(cook::Rgba8Rows(bytes, 0, 1, 16, ColorSpace::kSrgb, false), cook::CookError);
}

}  // namespace
