/*
 * Clears byte 3 of each four-byte pixel in a row with one of four kernels: a plain loop and, on
 * x86-64, SSE2, AVX2 and AVX-512 loops that AND 4, 8 or 16 pixels at a time with 0x00FFFFFF and
 * hand the leftover pixels to the plain loop. A table indexed by the ClearKernel value pairs each
 * kernel with its function and a processor check; off x86-64 the vector rows have no function, so
 * ClearKernelRuns reports them as not running. WidestClearKernel picks the first running kernel
 * from the widest down, and ClearFourthBytes calls the chosen row's function as is, so the caller
 * must pass a kernel that runs.
 */
#include "imageio/fourth_byte_clear.h"

#include <cstddef>
#include <iterator>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace imageio {

namespace {

using ClearRow = void (*)(std::uint8_t* row, std::uint32_t width);

// The reference.
void ClearPlain(std::uint8_t* row, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x) row[4 * std::size_t{x} + 3] = 0;
}

#if defined(__x86_64__)
// Pixels of whole vectors; the rest of the row to the plain loop.
__attribute__((target("sse2"))) void ClearSse2(std::uint8_t* row, std::uint32_t width) {
  // x86 is little-endian, so each 32-bit lane of 0x00FFFFFF keeps bytes 0 to 2 of its pixel and
  // zeroes byte 3.
  const __m128i keepColour = _mm_set1_epi32(0x00FFFFFF);
  std::uint32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    auto* four = reinterpret_cast<__m128i*>(row + 4 * std::size_t{x});
    _mm_storeu_si128(four, _mm_and_si128(_mm_loadu_si128(four), keepColour));
  }
  // The 0 to 3 leftover pixels; with width 10, pixels 0 to 7 go through two vectors and 8 and 9
  // through this call.
  ClearPlain(row + 4 * std::size_t{x}, width - x);
}

__attribute__((target("avx2"))) void ClearAvx2(std::uint8_t* row, std::uint32_t width) {
  const __m256i keepColour = _mm256_set1_epi32(0x00FFFFFF);
  std::uint32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    auto* eight = reinterpret_cast<__m256i*>(row + 4 * std::size_t{x});
    _mm256_storeu_si256(eight, _mm256_and_si256(_mm256_loadu_si256(eight), keepColour));
  }
  ClearPlain(row + 4 * std::size_t{x}, width - x);
}

__attribute__((target("avx512f"))) void ClearAvx512(std::uint8_t* row, std::uint32_t width) {
  const __m512i keepColour = _mm512_set1_epi32(0x00FFFFFF);
  std::uint32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    std::uint8_t* sixteen = row + 4 * std::size_t{x};
    _mm512_storeu_si512(sixteen, _mm512_and_si512(_mm512_loadu_si512(sixteen), keepColour));
  }
  ClearPlain(row + 4 * std::size_t{x}, width - x);
}
#endif

bool Always() { return true; }
#if defined(__x86_64__)
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }
bool HasAvx512() { return __builtin_cpu_supports("avx512f"); }
#endif

struct KernelRow {
  ClearKernel kernel;
  ClearRow clear;  // null: not built for this processor family
  bool (*runs)();  // whether this processor has the instructions
};

constexpr KernelRow kKernels[] = {
    {ClearKernel::kPlain, ClearPlain, Always},
#if defined(__x86_64__)
    {ClearKernel::kSse2, ClearSse2, Always},  // part of every x86-64 processor
    {ClearKernel::kAvx2, ClearAvx2, HasAvx2},
    {ClearKernel::kAvx512, ClearAvx512, HasAvx512},
#else
    {ClearKernel::kSse2, nullptr, Always},
    {ClearKernel::kAvx2, nullptr, Always},
    {ClearKernel::kAvx512, nullptr, Always},
#endif
};

// Checked at compile time, so RowOf can index the table with the enum value directly without a
// search.
constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < std::size(kKernels); ++i)
    if (static_cast<std::size_t>(kKernels[i].kernel) != i) return false;
  return true;
}
static_assert(InEnumOrder());

const KernelRow& RowOf(ClearKernel kernel) { return kKernels[static_cast<std::size_t>(kernel)]; }

}  // namespace

bool ClearKernelRuns(ClearKernel kernel) {
  const KernelRow& row = RowOf(kernel);
  return row.clear != nullptr && row.runs();
}

ClearKernel WidestClearKernel() {
  // The function-local static runs the CPU checks once, on the first call, and every later call
  // returns the same kernel.
  static const ClearKernel widest = [] {
    for (ClearKernel k : {ClearKernel::kAvx512, ClearKernel::kAvx2, ClearKernel::kSse2})
      if (ClearKernelRuns(k)) return k;
    return ClearKernel::kPlain;
  }();
  return widest;
}

void ClearFourthBytes(std::uint8_t* row, std::uint32_t width, ClearKernel kernel) { RowOf(kernel).clear(row, width); }

}  // namespace imageio
