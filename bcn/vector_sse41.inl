// The 128-bit vector operations of the SSE4.1 kernels (BC1-BC5 and BC7): SSE2's, with the
// one-instruction 32-bit minimum and 16-bit absolute value. Included by each kernel file inside its
// own SSE4.1 target region and anonymous namespace.

#include "bcn/kernels_sse.inl"

struct Sse41 : Sse2Base {
  static T Min32(T a, T b) { return _mm_min_epi32(a, b); }
  static T Max32(T a, T b) { return _mm_max_epi32(a, b); }
  static std::int32_t Min32Across(T a) {
    a = Min32(a, SwapHalves(a));
    return First(Min32(a, SwapPairs(a)));
  }
  static std::int32_t Max32Across(T a) {
    a = Max32(a, SwapHalves(a));
    return First(Max32(a, SwapPairs(a)));
  }
  static T Abs16(T a) { return _mm_abs_epi16(a); }
};
