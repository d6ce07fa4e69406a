// The kernels for AVX2: 256-bit lanes, so a block's 16 pixels fill two registers (colour) or one
// (alpha).
#include "bcn/bc7_kernels.h"
#include "bcn/kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace bcn {
namespace {

// The vector operations that the templates in kernels_x86.inl are written against, all on 256-bit
// registers: 32-bit and 16-bit integer lanes plus four doubles.
struct Avx2 {
  using T = __m256i;
  // Eight 32-bit lanes, so the shared templates cover a block's 16 pixels in two registers.
  static constexpr int kLanes32 = 8;
  static T Load(const void* p) { return _mm256_loadu_si256(static_cast<const T*>(p)); }
  static void Store(void* p, T v) { _mm256_storeu_si256(static_cast<T*>(p), v); }
  static T Set32(std::int32_t x) { return _mm256_set1_epi32(x); }
  static T Set16(std::int16_t x) { return _mm256_set1_epi16(x); }
  static T Add32(T a, T b) { return _mm256_add_epi32(a, b); }
  static T Sub32(T a, T b) { return _mm256_sub_epi32(a, b); }
  static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
  static T Madd16(T a, T b) { return _mm256_madd_epi16(a, b); }
  static T Slli32(T a, int n) { return _mm256_slli_epi32(a, n); }
  static T Srai32(T a, int n) { return _mm256_srai_epi32(a, n); }
  static T Srli32(T a, int n) { return _mm256_srli_epi32(a, n); }
  static T CmpEq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
  static T Mullo16(T a, T b) { return _mm256_mullo_epi16(a, b); }
  // blendv_epi8 takes its first operand where the mask byte is clear, so the operands are swapped
  // to give a where the mask is set. The choice is made per byte, so the mask must be all ones or
  // all zeros across each 32-bit lane.
  static T Select(T mask, T a, T b) { return _mm256_blendv_epi8(b, a, mask); }
  static T Max32(T a, T b) { return _mm256_max_epi32(a, b); }
  static T Slli16(T a, int n) { return _mm256_slli_epi16(a, n); }
  static T Srli16(T a, int n) { return _mm256_srli_epi16(a, n); }
  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static T Or(T a, T b) { return _mm256_or_si256(a, b); }
  static T Min32(T a, T b) { return _mm256_min_epi32(a, b); }
  static T Min16(T a, T b) { return _mm256_min_epi16(a, b); }
  static T Abs16(T a) { return _mm256_abs_epi16(a); }
  // The 16 bytes are widened to 16-bit lanes in one register, which is enough for the 16 alpha
  // values of a block.
  static void LoadBytes16(const std::uint8_t* p, T out[1]) {
    out[0] = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  using D = __m256d;
  static constexpr int kLanesD = 4;
  static D SetD(double x) { return _mm256_set1_pd(x); }
  static D LoadD(const double* p) { return _mm256_loadu_pd(p); }
  static void StoreD(double* p, D v) { _mm256_storeu_pd(p, v); }
  static D AddD(D a, D b) { return _mm256_add_pd(a, b); }
  static D SubD(D a, D b) { return _mm256_sub_pd(a, b); }
  static D MulD(D a, D b) { return _mm256_mul_pd(a, b); }
  static D DivD(D a, D b) { return _mm256_div_pd(a, b); }
  // The comparison is ordered and quiet, so it is false when either input is NaN.
  static D GreaterD(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static D EqualD(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  static D MaxD(D a, D b) { return _mm256_max_pd(a, b); }
  static int MoveMaskD(D a) { return _mm256_movemask_pd(a); }
  static D AndD(D a, D b) { return _mm256_and_pd(a, b); }
  static D SelectD(D mask, D a, D b) { return _mm256_blendv_pd(b, a, mask); }
  // Minima are taken against the swapped 128-bit halves, then against the swapped 64-bit pairs,
  // then against the swapped neighbours. After the three steps every lane holds the overall
  // minimum, and lane 0 is read out.
  static std::int32_t Min32Across(T a) {
    a = Min32(a, _mm256_permute2x128_si256(a, a, 1));
    a = Min32(a, _mm256_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm256_cvtsi256_si32(Min32(a, _mm256_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1))));
  }
  static std::int32_t Max32Across(T a) {
    a = Max32(a, _mm256_permute2x128_si256(a, a, 1));
    a = Max32(a, _mm256_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm256_cvtsi256_si32(Max32(a, _mm256_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1))));
  }
  // The two 128-bit halves are added first, then two shuffled adds fold four lanes into one, which
  // is read from lane 0.
  static std::int32_t Sum32(T a) {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(s);
  }
};

#include "bcn/kernels_x86.inl"

}  // namespace

// The entries are in the member order of Kernels: prepare, extremes, selectorSums, fourColorSplit,
// color, alpha.
const Kernels kAvx2Kernels = {&SimdPrepare<Avx2>,        &SimdExtremes<Avx2>, &SimdSelectorSums<Avx2>,
                              &SimdFourColorSplit<Avx2>, &SimdColorFit<Avx2>, &SimdAlphaFit<Avx2>};

// BC7's kernels (bc7_kernels.h) over the same vector type.
namespace bc7 {
namespace {

#include "bcn/bc7_kernels_x86.inl"

}  // namespace

// This is a separate table of the same name in namespace bc7, so it does not clash with the colour
// kernels above.
const Kernels kAvx2Kernels = {&SimdSelectIndices<Avx2>, &SimdChannelMoments<Avx2>};

}  // namespace bc7
}  // namespace bcn

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
