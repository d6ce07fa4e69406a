/*
 * Tests ForEachRowBlock, which hands rows 0..rows to a callback as half-open [first, last) blocks,
 * possibly on several threads. Each case counts visits per row and requires exactly one visit. It
 * also checks whether the work was split into more than one block for the given thread count and
 * per-row cost. A second test requires an exception thrown in the first or last block to reach the
 * caller.
 */
#include "cook/parallel_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct BlockCase {
  std::uint32_t rows;
  unsigned threads;
  std::uint64_t rowCost;
  bool expectSeveralBlocks;
};

class RowBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(RowBlocks, VisitEveryRowExactlyOnceInContiguousBlocks) {
  const BlockCase& c = GetParam();
  // Atomic counters, because blocks may run at the same time on different threads.
  std::vector<std::atomic<int>> visits(c.rows);
  std::atomic<int> blocks = 0;
  cook::ForEachRowBlock(c.rows, c.threads, c.rowCost, [&](std::uint32_t first, std::uint32_t last) {
    // Each block must be non-empty.
    EXPECT_LT(first, last);
    ++blocks;
    for (std::uint32_t y = first; y < last; ++y) ++visits[y];
  });
  for (std::uint32_t y = 0; y < c.rows; ++y) EXPECT_EQ(visits[y], 1) << y;
  // Zero rows, a single row, one thread or a per-row cost of 8 must not split. Seven rows on three
  // threads and five rows on 64 threads must.
  if (c.expectSeveralBlocks)
    EXPECT_GT(blocks, 1);
  else
    EXPECT_LE(blocks, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowBlocks,
                         ::testing::Values(BlockCase{0, 4, 1 << 20, false}, BlockCase{1, 4, 1 << 20, false},
                                           BlockCase{7, 3, 1 << 20, true}, BlockCase{1000, 4, 1 << 20, true},
                                           BlockCase{1000, 1, 1 << 20, false},  // one thread asked
                                           BlockCase{1000, 4, 8, false},        // too little work to share
                                           BlockCase{5, 64, 1 << 20, true}));

TEST(RowBlocks, AnExceptionInAnyBlockReachesTheCaller) {
  // Rows 0 and 999 are the first and last rows, so both the first and the last block are made to
  // throw.
  for (std::uint32_t failing : {0u, 999u}) {
    EXPECT_THROW(cook::ForEachRowBlock(1000, 4, 1 << 20,
                                       [&](std::uint32_t first, std::uint32_t last) {
                                         if (first <= failing && failing < last) throw std::runtime_error("row");
                                       }),
                 std::runtime_error)
        << failing;
  }
}

}  // namespace
