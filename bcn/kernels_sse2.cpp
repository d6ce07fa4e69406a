// The kernels for SSE2: 128-bit lanes, with the 32-bit minimum and 16-bit absolute value SSE2 lacks
// built from compares and masks.
#include "bcn/kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse2")
#endif

namespace bcn {
namespace {

#include "bcn/kernels_sse.inl"

// Sse2 fills in the operations that SSE2 has no single instruction for, and shares everything else
// through Sse2Base.
struct Sse2 : Sse2Base {
  static T Min32(T a, T b) {
    // The compare sets every bit of a lane where a > b, so the mask picks b there and a elsewhere;
    // a = 5, b = 3 gives 3.
    const T greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
  }
  static T Max32(T a, T b) {
    const T greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
  }
  static std::int32_t Min32Across(T a) {
    // Two steps, each combining a with a rearranged copy of itself, leave the minimum where First
    // reads it.
    a = Min32(a, SwapHalves(a));
    return First(Min32(a, SwapPairs(a)));
  }
  static std::int32_t Max32Across(T a) {
    a = Max32(a, SwapHalves(a));
    return First(Max32(a, SwapPairs(a)));
  }
  // 0 - a wraps at -32768, so that lane stays -32768.
  static T Abs16(T a) { return _mm_max_epi16(a, _mm_sub_epi16(_mm_setzero_si128(), a)); }
};

#include "bcn/kernels_x86.inl"

}  // namespace

const Kernels kSse2Kernels = {&SimdPrepare<Sse2>,        &SimdExtremes<Sse2>, &SimdSelectorSums<Sse2>,
                              &SimdFourColorSplit<Sse2>, &SimdColorFit<Sse2>, &SimdAlphaFit<Sse2>};

}  // namespace bcn

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
