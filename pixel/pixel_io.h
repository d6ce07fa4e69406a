// Little-endian pixel loads and stores of 1 to 4 bytes, and the encoders' float-to-field step.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace pixel {

static_assert(std::endian::native == std::endian::little, "pixel memory is little-endian");

namespace pixel_io {

// Pixels of 1, 2 and 4 bytes as unsigned integers of their own width (3-byte pixels use the
// low bytes of a 32-bit word); exact-width accesses keep the row loops vectorizable.
template <std::uint32_t Bytes>
using PixelWord =
    std::conditional_t<Bytes == 1, std::uint8_t, std::conditional_t<Bytes == 2, std::uint16_t, std::uint32_t>>;

template <std::uint32_t Bytes>
inline std::uint32_t Load(const std::uint8_t* p) {
  PixelWord<Bytes> v = 0;
  std::memcpy(&v, p, Bytes);
  return v;
}

template <std::uint32_t Bytes>
inline void Store(std::uint8_t* p, std::uint32_t v) {
  const auto w = static_cast<PixelWord<Bytes>>(v);
  std::memcpy(p, &w, Bytes);
}

// Truncates v toward zero into [lo, hi]. The C++ float-to-int conversion already truncates, so
// no switch of the processor's rounding mode is needed. Values inside the field's range come out
// exactly as plain truncation gives them; values beyond it (and NaN) are pinned to the nearest
// end instead of spilling into the neighbouring fields.
inline std::int32_t TruncToField(float v, float lo, float hi) {
  v = v > lo ? v : lo;  // NaN fails the test and becomes lo
  v = v < hi ? v : hi;
  return static_cast<std::int32_t>(v);
}

}  // namespace pixel_io

// Hot row loops are built twice, for AVX2 and for the baseline, and the loader picks one. The
// AVX2 build adds no fused multiply-add, so both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PIXEL_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define PIXEL_ROW_LOOP
#endif

}  // namespace pixel
