// The compile-time single-colour tables against a plain search over every endpoint pair.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "bcn/palette.h"
#include "bcn/single_color_tables.h"

namespace {

using Table = bcn::SingleColorMatch[256];

// Reference: every (e0, e1) for every value, kept when its error is smaller, or equal with the
// endpoints closer together; the first such pair in (e0, e1) order wins.
void ReferenceTable(int bits, int (*expand)(int), int (*blend)(int, int), bcn::SingleColorMatch (&table)[256]) {
  // For each value v, every endpoint pair of the given bit depth is tried after expansion to 8
  // bits.
  for (int v = 0; v < 256; ++v) {
    // 256 lies above any reachable error or spread, both of which are at most 255, so the first
    // pair tried always sets the entry.
    int bestError = 256, bestSpread = 256;
    for (int e0 = 0; e0 < (1 << bits); ++e0) {
      for (int e1 = 0; e1 < (1 << bits); ++e1) {
        const int a = expand(e0), b = expand(e1);
        const int error = std::abs(blend(a, b) - v), spread = std::abs(a - b);
        // The comparisons are strict, so on a full tie the pair found earlier in (e0, e1) order is
        // kept. The table must agree with that order as well, not only with the error.
        if (error < bestError || (error == bestError && spread < bestSpread)) {
          bestError = error, bestSpread = spread;
          table[v] = {static_cast<std::uint8_t>(e0), static_cast<std::uint8_t>(e1), static_cast<std::uint8_t>(error)};
        }
      }
    }
  }
}

struct TableCase {
  const char* name;
  int bits;
  int (*expand)(int);
  int (*blend)(int, int);
  const Table& (*pick)(const bcn::SingleColorTables&);
};

class SingleColorTables : public testing::TestWithParam<TableCase> {};

TEST_P(SingleColorTables, EqualThePlainSearchForEveryValue) {
  const TableCase& c = GetParam();
  // Zeroed, although ReferenceTable fills all 256 entries because its sentinel guarantees a first
  // match.
  bcn::SingleColorMatch expected[256] = {};
  ReferenceTable(c.bits, c.expand, c.blend, expected);
  // pick selects which of the four tables inside the single SingleColor() object this case checks.
  const Table& actual = c.pick(bcn::SingleColor());
  for (int v = 0; v < 256; ++v) {
    // Attaches the value to every failing expectation, so a mismatch points to the exact table
    // row.
    SCOPED_TRACE("value " + std::to_string(v));
    EXPECT_EQ(actual[v].e0, expected[v].e0);
    EXPECT_EQ(actual[v].e1, expected[v].e1);
    EXPECT_EQ(actual[v].error, expected[v].error);
  }
}

// Covers both bit depths, 5 and 6, each with the Third and the Half blend, and names each case
// after its table.
INSTANTIATE_TEST_SUITE_P(
    Tables, SingleColorTables,
    testing::Values(TableCase{"third5", 5, bcn::Expand5, bcn::Third,
                              [](const bcn::SingleColorTables& t) -> const Table& { return t.third5; }},
                    TableCase{"third6", 6, bcn::Expand6, bcn::Third,
                              [](const bcn::SingleColorTables& t) -> const Table& { return t.third6; }},
                    TableCase{"half5", 5, bcn::Expand5, bcn::Half,
                              [](const bcn::SingleColorTables& t) -> const Table& { return t.half5; }},
                    TableCase{"half6", 6, bcn::Expand6, bcn::Half,
                              [](const bcn::SingleColorTables& t) -> const Table& { return t.half6; }}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

}  // namespace
