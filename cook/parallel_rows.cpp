/*
 * Splits a row range into contiguous blocks and runs block 0 on the calling thread while the other
 * blocks run on threads started here. The block count is the smallest of the thread count, the row
 * count and the estimated cost. Each block's exception is captured in its own slot, and the first
 * one in block order is rethrown after every thread has joined.
 */
#include "cook/parallel_rows.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace cook {

// Below about this many operations a block costs less than starting its thread.
constexpr std::uint64_t kMinBlockCost = std::uint64_t(1) << 18;

void ForEachRowBlock(std::uint32_t rows, unsigned threads, std::uint64_t rowCost,
                     const std::function<void(std::uint32_t, std::uint32_t)>& body) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Example: 1000 rows at cost 1024 give 1000 * 1024 / 262144 = 3 blocks by cost; the floor of 1
  // keeps tiny work on one block.
  const std::uint64_t byCost = std::max<std::uint64_t>(1, std::uint64_t(rows) * rowCost / kMinBlockCost);
  const auto blocks = std::uint32_t(std::min<std::uint64_t>({threads, rows, byCost}));
  if (blocks <= 1) {
    if (rows > 0) body(0, rows);
    return;
  }
  std::vector<std::exception_ptr> failures(blocks);
  std::vector<std::thread> workers;
  workers.reserve(blocks - 1);
  auto run = [&](std::uint32_t b) {
    try {
      // Block b covers rows rows*b/blocks up to rows*(b+1)/blocks, computed in 64 bits; e.g. 10
      // rows in 3 blocks give 0..3, 3..6 and 6..10.
      body(std::uint32_t(std::uint64_t(rows) * b / blocks), std::uint32_t(std::uint64_t(rows) * (b + 1) / blocks));
    } catch (...) {
      failures[b] = std::current_exception();
    }
  };
  for (std::uint32_t b = 1; b < blocks; ++b) workers.emplace_back(run, b);
  run(0);
  // Every worker is joined before anything is rethrown or returned, because run captures failures,
  // rows and body by reference.
  for (std::thread& w : workers) w.join();
  for (const std::exception_ptr& f : failures)
    if (f) std::rethrow_exception(f);
}

}  // namespace cook
