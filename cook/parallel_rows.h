// Splits rows 0..rows into contiguous blocks run on up to `threads` threads (0: one per core).
// Every row is computed by exactly one call, so results never depend on the thread count;
// work that is too small to pay for a thread's start runs on the calling thread.
#pragma once

#include <cstdint>
#include <functional>

namespace cook {

// rowCost: rough operations per row, to decide how many threads pay. body(first, last) handles
// rows [first, last); an exception from any block is rethrown on the calling thread.
void ForEachRowBlock(std::uint32_t rows, unsigned threads, std::uint64_t rowCost,
                     const std::function<void(std::uint32_t first, std::uint32_t last)>& body);

}  // namespace cook
